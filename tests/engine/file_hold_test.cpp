// A hold that waits for another process's: the text that says why (its
// reason always whole), what the process's host is told and shown while it
// waits, and how the wait ends.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_list.h"
#include "child_as_user.h"
#include "common/runaway.h"
#include "common/text_encoding.h"
#include "common/user_name.h"
#include "file_safety/access_list.h"
#include "file_safety/file_hold.h"
#include "flock_holder.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kReason = ", in use by another command";

TEST(WaitingText, ShortensTheNameInItsMiddleAndNeverTheReason) {
    const std::string long_name = "/srv/seasons/2024/decade_one/" + std::string(60, 'x') + "/ndvi_01.img";
    std::string accented = "/";
    for (int i = 0; i < 30; ++i) accented += "\xc3\xa9";  // é
    accented += "/h.img";
    const std::string holder = "tom, process 4242";
    const struct {
        const char *label;
        std::string name;
        std::string holder;
        std::size_t width;
    } cases[] = {
        {"fits", "h.img", "", 80},
        {"whole without a width", long_name, "", std::string::npos},
        {"long", long_name, "", 80},
        {"cut between characters", accented, "", 60},
        {"no room for the name", long_name, "", 10},
        {"fits, with its holder", "h.img", holder, 80},
        {"long, with its holder", long_name, holder, 80},
        {"a name holding the reason, with its holder", "a" + kReason + " (x).img", holder, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = waiting_text(c.name, c.holder, c.width);
        const std::string tail = kReason + (c.holder.empty() ? "" : " (" + c.holder + ")");
        EXPECT_TRUE(text.starts_with("Waiting for ")) << text;
        EXPECT_TRUE(text.ends_with(tail)) << text;
        EXPECT_TRUE(is_utf8(text)) << text;
        const std::optional<std::string> name = waiting_name(text);
        ASSERT_TRUE(name.has_value());
        if (c.name.size() + 12 + tail.size() <= c.width) {
            EXPECT_EQ(*name, c.name);
        } else {
            EXPECT_LE(text.size(), std::max<std::size_t>(c.width, 12 + tail.size() + 3));
            EXPECT_NE(name->find("..."), std::string::npos) << text;
            // Both ends of the name stay, the start of the path and the file.
            if (c.width >= 60) {
                EXPECT_EQ(name->front(), '/');
                EXPECT_EQ(name->back(), c.name.back());
            }
        }
    }
    for (const char *other : {"", "Waiting for ", "Exporting feature - A", "Waiting for a, in use by another"})
        EXPECT_FALSE(waiting_name(other).has_value()) << other;
    EXPECT_EQ(waiting_text("h.img"), "Waiting for h.img, in use by another command");
    EXPECT_EQ(waiting_text("h.img", "tom, process 4242"),
              "Waiting for h.img, in use by another command (tom, process 4242)");
    // A name another user chose is one token on one line.
    EXPECT_EQ(waiting_text("a\r\nb\x1B]0;x\x07.img"), "Waiting for a\\r\\nb\\x1B]0;x\\x07.img" + kReason);
}

TEST(InUseMessage, IsKnownAgain) {
    EXPECT_TRUE(is_in_use_message(in_use_message("/a/b.img").str()));
    EXPECT_FALSE(is_in_use_message("Unable to open file \"b.img\"."));
    EXPECT_FALSE(is_in_use_message(""));
}

// What the host's reporter was told (the name and the holder of each
// wait), and what it does on each try.
struct Told {
    int pumps = 0;
    std::vector<std::string> waiting;
    std::vector<std::string> holders;
    std::vector<std::pair<HoldOutcome, bool>> ended;
    std::function<bool()> on_pump;
};

Told &told() {
    static Told t;
    return t;
}

// The recording reporter for as long as it lives.
class Reporting {
public:
    Reporting() {
        told() = {};
        set_hold_wait_reporter({
            .pump =
                [] {
                    ++told().pumps;
                    return told().on_pump ? told().on_pump() : false;
                },
            .waiting =
                [](const std::string &name, const NamedHolder &holder) {
                    told().waiting.push_back(name);
                    told().holders.push_back(holders_text(holder));
                },
            .ended = [](const std::string &,
                        HoldOutcome outcome,
                        bool was_told) { told().ended.emplace_back(outcome, was_told); },
        });
    }
    ~Reporting() {
        set_hold_wait_reporter({});
        told() = {};
    }
    Reporting(const Reporting &) = delete;
    Reporting &operator=(const Reporting &) = delete;
};

// The status line of a registered sink.
struct StatusLine {
    std::vector<std::string> drawn;
    Mvp5ProgressSink sink{};
    StatusLine() {
        sink.context = this;
        sink.client = {0, 0, 300, 18};
        sink.status = [](void *context, const Mvp5StatusDraw *draw) {
            static_cast<StatusLine *>(context)->drawn.emplace_back(draw->text);
        };
        run_away_setup(&sink);
    }
    ~StatusLine() { run_away_setup(nullptr); }
    StatusLine(const StatusLine &) = delete;
    StatusLine &operator=(const StatusLine &) = delete;
};

class HoldWaits : public TempDirTest {};

// The host is told of every wait when it ends, and of one that lasts about
// a second also while it lasts, with who holds the file (its user and
// process, as the system lists the lock); its events run on every try,
// and it may stop the wait. The status line names the file with the
// reason and the holder whole.
TEST_F(HoldWaits, TheHostIsToldAndMayStopTheWait) {
    const std::string file = path(std::string(70, 'n') + ".img");
    enum class Pump { kNothing, kRelease, kStop };
    const struct {
        const char *label;
        std::optional<std::chrono::milliseconds> limit;
        Pump pump;
        int hold_seconds;
        HoldOutcome outcome;
        bool told;
    } cases[] = {
        {"the holder lets go at once", std::nullopt, Pump::kRelease, 600, HoldOutcome::kHeld, false},
        {"the host stops the wait", std::nullopt, Pump::kStop, 600, HoldOutcome::kStopped, false},
        {"the limit passes", std::chrono::milliseconds(40), Pump::kNothing, 600, HoldOutcome::kInUse, false},
        {"the holder lets go after two seconds", std::nullopt, Pump::kNothing, 2, HoldOutcome::kHeld, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        write_bytes(file, "content");
        const HoldWaitLimitScope limit(c.limit);
        const Reporting reporting;
        const StatusLine status;
        FlockHolder holder(file, c.hold_seconds);
        ASSERT_TRUE(holder.held());
        const std::string held_by = user_name(::geteuid()) + ", process " + std::to_string(holder.pid());
        told().on_pump = [&] {
            if (c.pump == Pump::kRelease) holder.release();
            return c.pump == Pump::kStop;
        };
        FileHold hold;
        EXPECT_EQ(hold.take(file), c.outcome);
        EXPECT_EQ(hold.holds(), c.outcome == HoldOutcome::kHeld);
        EXPECT_GE(told().pumps, c.limit ? 0 : 1);
        ASSERT_EQ(told().ended.size(), 1u);
        EXPECT_EQ(told().ended[0].first, c.outcome);
        EXPECT_EQ(told().ended[0].second, c.told);
        EXPECT_EQ(told().waiting, c.told ? std::vector<std::string>{file} : std::vector<std::string>{});
        EXPECT_EQ(told().holders, c.told ? std::vector<std::string>{held_by} : std::vector<std::string>{});
        for (const std::string &line : status.drawn) {
            EXPECT_LE(line.size(), kStatusTextShown);
            EXPECT_TRUE(line.ends_with(kReason + " (" + held_by + ")")) << line;
            EXPECT_TRUE(line.starts_with("Waiting for /")) << line;
        }
        hold.release();
    }
}

// A lock that another process takes on the file itself, as anyone who
// may open the file may: how it takes it.
enum class LockKind { kFlock, kRecordRead, kOpenFileRead, kForked, kRecordWrite };

// A process of the user `user` that locks the file `path` (through a
// descriptor open for reading, or for writing for kRecordWrite) and keeps
// the lock until it is released; for kForked, the locker forks and ends,
// and its child, which the test never waits for, keeps the lock.
class FileLocker {
public:
    FileLocker(const std::string &path, LockKind kind, uid_t user) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
            const int fd = ::open(path.c_str(), (kind == LockKind::kRecordWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
            if (fd < 0) ::_exit(3);
            struct flock range {};
            range.l_type = kind == LockKind::kRecordWrite ? F_WRLCK : F_RDLCK;
            range.l_whence = SEEK_SET;
            bool locked = false;
            switch (kind) {
                case LockKind::kFlock:
                case LockKind::kForked:
                    locked = ::flock(fd, LOCK_EX) == 0;
                    break;
                case LockKind::kRecordRead:
                case LockKind::kRecordWrite:
                    locked = ::fcntl(fd, F_SETLK, &range) == 0;
                    break;
                case LockKind::kOpenFileRead:
                    locked = ::fcntl(fd, F_OFD_SETLK, &range) == 0;
                    break;
            }
            if (!locked) ::_exit(4);
            if (kind == LockKind::kForked && ::fork() > 0) ::_exit(0);
            const pid_t holder = ::getpid();
            if (::write(ready[1], &holder, sizeof holder) != sizeof holder) ::_exit(5);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        if (child < 0 || ::read(ready[0], &holder_, sizeof holder_) != sizeof holder_) holder_ = -1;
        ::close(ready[0]);
        if (kind == LockKind::kForked || holder_ < 0) {
            ::waitpid(child, nullptr, 0);
        } else {
            child_ = child;
        }
    }
    ~FileLocker() {
        if (holder_ > 0) ::kill(holder_, SIGKILL);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    FileLocker(const FileLocker &) = delete;
    FileLocker &operator=(const FileLocker &) = delete;
    bool locked() const { return holder_ > 0; }

private:
    pid_t holder_ = -1;
    pid_t child_ = -1;
};

constexpr uid_t kNobody = 65534;

// Anyone who may open a file may lock it: flock, a POSIX read lock (which
// conflicts with any exclusive one), an open file's read lock, a lock that
// a child inherited from a locker that has ended, and a lock of another
// program that may write the file. None of them keeps a hold waiting, and
// with any of them in place a command's hold of the file (its claim) still
// keeps a second hold waiting.
TEST_F(HoldWaits, NoLockOnTheFileItselfKeepsAHoldWaiting) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may lock a file as another user";
    const struct {
        const char *label;
        LockKind kind;
        mode_t mode;
    } cases[] = {
        {"a reader's flock", LockKind::kFlock, 0644},
        {"a reader's read lock", LockKind::kRecordRead, 0644},
        {"a reader's open file read lock", LockKind::kOpenFileRead, 0644},
        {"a reader's flock that a child of an ended locker keeps", LockKind::kForked, 0644},
        {"a writer's write lock of another program", LockKind::kRecordWrite, 0666},
    };
    const std::string file = path("h.img");
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(file);
        write_bytes(file, "hers");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const FileLocker locker(file, c.kind, kNobody);
        ASSERT_TRUE(locker.locked());
        const HoldWaitLimitScope limit(std::chrono::milliseconds(100));
        const Reporting reporting;
        {
            FileHold hold;
            EXPECT_EQ(hold.take(file), HoldOutcome::kHeld);
            EXPECT_TRUE(hold.holds());
            EXPECT_TRUE(told().ended.empty());
        }
        FlockHolder command(file);
        ASSERT_TRUE(command.held());
        FileHold hold;
        EXPECT_EQ(hold.take(file), HoldOutcome::kInUse);
    }
}

// A hold that a process of this program has taken in another process of
// it: it makes the file's hold wait there until it is released.
class HoldInAChild {
public:
    // Holds `path` in a child of the user `user` (root when none).
    HoldInAChild(const std::string &path, std::optional<uid_t> user) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(2);
            FileHold hold;
            const char held = hold.take(path) == HoldOutcome::kHeld && hold.holds() ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char held = 'n';
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~HoldInAChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    HoldInAChild(const HoldInAChild &) = delete;
    HoldInAChild &operator=(const HoldInAChild &) = delete;
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// The answer of `work` as the user nobody, or as root when `user` is none.
std::string answer_as(std::optional<uid_t> user, const std::function<std::string()> &work) {
    return user ? answer_as_user(work) : work();
}

// Gives the file (or folder) an access list that lets nobody have `rights`
// and everyone read (and search, `rights` 7); false where the file system
// keeps no lists.
bool let_nobody_in(const std::string &name, std::uint16_t rights) {
    const std::uint16_t read = rights == 7 ? 5 : 4;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool given = give_access_list(fd,
                                        {{kOwnerEntry, 7, kNoId},
                                         {kUserEntry, rights, kNobody},
                                         {kGroupOwnerEntry, read, kNoId},
                                         {kMaskEntry, 7, kNoId},
                                         {kOtherEntry, read, kNoId}});
    ::close(fd);
    return given;
}

// Two commands that may write a file are kept apart whoever they are (one
// user's two, or the file's owner and a colleague whom an access list lets
// write the file and make files in its folder, either first), while a
// reader locks the file itself; the wait names the holder.
TEST_F(HoldWaits, WritersOfAFileAreKeptApartWhateverAReaderHolds) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may hold a file as another user";
    const std::string file = path("h.img");
    const struct {
        const char *label;
        std::optional<uid_t> first;  // the holder (root when none)
        bool listed;                 // nobody may write the file by an entry
        std::optional<uid_t> second;
    } cases[] = {
        {"one user's two commands", std::nullopt, false, std::nullopt},
        {"the owner first, then a colleague", std::nullopt, true, kNobody},
        {"a colleague first, then the owner", kNobody, true, std::nullopt},
    };
    for (const bool file_there : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (file_there ? "" : ", a new file"));
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
            if (c.listed && !let_nobody_in(dir_, 7)) GTEST_SKIP() << "no access lists here";
            write_bytes(file, "hers");
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
            if (c.listed) {
                ASSERT_TRUE(let_nobody_in(file, 6));
            }
            // A reader (who may not write the file) locks it.
            const FileLocker reader(file, LockKind::kFlock, kNobody - 1);
            ASSERT_TRUE(reader.locked());
            if (!file_there) fs::remove(file);
            const HoldInAChild first(file, c.first);
            ASSERT_TRUE(first.held());
            const std::string held_by = user_name(c.first.value_or(0)) + ", process " + std::to_string(first.pid());
            // The holder is named once a wait has lasted about a second.
            const auto waited =
                file_there ? kHoldWaitNotice + std::chrono::milliseconds(100) : std::chrono::milliseconds(100);
            const std::string said = answer_as(c.second, [&] {
                const HoldWaitLimitScope limit(waited);
                const Reporting reporting;
                FileHold hold;
                const HoldOutcome outcome = hold.take(file);
                return std::string(outcome == HoldOutcome::kInUse ? "in use" : "not kept apart") + " (" +
                       (told().holders.empty() ? "" : told().holders[0]) + ")";
            });
            EXPECT_EQ(said, "in use (" + (file_there ? held_by : "") + ")");
        }
    }
}

// A hold that finds the file free tells the host nothing.
TEST_F(HoldWaits, AFreeFileIsHeldWithoutAWord) {
    write_bytes(path("f.img"), "content");
    const Reporting reporting;
    FileHold hold;
    EXPECT_EQ(hold.take(path("f.img")), HoldOutcome::kHeld);
    EXPECT_EQ(told().pumps, 0);
    EXPECT_TRUE(told().ended.empty());
}

// The limit of a scope is the process's while the scope lives.
TEST(HoldWaitLimits, AScopePutsTheLimitBefore) {
    const std::optional<std::chrono::milliseconds> before = hold_wait_limit();
    {
        const HoldWaitLimitScope outer(std::chrono::milliseconds(5000));
        EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(5000));
        {
            const HoldWaitLimitScope inner(std::nullopt);
            EXPECT_EQ(hold_wait_limit(), std::nullopt);
        }
        EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(5000));
    }
    EXPECT_EQ(hold_wait_limit(), before);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
