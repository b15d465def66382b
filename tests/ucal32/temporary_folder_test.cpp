// The folder of an automatic run's intermediate files: made afresh and
// private inside the temporary folder the user gives, so that another
// user's files there neither block nor steer the run; removed when the run
// ends, however it ends; and a refusal that names the folder, whose it is
// and why.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "child_as_user.h"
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
    int all(const std::string &temp, const std::string &out) const {
        return CalAll(temp.c_str(),
                      0,
                      data_.c_str(),
                      background_.c_str(),
                      "P",
                      1,
                      ",",
                      "-9999",
                      "50",
                      "1000",
                      10,
                      out.c_str(),
                      200,
                      "1",
                      "0");
    }
    // The words of the last call's refusal.
    static std::string refusal() {
        char words[512];
        CalLastRefusal(words, sizeof words);
        return words;
    }
    static std::set<std::string> entries(const std::string &folder) {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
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
