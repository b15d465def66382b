// The folder of an automatic run's intermediate files: made afresh and
// private inside the temporary folder the user gives, so that another
// user's files there neither block nor steer the run; removed when the run
// ends, however it ends, a signal that ends the process among the ends;
// and a refusal that names the folder, whose it is and why.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_as_user.h"
#include "file_safety/ending_signals.h"
#include "ucal32_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

class TemporaryFolderTest : public Ucal32Test {
protected:
    void SetUp() override {
        Ucal32Test::SetUp();
        background_ = write_background("bg.img", {.height = 21, .width = 31});
        data_ = write_text("st.dat", "21,9,10\n22,8.5,20\n");
    }
    int all(const std::string &temp, const std::string &out) const { return all_steps(temp, data_, background_, out); }
    std::string background_;
    std::string data_;
};

// Two users run the interpolation with one temporary folder open to all
// (1777, as /tmp), where a third user's earlier run left its files under
// the names the runs use: both runs succeed, alike, and leave nothing of
// their own there; the leftovers stay as they were.
TEST_F(TemporaryFolderTest, TwoUsersShareATemporaryFolderWithAnotherUsersLeftovers) {
    const std::string shared = path("shared");
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string leftover = "a colleague's leftover";
    for (const char *name : {"torva_ratio.dat", "torva_grid.grd"}) {
        const std::string file = write_text("shared/" + std::string(name), leftover);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), 65533, 65533), 0);
        }
    }
    EXPECT_EQ(all(shared, shared + "/mine.img"), 0) << refusal();
    EXPECT_EQ(answer_as_user([&] {
                  const int code = all(shared, shared + "/theirs.img");
                  return std::to_string(code) + refusal();
              }),
              "0");
    EXPECT_EQ(read_bytes(shared + "/mine.img"), read_bytes(shared + "/theirs.img"));
    EXPECT_EQ(entries(shared), (std::set<std::string>{"torva_ratio.dat", "torva_grid.grd", "mine.img", "theirs.img"}));
    for (const char *name : {"torva_ratio.dat", "torva_grid.grd"})
        EXPECT_EQ(read_bytes(shared + "/" + name), leftover) << name;
}

// While the run goes its folder is there, its own, private; once the run
// has ended, by success, a failure of a later step or a stop, it is gone.
TEST_F(TemporaryFolderTest, TheRunsFolderIsPrivateWhileItRunsAndGoesWhenItEnds) {
    const std::string temp = path("temp");
    std::filesystem::create_directories(temp);
    struct Watch {
        std::string temp;
        int pumps = 0;
        int stop_at = 0;  // 0: never
        std::set<std::string> seen;
        mode_t mode = 0;
    } watch{.temp = temp};
    Mvp5ProgressSink sink{};
    sink.context = &watch;
    sink.client = {0, 0, 100, 10};
    sink.pump = [](void *context) {
        auto &w = *static_cast<Watch *>(context);
        for (const auto &entry : std::filesystem::directory_iterator(w.temp)) {
            w.seen.insert(entry.path().filename().string());
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) == 0) w.mode = st.st_mode;
        }
        if (++w.pumps == w.stop_at) CalRunAwayCancel();
    };
    struct Unregister {
        ~Unregister() { CalRunAwaySetup(nullptr); }
    } unregister;
    const struct {
        const char *name;
        int stop_at;
        std::string output;
        int code;
    } cases[] = {
        {"success", 0, path("out.img"), 0},
        {"a stop", 2, path("stopped.img"), UCAL32_ABORTED},
        {"a later step's failure", 0, path("nodir/out.img"), UCAL32_CANNOT_CREATE_IMAGE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        watch.pumps = 0;
        watch.stop_at = c.stop_at;
        watch.seen.clear();
        CalRunAwaySetup(&sink);
        EXPECT_EQ(all(temp, c.output), c.code);
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen.begin()->rfind("torva-", 0), 0u) << *watch.seen.begin();
        EXPECT_EQ(watch.seen.begin()->size(), 12u);
        EXPECT_TRUE(S_ISDIR(watch.mode));
        EXPECT_EQ(watch.mode & 07777, 0700u);
        EXPECT_TRUE(entries(temp).empty());
    }
    // Each run makes a folder of its own name.
    const std::string first = *watch.seen.begin();
    CalRunAwaySetup(&sink);
    watch.seen.clear();
    EXPECT_EQ(all(temp, path("again.img")), 0);
    EXPECT_NE(*watch.seen.begin(), first);
}

