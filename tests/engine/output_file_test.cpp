#include "file_safety/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "access_list.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/user_name.h"
#include "ended_process.h"
#include "file_safety/ending_signals.h"
#include "file_safety/file_hold.h"
#include "file_safety/folder_sync.h"
#include "file_safety/temporary_files.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("veldra_output_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        clear_dll_error();
        run_away_setup(nullptr);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        clear_dll_error();
        run_away_setup(nullptr);
    }
    std::string path(const char *name) const { return (dir_ / name).string(); }
    static void put(const std::string &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string get(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every name in the directory: a temporary file left behind shows here.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(OutputFiles, CommitReplacesTheOutputAndLeavesNoTemporaryFile) {
    put(path("out.img"), "old contents");
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    EXPECT_EQ(out.binary().name(), path("out.img"));
    EXPECT_EQ(get(path("out.img")), "old contents");  // untouched while writing
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(get(path("out.img")), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
}

TEST_F(OutputFiles, FailureCancelOrNoCommitKeepTheOldOutput) {
    enum Ending { kPendingError, kStopRequested, kDestroyed, kDiscarded };
    for (Ending ending : {kPendingError, kStopRequested, kDestroyed, kDiscarded}) {
        SCOPED_TRACE(ending);
        put(path("out.img"), "old");
        {
            OutputFile out;
            ASSERT_TRUE(out.create(path("out.img")));
            ASSERT_TRUE(file_write_exactly(out.binary(), "partial", 7));
            if (ending == kPendingError) set_dll_error("failed", "test");
            if (ending == kStopRequested) run_away_cancel();
            if (ending == kDiscarded) out.discard();
            if (ending != kDestroyed) {
                EXPECT_FALSE(out.commit());
            }
        }
        EXPECT_EQ(get(path("out.img")), "old");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
        clear_dll_error();
        run_away_setup(nullptr);
    }
}

TEST_F(OutputFiles, AFailedCommandCreatesNoOutput) {
    {
        OutputFile out;
        ASSERT_TRUE(out.create(path("new.img")));
        set_dll_error("failed", "test");
        out.commit();
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFiles, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
    put(path("in.img"), "input");
    fs::create_symlink(path("in.img"), path("link.img"));
    const std::string dotted = (dir_ / "." / "in.img").string();
    for (const std::string &name : {path("in.img"), dotted, path("link.img")}) {
        SCOPED_TRACE(name);
        OutputFile out;
        EXPECT_FALSE(out.create(name, {path("other.img"), path("in.img")}));
        EXPECT_EQ(dll_error_message(), "Output file \"" + name + "\" is also an input of the command.");
        EXPECT_EQ(get(path("in.img")), "input");
        clear_dll_error();
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.img", "link.img"}));
}

TEST_F(OutputFiles, ALinkedOutputReplacesTheFileItPointsTo) {
    put(path("real.img"), "old");
    fs::create_symlink("real.img", path("link.img"));
    OutputFile out;
    ASSERT_TRUE(out.create(path("link.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(fs::is_symlink(path("link.img")));
    EXPECT_EQ(get(path("real.img")), "new");
}

TEST_F(OutputFiles, UpdateStartsFromACopyAndKeepsThePermissions) {
    put(path("hdr.img"), "0123456789");
    ::chmod(path("hdr.img").c_str(), 0640);
    OutputFile out;
    ASSERT_TRUE(out.update(path("hdr.img")));
    out.binary().seek(2);
    ASSERT_TRUE(file_write_exactly(out.binary(), "ab", 2));
    EXPECT_EQ(get(path("hdr.img")), "0123456789");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(get(path("hdr.img")), "01ab456789");
    struct stat st {};
    ::stat(path("hdr.img").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OutputFiles, TextOutputsAreWrittenWholeToo) {
    put(path("t.txt"), "old\r\n");
    OutputFile out;
    ASSERT_TRUE(out.create_text(path("t.txt")));
    out.text().write_line("a");
    out.text().write_line("b");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(get(path("t.txt")), "a\r\nb\r\n");
}

// A name that ends in a slash names a folder, as the system reads it: no
// file is made of it, and where nothing is there the refusal says so. A link of one's own to a folder that is not there
// names that folder, not the working folder.
TEST_F(OutputFiles, RefusedNamesSayWhy) {
    put(path("ro.img"), "keep");
    put(path("file.img"), "keep");
    ::chmod(path("ro.img").c_str(), 0444);
    fs::create_directories(path("folder"));
    const std::string missing = "/nonexistent-" + std::to_string(::getpid());
    fs::create_symlink(missing + "/o.img", path("x.img"));
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"", "No file specified."},
        {path("ro.img"), "File \"" + path("ro.img") + "\" is read-only."},
        {path("folder"), "Unable to open file \"" + path("folder") + "\": Is a directory."},
        {path("missing/dir/out.img"),
         "Unable to open file \"" + path("missing/dir/out.img") +
             "\": the temporary file beside it cannot be made in the folder " + path("missing/dir") +
             ": No such file or directory."},
        {path("o.img/"),
         "Unable to open file \"" + path("o.img/") +
             "\": its name ends in a slash, as a folder's does, and there is no such folder."},
        {path("file.img/"), "Unable to open file \"" + path("file.img/") + "\": Not a directory."},
        {path("x.img"),
         "Unable to open file \"" + path("x.img") + "\": the temporary file beside it cannot be made in the folder " +
             missing + ": No such file or directory."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutputFile out;
        EXPECT_FALSE(out.create(c.name));
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), "Common.OpenFile");
        clear_dll_error();
    }
    EXPECT_EQ(get(path("ro.img")), "keep");
    EXPECT_EQ(get(path("file.img")), "keep");
    EXPECT_EQ(entries(), (std::vector<std::string>{"file.img", "folder", "ro.img", "x.img"}));
}

TEST_F(OutputFiles, AFailedRenameSetsTheErrorAndLeavesNoTemporaryFile) {
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    // Something else took the name meanwhile: a folder cannot be replaced.
    fs::create_directories(path("out.img/inside"));
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_routine(), "Common.CloseFile");
    EXPECT_TRUE(fs::is_directory(path("out.img/inside")));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
}

TEST_F(OutputFiles, AnErrorPendingFromBeforeDoesNotDiscardTheOutput) {
    // The host has not fetched an older error yet: the command's own work
    // decides.
    set_dll_error("older", "test");
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(get(path("out.img")), "new");
    EXPECT_EQ(dll_error_message(), "older");
}

TEST_F(OutputFiles, AChangeInPlaceRefusesItsInputsToo) {
    put(path("dest.img"), "destination");
    fs::create_symlink(path("dest.img"), path("link.img"));
    OutputFile out;
    EXPECT_FALSE(out.update(path("dest.img"), {path("link.img")}));
    EXPECT_EQ(dll_error_message(), "Output file \"" + path("dest.img") + "\" is also an input of the command.");
    EXPECT_EQ(get(path("dest.img")), "destination");
    clear_dll_error();
    // A missing file starts empty, and is created only by the commit.
    ASSERT_TRUE(out.update(path("new.img"), {path("dest.img")}));
    EXPECT_EQ(out.binary().size(), 0);
    EXPECT_FALSE(fs::exists(path("new.img")));
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(fs::exists(path("new.img")));
}

TEST_F(OutputFiles, TextRefusalsReadAsTheTextFileOpeningReportsThem) {
    fs::create_directories(path("folder"));
    OutputFile out;
    EXPECT_FALSE(out.create_text(path("folder")));
    EXPECT_EQ(dll_error_message(), "Unable to open file " + path("folder") + ": Is a directory");
    EXPECT_EQ(dll_error_routine(), "Common.OpenText");
}

TEST_F(OutputFiles, OutputsCommittedTogetherAreReplacedAllOrNone) {
    for (bool fail : {true, false}) {
        SCOPED_TRACE(fail);
        put(path("a.shp"), "old a");
        put(path("a.dbf"), "old dbf");
        OutputFile shp, shx, dbf;
        ASSERT_TRUE(shp.create(path("a.shp")));
        ASSERT_TRUE(shx.create(path("a.shx")));
        ASSERT_TRUE(dbf.create(path("a.dbf")));
        for (OutputFile *out : {&shp, &shx, &dbf}) ASSERT_TRUE(file_write_exactly(out->binary(), "new", 3));
        if (fail) set_dll_error("failed", "test");
        EXPECT_EQ(OutputFile::commit_all({&shp, &shx, &dbf}), !fail);
        if (fail) {
            EXPECT_EQ(entries(), (std::vector<std::string>{"a.dbf", "a.shp"}));
            EXPECT_EQ(get(path("a.shp")), "old a");
            EXPECT_EQ(get(path("a.dbf")), "old dbf");
        } else {
            EXPECT_EQ(entries(), (std::vector<std::string>{"a.dbf", "a.shp", "a.shx"}));
            for (const char *name : {"a.shp", "a.shx", "a.dbf"}) EXPECT_EQ(get(path(name)), "new");
        }
        clear_dll_error();
    }
}

namespace {

// What a child process that began writing the output "out.img" ends with.
struct ChildEnd {
    bool signalled = false;
    int code = -1;  // the signal, or the exit code
};

// Runs `setup` in a child process, which then begins writing the output and
// raises `signal_number` before it commits; the child exits with 0 if it
// outlives the signal.
ChildEnd write_and_stop(const std::string &output, int signal_number, void (*setup)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        setup();
        OutputFile out;
        if (!out.create(output) || !file_write_exactly(out.binary(), "partial", 7)) ::_exit(2);
        ::raise(signal_number);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The signals whose default action ends a process, that the process may
// raise itself and still be taken as sent (not those of a fault or the
// file-size limit, which it raises for its own reasons).
std::vector<int> ending_signal_numbers() {
    std::vector<int> numbers;
    for (const EndingSignal &s : ending_signals())
        if (s.kind == EndingKind::kEnds) numbers.push_back(s.number);
    return numbers;
}

void default_actions() {
    for (const EndingSignal &s : ending_signals()) ::signal(s.number, SIG_DFL);
    remove_temporaries_on_signals();
}

void host_handles_sigterm() {
    ::signal(SIGTERM, [](int) { ::_exit(3); });
    remove_temporaries_on_signals();
}

void host_ignores_sighup() {
    ::signal(SIGHUP, SIG_IGN);
    remove_temporaries_on_signals();
}

}  // namespace

// The temporary file is named after its output, marked as ours and named
// after the process writing it; a new output's claim, held meanwhile, is
// named after the output alone.
TEST_F(OutputFiles, TheTemporaryFileNamesItsOutputAndItsProcess) {
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    const auto names = entries();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], ".out.img.veldra-hold");
    const std::string start = ".out.img.veldra-tmp." + std::to_string(::getpid()) + ".";
    EXPECT_EQ(names[1].rfind(start, 0), 0u) << names[1];
    EXPECT_EQ(names[1].size(), start.size() + 6) << names[1];
}

// Stopped by a signal whose default action ends it, a process removes its
// temporary files (and a new output's claim) and ends by the signal as it
// would have; an old output stays whole, a new one is not there.
TEST_F(OutputFiles, AProcessEndedByASignalLeavesNoTemporaryFile) {
    for (const bool old : {true, false}) {
        for (int signal_number : ending_signal_numbers()) {
            SCOPED_TRACE(std::string(old ? "old output, signal " : "new output, signal ") +
                         std::to_string(signal_number));
            fs::remove(path("out.img"));
            if (old) put(path("out.img"), "old");
            const ChildEnd end = write_and_stop(path("out.img"), signal_number, default_actions);
            EXPECT_TRUE(end.signalled);
            EXPECT_EQ(end.code, signal_number);
            EXPECT_EQ(entries(), old ? std::vector<std::string>{"out.img"} : std::vector<std::string>{});
            if (old) {
                EXPECT_EQ(get(path("out.img")), "old");
            }
        }
    }
}

// A host's own handling of a signal is kept: a handler of its own runs in
// place of the removal, an ignored signal stays ignored. The file-size
// limit's signal, raised as the kernel raises it for a write past the
// limit, ends nothing. A process killed outright, or ended at once by a
// fault of its own (an abort), removes nothing. What such a process left,
// the next write of the same output removes, since that process no longer
// runs.
TEST_F(OutputFiles, TheNextWriteRemovesWhatAnEndedProcessLeft) {
    const struct {
        int signal_number;
        void (*setup)();
        ChildEnd end;
    } cases[] = {
        {SIGTERM, host_handles_sigterm, {false, 3}},
        {SIGHUP, host_ignores_sighup, {false, 0}},
        {SIGXFSZ, default_actions, {false, 0}},
        {SIGKILL, default_actions, {true, SIGKILL}},
        {SIGABRT, default_actions, {true, SIGABRT}},
    };
    for (const bool old : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(old ? "old output, signal " : "new output, signal ") +
                         std::to_string(c.signal_number));
            fs::remove(path("out.img"));
            if (old) put(path("out.img"), "old");
            const ChildEnd end = write_and_stop(path("out.img"), c.signal_number, c.setup);
            EXPECT_EQ(end.signalled, c.end.signalled);
            EXPECT_EQ(end.code, c.end.code);
            if (old) {
                EXPECT_EQ(get(path("out.img")), "old");
            }
            // The temporary file and the output's claim left, and the old
            // output.
            EXPECT_EQ(entries().size(), old ? 3u : 2u);

            OutputFile out;
            ASSERT_TRUE(out.create(path("out.img")));
            ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
            ASSERT_TRUE(out.commit());
            EXPECT_EQ(get(path("out.img")), "new");
            EXPECT_EQ(entries(), std::vector<std::string>{"out.img"});
        }
    }
}

// Only temporary files of the same output whose process no longer runs are
// removed: not those of a running process, of another output, or names
// that only look alike, such as the user's own hidden files.
TEST_F(OutputFiles, OnlyTemporaryFilesOfEndedProcessesAreRemoved) {
    const std::string ended = std::to_string(ended_process());
    const std::string running = std::to_string(::getppid());
    const std::string ours = ".out.img.veldra-tmp.";
    const std::vector<std::string> kept = {
        ours + running + ".Ab3dE9",                    // a running process
        ".other.img.veldra-tmp." + ended + ".Ab3dE9",  // another output
        ours + ended + ".Ab3dE",                       // too short a random part
        ours + ended + ".Ab3d-9",                      // not a random part
        ours + "x" + ended + ".Ab3dE9",                // not a process id
        ours + "." + ended + ".Ab3dE9",
        "out.img.veldra-tmp." + ended + ".Ab3dE9",  // not hidden
        ".out.img." + ended + ".backup",            // the user's, without our mark
        ".out.img." + ended + ".Ab3dE9",
    };
    for (const std::string &name : kept) put(path(name.c_str()), "kept");
    put(path((ours + ended + ".Ab3dE9").c_str()), "left");
    put(path((ours + ended + ".zzzzzz").c_str()), "left");
    // Names of the form that are no regular file of the user's: a link, a
    // folder, another user's file.
    std::vector<std::string> not_ours = {ours + ended + ".link00", ours + ended + ".fold00"};
    fs::create_symlink("out.img", path(not_ours[0].c_str()));
    fs::create_directory(path(not_ours[1].c_str()));
    if (::geteuid() == 0) {
        not_ours.push_back(ours + ended + ".nobody");
        put(path(not_ours[2].c_str()), "kept");
        ASSERT_EQ(::chown(path(not_ours[2].c_str()).c_str(), 65534, 65534), 0);
    }
    OutputFile out;
    ASSERT_TRUE(out.create(path("out.img")));
    ASSERT_TRUE(out.commit());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), not_ours.begin(), not_ours.end());
    expected.push_back("out.img");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

namespace {

// Another process that holds a file (or the claim of a new one), as a
// command changing it does, until it is let go; let go, it may first
// replace the file with new content (the command's result) through an
// output of its own.
class Holder {
public:
    Holder(const std::string &file, const std::string &replacement) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            FileHold hold;
            char answer = hold.take(file) == HoldOutcome::kHeld && hold.holds() ? 'h' : 'n';
            if (::write(ready[1], &answer, 1) != 1 || ::read(go[0], &answer, 1) != 1) ::_exit(1);
            OutputFile out;
            if (answer == 'r' && out.create(file))
                file_write_exactly(out.binary(), replacement.data(), replacement.size()) && out.commit();
            hold.release();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char answer = 0;
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'h';
        ::close(ready[0]);
        go_ = go[1];
    }
    ~Holder() { let_go(false); }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool held() const { return held_; }
    // Lets the file go, replaced first when `replace`; once.
    void let_go(bool replace) {
        if (go_ < 0) return;
        const char order = replace ? 'r' : 'x';
        if (::write(go_, &order, 1) != 1) {
            // The holder ended already.
        }
        ::close(go_);
        go_ = -1;
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

// What the host does while a command waits for the holder.
enum class WhileWaiting { kHolderEnds, kStop, kNothing };

struct WaitingHost {
    Holder *holder = nullptr;
    WhileWaiting does = WhileWaiting::kNothing;
    int pumps = 0;
    Mvp5ProgressSink sink{};

    WaitingHost() {
        sink.context = this;
        sink.pump = [](void *context) {
            auto *host = static_cast<WaitingHost *>(context);
            if (host->holder == nullptr || ++host->pumps > 1) return;
            if (host->does == WhileWaiting::kHolderEnds) host->holder->let_go(true);
            if (host->does == WhileWaiting::kStop) run_away_cancel();
        };
    }
};

// Restores the process's wait limit when it ends.
class WaitLimit {
public:
    explicit WaitLimit(std::optional<std::chrono::milliseconds> limit) : was_(hold_wait_limit()) {
        set_hold_wait_limit(limit);
    }
    ~WaitLimit() { set_hold_wait_limit(was_); }
    WaitLimit(const WaitLimit &) = delete;
    WaitLimit &operator=(const WaitLimit &) = delete;

private:
    std::optional<std::chrono::milliseconds> was_;
};

}  // namespace

// A change of a file that another command is changing waits for it: it
// then starts from the other's result, unless a stop ends the wait (no
// error, as any stop) or the wait outlasts the limit ("in use"). Either way
// nothing of its own is left behind. The same holds for a file that is not
// there yet and that the other command is creating: the change then starts
// from the other's new file, as if the two ran one after the other.
TEST_F(OutputFiles, AChangeWaitsForAnotherCommandChangingTheFile) {
    const struct {
        const char *label;
        WhileWaiting does;
        std::optional<std::chrono::milliseconds> limit;
        bool updated;
        std::string content;  // the file's afterwards, for one there before
        std::string error;
    } cases[] = {
        {"the other ends", WhileWaiting::kHolderEnds, std::nullopt, true, "theirs+ours", ""},
        {"a stop", WhileWaiting::kStop, std::nullopt, false, "old", ""},
        {"the limit",
         WhileWaiting::kNothing,
         std::chrono::milliseconds(30),
         false,
         "old",
         "File \"" + path("t.txt") + "\" is in use by another command."},
    };
    for (const bool there : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(there ? "a file there, " : "a new file, ") + c.label);
            if (there) put(path("t.txt"), "old");
            WaitLimit limit(c.limit);
            Holder holder(path("t.txt"), "theirs");
            ASSERT_TRUE(holder.held());
            WaitingHost host;
            host.holder = &holder;
            host.does = c.does;
            run_away_setup(&host.sink);
            {
                OutputFile out;
                EXPECT_EQ(out.update(path("t.txt")), c.updated);
                if (c.updated) {
                    out.binary().seek(out.binary().size());
                    ASSERT_TRUE(file_write_exactly(out.binary(), "+ours", 5));
                    EXPECT_TRUE(out.commit());
                }
            }
            EXPECT_GE(host.pumps, 1);  // it did wait
            EXPECT_EQ(dll_error_message(), c.error);
            holder.let_go(false);
            if (there || c.updated) {
                EXPECT_EQ(get(path("t.txt")), c.content);
                EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
            } else {
                EXPECT_EQ(entries(), std::vector<std::string>{});
            }
            fs::remove(path("t.txt"));
            run_away_setup(nullptr);
            clear_dll_error();
        }
    }
}