// A run in a child process, held where it lets its caller's events run
// (its progress sink's pump) at the pump `held_at` until told to go on,
// as another program's signal finds it there. The child takes the ending
// signals as the programs do.
class HeldRun {
public:
    HeldRun(const std::function<int()> &run, int held_at) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk_) != 0) return;
        child_ = ::fork();
        if (child_ != 0) {
            ::close(std::exchange(talk_[1], -1));
            return;
        }
        struct rlimit none {};
        ::setrlimit(RLIMIT_CORE, &none);
        for (const engine::EndingSignal &s : engine::ending_signals()) ::signal(s.number, SIG_DFL);
        engine::remove_temporaries_on_signals();
        Pump pump{.side = talk_[1], .held_at = held_at};
        Mvp5ProgressSink sink{};
        sink.context = &pump;
        sink.client = {0, 0, 100, 10};
        sink.pump = [](void *context) {
            auto &p = *static_cast<Pump *>(context);
            char c = 0;
            if (++p.pumps == p.held_at && (::write(p.side, "r", 1) != 1 || ::read(p.side, &c, 1) != 1)) ::_exit(5);
        };
        CalRunAwaySetup(&sink);
        const int code = run();
        // Without a hold: how many pumps the run took.
        if (held_at == 0) ::write(talk_[1], &pump.pumps, sizeof pump.pumps);
        ::_exit(code == 0 ? 0 : 2);
    }
    ~HeldRun() {
        for (int &fd : talk_)
            if (fd >= 0) ::close(std::exchange(fd, -1));
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    HeldRun(const HeldRun &) = delete;
    HeldRun &operator=(const HeldRun &) = delete;

    pid_t child() const { return child_; }
    // Waits until the run is held: false when it ended first.
    bool held() {
        char c = 0;
        return ::read(talk_[0], &c, 1) == 1;
    }
    // The pumps of a run without a hold, once it has ended; -1 when not told.
    int pumps() {
        int pumps = -1;
        return ::read(talk_[0], &pumps, sizeof pumps) == sizeof pumps ? pumps : -1;
    }
    void go() { ::send(talk_[0], "g", 1, MSG_NOSIGNAL); }
    // The signal that ended the child, 0 when none did (-1: not waited for).
    int ending_signal() {
        int status = 0;
        if (::waitpid(child_, &status, 0) != child_) return -1;
        ended_ = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    struct Pump {
        int side = -1;
        int held_at = 0;
        int pumps = 0;
    };
    int talk_[2] = {-1, -1};
    pid_t child_ = -1;
    bool ended_ = false;
};

// A signal that ends the process, sent by another program at any point of
// the run where it lets its caller's events run (each step, with the run's
// files in its folder or not yet), leaves nothing of the run's folder: the
// files in it and then the folder are removed before the process ends by
// the signal. A fault's signal sent by another program is such a signal.
TEST_F(TemporaryFolderTest, ASignalThatEndsTheProcessLeavesNothingOfTheRunsFolder) {
    const std::string temp = path("temp");
    const std::string out = path("out");
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(out);
    const auto run = [&] { return all(temp, out + "/rain.img"); };
    int pumps = 0;
    {
        HeldRun whole(run, 0);
        ASSERT_GT(whole.child(), 0);
        pumps = whole.pumps();
        EXPECT_EQ(whole.ending_signal(), 0);
    }
    ASSERT_GE(pumps, 3);
    std::filesystem::remove(out + "/rain.img");
    const std::vector<int> sent = {SIGTERM, SIGINT, SIGHUP, SIGSEGV};
    std::set<std::string> seen;
    for (const int signal_number : sent) {
        for (int at = 1; at <= pumps; ++at) {
            SCOPED_TRACE(std::string(::strsignal(signal_number)) + " at pump " + std::to_string(at));
            HeldRun held(run, at);
            ASSERT_GT(held.child(), 0);
            ASSERT_TRUE(held.held());
            // The run's folder (none before it is made), and what it holds
            // now.
            const std::set<std::string> made = entries(temp);
            ASSERT_LE(made.size(), 1u);
            for (const std::string &folder : made)
                for (const std::string &name : entries(temp + "/" + folder)) seen.insert(name);
            ASSERT_EQ(::kill(held.child(), signal_number), 0);
            held.go();
            EXPECT_EQ(held.ending_signal(), signal_number);
            EXPECT_TRUE(entries(temp).empty());
            // Of the output, nothing or the image whole.
            const std::set<std::string> left = entries(out);
            EXPECT_TRUE(left.empty() || left == std::set<std::string>{"rain.img"}) << left.size();
            std::filesystem::remove(out + "/rain.img");
        }
    }
    // The signals came while the run's files were there too.
    EXPECT_TRUE(seen.count("torva_ratio.dat") == 1 && seen.count("torva_grid.grd") == 1) << seen.size();
}

// A folder that cannot be made is refused before anything is written, the
// refusal naming the temporary folder, its owner where that is another
// user, and why.
TEST_F(TemporaryFolderTest, ARefusalNamesTheFolderWhoseItIsAndWhy) {
    write_text("file", "not a folder");
    const struct {
        std::string temp;
        std::string words;
    } cases[] = {
        {path("none"),
         "no folder for the temporary files can be made in " + path("none") + ": No such file or directory"},
        {path("file"), "no folder for the temporary files can be made in " + path("file") + ": Not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.temp);
        EXPECT_EQ(all(c.temp, path("out.img")), UCAL32_CANNOT_CREATE_RATIO);
        EXPECT_EQ(refusal(), c.words);
        EXPECT_FALSE(exists(path("out.img")));
    }
    // The next call that refuses nothing says nothing.
    EXPECT_EQ(all(path(""), path("out.img")), 0);
    EXPECT_EQ(refusal(), "");
    if (::geteuid() != 0) GTEST_SKIP() << "only root may run a child as another user";
    // Another user's folder that this one may not write.
    const std::string locked = path("locked");
    std::filesystem::create_directories(locked);
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    EXPECT_EQ(answer_as_user([&] {
                  const int code = all(locked, path("locked/out.img"));
                  return std::to_string(code) + " " + refusal();
              }),
              "3 no folder for the temporary files can be made in " + locked + " (root's): Permission denied");
}

// The run reads only what it wrote: a folder put in the place of its own
// between two steps (by one who may write a temporary folder without the
// sticky bit) is not read, and the run stops saying so.
TEST_F(TemporaryFolderTest, AFolderPutInItsPlaceIsNotRead) {
    const std::string temp = path("temp");
    std::filesystem::create_directories(temp);
    struct Swap {
        std::string temp;
        bool done = false;
    } swap{.temp = temp};
    Mvp5ProgressSink sink{};
    sink.context = &swap;
    sink.client = {0, 0, 100, 10};
    sink.pump = [](void *context) {
        auto &s = *static_cast<Swap *>(context);
        if (s.done) return;
        for (const auto &entry : std::filesystem::directory_iterator(s.temp)) {
            const std::string made = entry.path().string();
            std::filesystem::rename(made, s.temp + "/moved");
            std::filesystem::create_directory(made);
            s.done = true;
            break;
        }
    };
    struct Unregister {
        ~Unregister() { CalRunAwaySetup(nullptr); }
    } unregister;
    CalRunAwaySetup(&sink);
    EXPECT_EQ(all(temp, path("out.img")), UCAL32_CANNOT_CREATE_GRID);
    EXPECT_TRUE(swap.done);
    EXPECT_NE(refusal().find("was moved away, and another stands in its place"), std::string::npos) << refusal();
    EXPECT_FALSE(exists(path("out.img")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