// A hold keeps its claim open for reading and writing (a lock emulated
// over the network needs a file open for writing), and never the file
// itself.
TEST_F(OutputFiles, AHoldKeepsItsClaimOpenForWriting) {
    put(path("t.txt"), "old");
    FileHold hold;
    ASSERT_EQ(hold.take(path("t.txt")), HoldOutcome::kHeld);
    ASSERT_TRUE(hold.holds());
    struct stat claim {};
    struct stat file {};
    ASSERT_EQ(::stat(path(".t.txt.veldra-hold").c_str(), &claim), 0);
    ASSERT_EQ(::stat(path("t.txt").c_str(), &file), 0);
    // The descriptors of the process that lead to either.
    int claim_access = -1;
    bool file_open = false;
    for (const auto &e : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) != 0) continue;
        file_open = file_open || (st.st_dev == file.st_dev && st.st_ino == file.st_ino);
        if (st.st_dev != claim.st_dev || st.st_ino != claim.st_ino) continue;
        std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
        for (std::string word; info >> word;)
            if (word == "flags:" && info >> std::oct >> claim_access) break;
    }
    EXPECT_EQ(claim_access & O_ACCMODE, O_RDWR);
    EXPECT_FALSE(file_open);
    hold.release();
    fs::remove(path("t.txt"));
}

// A lock that fails for another reason than "in use" ends the command with
// the system's reason, for a file there and for a new one, and leaves
// nothing behind.
TEST_F(OutputFiles, ALockThatFailsSaysWhy) {
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "a file there" : "a new file");
        if (there) put(path("t.txt"), "old");
        {
            FailLocksWith failing(ENOLCK);
            OutputFile out;
            EXPECT_FALSE(out.create(path("t.txt")));
        }
        EXPECT_EQ(dll_error_message(),
                  "Unable to lock file \"" + path("t.txt") + "\" against other commands: No locks available.");
        EXPECT_EQ(dll_error_routine(), "Common.OpenFile");
        EXPECT_EQ(entries(), there ? std::vector<std::string>{"t.txt"} : std::vector<std::string>{});
        if (there) {
            EXPECT_EQ(get(path("t.txt")), "old");
        }
        fs::remove(path("t.txt"));
        clear_dll_error();
    }
}

// A claim is no link and no other kind of file: one that is refuses the
// hold with the reason rather than following it (hold_claim_test.cpp).
TEST_F(OutputFiles, AClaimThatIsALinkIsNotFollowed) {
    put(path("elsewhere"), "theirs");
    fs::create_symlink(path("elsewhere"), path(".t.txt.veldra-hold"));
    FileHold hold;
    EXPECT_EQ(hold.take(path("t.txt")), HoldOutcome::kFailed);
    EXPECT_EQ(hold.error(), EEXIST);
    EXPECT_NE(
        hold.reason().find("beside it is a symbolic link (" + user_name(::geteuid()) + "'s), not this program's claim"),
        std::string::npos)
        << hold.reason();
    EXPECT_FALSE(hold.holds());
    EXPECT_EQ(get(path("elsewhere")), "theirs");
}

// After the rename the output's folder is synced, once for the outputs of
// one folder put in place together, before the hold ends; nothing is
// synced for an output discarded. A failed sync is reported with its
// reason, the new output then being in place.
TEST_F(OutputFiles, TheFolderIsSyncedAfterTheRename) {
    fs::create_directories(dir_ / "sub");
    {
        FolderSyncSeam seam;
        OutputFile out;
        ASSERT_TRUE(out.create(path("a.img")));
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(seam.folders(), std::vector<std::string>{dir_.string()});
    }
    {
        FolderSyncSeam seam;
        OutputFile a, b, c;
        ASSERT_TRUE(a.create(path("a.shp")) && b.create(path("a.shx")) && c.create(path("sub/a.dbf")));
        ASSERT_TRUE(OutputFile::commit_all({&a, &b, &c}));
        EXPECT_EQ(seam.folders(), (std::vector<std::string>{dir_.string(), (dir_ / "sub").string()}));
    }
    {
        FolderSyncSeam seam;
        OutputFile out;
        ASSERT_TRUE(out.create(path("gone.img")));
        out.discard();
        EXPECT_TRUE(seam.folders().empty());
    }
    {
        FolderSyncSeam seam(EIO);
        OutputFile out;
        ASSERT_TRUE(out.create(path("a.img")));
        ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
        EXPECT_FALSE(out.commit());
        EXPECT_NE(dll_error_message().find("Input/output error"), std::string::npos) << dll_error_message();
        EXPECT_EQ(get(path("a.img")), "new");
        clear_dll_error();
    }
    // Let go after the sync: another process finds the output free.
    Holder other(path("a.img"), "");
    EXPECT_TRUE(other.held());
}

// A process never waits for itself: a command that holds the file it
// changes (under any of its names) writes it through an output that holds
// it again.
TEST_F(OutputFiles, AFileHeldByTheProcessIsNotWaitedFor) {
    put(path("t.txt"), "old");
    fs::create_symlink("t.txt", path("link.txt"));
    WaitLimit limit(std::chrono::milliseconds(0));
    FileHold hold;
    ASSERT_EQ(hold.take(path("link.txt")), HoldOutcome::kHeld);
    EXPECT_TRUE(hold.holds());
    for (const char *name : {"t.txt", "link.txt"}) {
        SCOPED_TRACE(name);
        OutputFile out;
        ASSERT_TRUE(out.create(path(name))) << dll_error_message();
        ASSERT_TRUE(file_write_exactly(out.binary(), name, std::strlen(name)));
        EXPECT_TRUE(out.commit());
        EXPECT_EQ(get(path("t.txt")), name);
    }
    // Let go, the file (a new one since) is free for another process.
    hold.release();
    Holder other(path("t.txt"), "");
    EXPECT_TRUE(other.held());
}

namespace {

// What the engine's messages said in this process, for the tests below.
std::string output_file_messages;
void record_output_file_message(const char *, const char *text) { output_file_messages += std::string(text) + "\n"; }

// The owner's command that writes her file says in one line what files of
// other users lie beside it named as a copy of its old content (which a
// change in place keeps) or as its temporary files and its claim's, of
// processes that no longer run, whether the command succeeds or fails. It
// removes none of them. Her own files, another user's files of a running
// process, a link, names that only look alike are not counted.
TEST_F(OutputFiles, AnotherUsersLeftoversAreToldInOneLine) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    constexpr uid_t kOtherUser = 65534;
    const std::string ended = std::to_string(ended_process());
    const std::string running = std::to_string(::getppid());
    const std::vector<std::string> counted = {
        "h.img.veldra-before.Ab12Cd",                          // a copy of the old content
        ".h.img.veldra-tmp." + ended + ".Xy12Zw",              // a temporary file
        "..h.img.veldra-hold.veldra-tmp." + ended + ".Qw34Er"  // the claim's
    };
    const std::vector<std::string> not_counted = {
        ".h.img.veldra-tmp." + running + ".Zx56Cv",  // of a running process
        "h.img.veldra-before.Ab12C",                 // too short a random part
        "h.img.veldra-before.Ab12Cd.old",
        "o.img.veldra-before.Ab12Cd",  // of another file
    };
    struct Case {
        const char *name;
        std::vector<std::string> others;
        bool commits;  // or the command fails, and discards its output
        std::string told;
    };
    const std::string copy_told = "1 file of nobody's named as a copy of old content lies beside h.img\n";
    const Case cases[] = {
        {"a copy", {counted[0]}, true, copy_told},
        {"a copy, the command failing", {counted[0]}, false, copy_told},
        {"a copy and temporary files",
         counted,
         true,
         "3 files of nobody's, 1 named as a copy of old content, lie beside h.img\n"},
        {"temporary files",
         {counted[1], counted[2]},
         true,
         "2 hidden files of nobody's named as temporaries lie beside h.img\n"},
        {"none", {}, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        put(path("h.img"), "old");
        std::vector<std::string> expected = {"h.img", "h.img.veldra-before.Mine12", "h.img.veldra-before.Link12"};
        put(path("h.img.veldra-before.Mine12"), "mine");
        fs::create_symlink("h.img", path("h.img.veldra-before.Link12"));
        ASSERT_EQ(::lchown(path("h.img.veldra-before.Link12").c_str(), kOtherUser, kOtherUser), 0);
        for (const std::vector<std::string> *names : {&c.others, &not_counted}) {
            for (const std::string &name : *names) {
                put(path(name.c_str()), "left");
                ASSERT_EQ(::chown(path(name.c_str()).c_str(), kOtherUser, kOtherUser), 0);
                expected.push_back(name);
            }
        }
        std::sort(expected.begin(), expected.end());
        output_file_messages.clear();
        set_message_handler(record_output_file_message);
        OutputFile out;
        ASSERT_TRUE(out.create(path("h.img"))) << dll_error_message();
        ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
        if (c.commits)
            EXPECT_TRUE(out.commit());
        else
            out.discard();
        set_message_handler(nullptr);
        EXPECT_EQ(output_file_messages, c.told);
        EXPECT_EQ(get(path("h.img")), c.commits ? "new" : "old");
        EXPECT_EQ(entries(), expected);
    }
}

// A new output takes the mode that the system gives any new file in its
// folder, as `touch` makes one: 666 less the umask, or what the folder's
// default access list lets (which the umask does not narrow). So the group
// of a shared folder whose default list lets it write may write the
// engine's outputs there too.
TEST_F(OutputFiles, ANewOutputTakesTheModeTheSystemGivesANewFile) {
    for (const NewFileModeCase &c : kNewFileModes) {
        SCOPED_TRACE(c.label);
        const fs::path folder = dir_ / "shared";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.group_rights >= 0 && !give_default_list(folder.string(), 7, c.group_rights, 5))
            GTEST_SKIP() << "the file system here keeps no access lists";
        const mode_t before = ::umask(c.mask);
        OutputFile out;
        const bool created = out.create((folder / "new.img").string());
        const bool committed = created && out.commit();
        const int touched = ::open((folder / "touched").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ::umask(before);
        ASSERT_TRUE(committed) << dll_error_message();
        ASSERT_GE(touched, 0);
        struct stat made {};
        struct stat by_touch {};
        ASSERT_EQ(::stat((folder / "new.img").c_str(), &made), 0);
        ASSERT_EQ(::fstat(touched, &by_touch), 0);
        ::close(touched);
        EXPECT_EQ(made.st_mode & 07777, c.mode);
        EXPECT_EQ(made.st_mode & 07777, by_touch.st_mode & 07777);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
