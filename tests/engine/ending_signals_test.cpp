// Every signal whose default action ends a process is in the table that
// the handler takes. One sent by another process during a change in place,
// whichever thread takes it, ends the process only once the change is
// done: the file then holds the new content whole, nothing is left beside
// it, and the process ends by that signal. So does a fault's signal whose
// sender wrote the process's own id or another origin into it: only the
// kernel tells a fault of the process's own, which ends it at once,
// through the handler that was there before. A signal ignored when the
// process started stays ignored. One sent at any step of a new file's
// write leaves nothing of the write: neither its temporary file nor the
// claim of its hold.
#include "file_safety/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/files.h"
#include "file_safety/in_place_file.h"
#include "file_safety/output_file.h"
#include "file_safety/resolved_name.h"
#include "file_safety/temporary_files.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// How a child process ended: by a signal, or with an exit code.
struct Ending {
    bool signalled = false;
    int code = 0;
    bool operator==(const Ending &) const = default;
};

Ending ending_of(int status) {
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::ostream &operator<<(std::ostream &out, const Ending &e) {
    return out << (e.signalled ? "signal " : "exit ") << e.code;
}

// No core file of a child's signal lands in the test's folder.
void no_core_files() {
    struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
}

// What `signal_number` does to a child that raises it at its default
// action: ends it, stops it (the child is then killed), or neither.
enum class DefaultAction { kEnds, kStops, kNothing };

DefaultAction default_action_of(int signal_number) {
    const pid_t child = ::fork();
    if (child == 0) {
        no_core_files();
        ::signal(signal_number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal_number);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal_number);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return DefaultAction::kStops;
    }
    return WIFSIGNALED(status) ? DefaultAction::kEnds : DefaultAction::kNothing;
}

// The table holds every signal whose default action ends the process, as
// the system has it (SIGKILL aside, which no handler can take), once; and
// no other. The two signals below SIGRTMIN are the C library's own.
TEST(EndingSignals, TheTableHoldsEverySignalWhoseDefaultActionEndsTheProcess) {
#if defined(__SANITIZE_THREAD__)
    // Nothing threaded here, and a child process starts slowly under
    // ThreadSanitizer: the other builds check the table.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    std::set<int> table;
    for (const EndingSignal &s : ending_signals()) EXPECT_TRUE(table.insert(s.number).second) << s.number;
    for (int number = 1; number <= SIGRTMAX; ++number) {
        if (number == SIGKILL || number == SIGSTOP || (number > 31 && number < SIGRTMIN)) continue;
        SCOPED_TRACE(::strsignal(number));
        EXPECT_EQ(table.count(number) == 1, default_action_of(number) == DefaultAction::kEnds);
    }
    EXPECT_EQ(table.count(SIGKILL), 0u);
}

// A change in place of the file "h.img" held at its start, in a child
// process, while another process signals it.
class HeldChanges : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_EQ(::pipe2(ready_, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(go_, O_CLOEXEC), 0);
    }
    void TearDown() override {
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            if (fd >= 0) ::close(fd);
        TempDirTest::TearDown();
    }

    // Starts the child: `setup` first (the signals' actions as the host
    // leaves them), then the handler as the programs install it; then the
    // change runs in a thread of its own while the first thread waits for
    // it, and `at_start` runs where the change is held (by default, the
    // child says it is there and waits for the test's word). The new
    // content is written into a temporary file first, as an output's is.
    // Exits with 0 when the change returns.
    pid_t start(void (*setup)(), void (*at_start)()) {
        const std::string file = path("h.img");
        write_bytes(file, kOld);
        const pid_t child = ::fork();
        if (child != 0) return child;
        no_core_files();
        setup();
        remove_temporaries_on_signals();
        held_ready = ready_[1];
        held_go = go_[0];
        std::thread change([&] {
            std::string name;
            int slot = -1;
            const int content = create_temporary(file, name, slot);
            if (content < 0 || ::write(content, kNew.data(), kNew.size()) != static_cast<ssize_t>(kNew.size()))
                ::_exit(2);
            struct stat old {};
            InPlaceFile in_place;
            const std::size_t slash = file.find_last_of('/');
            const int folder = ::open(file.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (::stat(file.c_str(), &old) != 0 || !in_place.open(folder, file.substr(slash + 1), file, old).empty())
                ::_exit(3);
            const DeferredChangeSeam seam(at_start ? at_start : wait_for_the_word);
            if (!in_place.replace(content).empty()) ::_exit(4);
            ::unlink(name.c_str());
            release_temporary(slot);
        });
        change.join();
        ::_exit(0);
    }

    // Waits until the child's change is held: false when the child ended
    // first.
    bool held() {
        char c = 0;
        return ::read(ready_[0], &c, 1) == 1;
    }
    // Lets the held change go on.
    void go() { ASSERT_EQ(::write(go_[1], "g", 1), 1); }

    // Waits until the child has taken `signal_number` (no thread of it
    // has it pending any longer), or has ended.
    static void wait_until_taken(pid_t child, int signal_number) {
        const unsigned long long bit = 1ull << (signal_number - 1);
        for (;;) {
            siginfo_t ended{};
            if (::waitid(P_PID, child, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == child) return;
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            std::string line;
            bool pending = false;
            while (std::getline(status, line))
                if (line.rfind("ShdPnd:", 0) == 0) pending = (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
            if (!pending) return;
            std::this_thread::yield();
        }
    }

    static Ending wait_for(pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child ? ending_of(status) : Ending{false, -1};
    }

    static inline const std::string kOld = std::string(64 << 10, 'o');
    static inline const std::string kNew = std::string(192 << 10, 'n');

private:
    static void wait_for_the_word() {
        char c = 0;
        if (::write(held_ready, "r", 1) != 1 || ::read(held_go, &c, 1) != 1) ::_exit(5);
    }
    static inline int held_ready = -1;
    static inline int held_go = -1;

    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

void default_actions() {
    for (const EndingSignal &s : ending_signals()) ::signal(s.number, SIG_DFL);
}

void sighup_ignored_from_the_start() {
    default_actions();
    ::signal(SIGHUP, SIG_IGN);
}

// A handler of a fault that was there before the engine's, as a
// sanitizer's is.
void fault_handler_before() {
    default_actions();
    struct sigaction action {};
    action.sa_sigaction = [](int, siginfo_t *, void *) { ::_exit(42); };
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, nullptr);
}

// How another process sends a signal: by kill(), which tells its true
// origin, or by sigqueue's system call with an origin it writes itself:
// the target's own process id (as the process would send it itself), or
// another code than a user's.
enum class Sent { kKill, kQueuedAsItsOwn, kQueuedAsAsynchronousIo };

void send(pid_t child, int signal_number, Sent how) {
    if (how == Sent::kKill) {
        ASSERT_EQ(::kill(child, signal_number), 0);
        return;
    }
    siginfo_t info{};
    info.si_signo = signal_number;
    info.si_code = how == Sent::kQueuedAsItsOwn ? SI_QUEUE : SI_ASYNCIO;
    info.si_pid = how == Sent::kQueuedAsItsOwn ? child : ::getpid();
    info.si_uid = ::getuid();
    ASSERT_EQ(::syscall(SYS_rt_sigqueueinfo, child, signal_number, &info), 0);
}

void abort_at_once() { ::abort(); }
void raise_sigsegv() { ::raise(SIGSEGV); }

// The real-time signal above the lowest that the program may use.
int second_real_time_signal() { return SIGRTMIN + 1; }

}  // namespace

// Each kind of signal, sent by another process while a change in place is
// under way and taken by the thread that waits for it: an ending one of
// the first ten, one that dumps core, SIGPWR and SIGIO, a real-time one, a
// fault's and the file-size limit's, by kill or queued with an origin the
// sender wrote (the process's own id, another code). The process finishes
// the change, removes its temporary files and ends by the signal; a
// signal ignored from the start stays ignored.
TEST_F(HeldChanges, ASignalFromAnotherProcessEndsTheProcessOnceTheChangeIsDone) {
    const struct {
        const char *name;
        int signal_number;
        void (*setup)();
        Sent sent;
        Ending ending;
    } cases[] = {
        {"SIGTERM", SIGTERM, default_actions, Sent::kKill, {true, SIGTERM}},
        {"SIGQUIT", SIGQUIT, default_actions, Sent::kKill, {true, SIGQUIT}},
        {"SIGPWR", SIGPWR, default_actions, Sent::kKill, {true, SIGPWR}},
        {"SIGIO", SIGIO, default_actions, Sent::kKill, {true, SIGIO}},
        {"SIGRTMIN+1", second_real_time_signal(), default_actions, Sent::kKill, {true, second_real_time_signal()}},
        {"SIGSEGV by kill", SIGSEGV, default_actions, Sent::kKill, {true, SIGSEGV}},
        {"SIGSEGV by kill, a handler before", SIGSEGV, fault_handler_before, Sent::kKill, {true, SIGSEGV}},
        {"SIGSEGV queued as its own", SIGSEGV, default_actions, Sent::kQueuedAsItsOwn, {true, SIGSEGV}},
        {"SIGSEGV queued as its own, a handler before",
         SIGSEGV,
         fault_handler_before,
         Sent::kQueuedAsItsOwn,
         {true, SIGSEGV}},
        {"SIGABRT queued as asynchronous I/O",
         SIGABRT,
         default_actions,
         Sent::kQueuedAsAsynchronousIo,
         {true, SIGABRT}},
        {"SIGBUS queued as its own", SIGBUS, default_actions, Sent::kQueuedAsItsOwn, {true, SIGBUS}},
        {"SIGXFSZ by kill", SIGXFSZ, default_actions, Sent::kKill, {true, SIGXFSZ}},
        {"SIGXFSZ queued as its own", SIGXFSZ, default_actions, Sent::kQueuedAsItsOwn, {true, SIGXFSZ}},
        {"SIGHUP ignored from the start", SIGHUP, sighup_ignored_from_the_start, Sent::kKill, {false, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = start(c.setup, nullptr);
        ASSERT_TRUE(held()) << wait_for(child);
        send(child, c.signal_number, c.sent);
        if (c.ending.signalled) wait_until_taken(child, c.signal_number);
        go();
        EXPECT_EQ(wait_for(child), c.ending);
        EXPECT_TRUE(read_bytes(path("h.img")) == kNew);
        EXPECT_EQ(entries(), std::vector<std::string>{"h.img"});
    }
}

// A fault of the process's own (an abort; a bad address, as raised here)
// ends it at once, in the middle of the change, through the handler that
// was there before the engine's, or by its default action. The file stays
// as it was; the temporary file of the new content is left to the next
// write.
TEST_F(HeldChanges, AFaultOfTheProcessItselfEndsItAtOnce) {
    const struct {
        const char *name;
        void (*setup)();
        void (*fault)();
        Ending ending;
    } cases[] = {
        {"abort", default_actions, abort_at_once, {true, SIGABRT}},
        {"SIGSEGV", default_actions, raise_sigsegv, {true, SIGSEGV}},
        {"SIGSEGV, a handler before", fault_handler_before, raise_sigsegv, {false, 42}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = start(c.setup, c.fault);
        EXPECT_EQ(wait_for(child), c.ending);
        EXPECT_TRUE(read_bytes(path("h.img")) == kOld);
        const std::vector<std::string> left = entries();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].rfind(".h.img.veldra-tmp.", 0), 0u) << left[0];
        ::unlink(path(left[0]).c_str());
    }
}

// A new file's write ("o.img", new) in a child process, held at one of
// its steps: between the steps of the write (after the walk, before the
// temporary file is made, before the rename), and wherever a file of it
// (the claim of its hold, the claim's own temporary file, the temporary
// file of the new content) is entered in the table that a signal empties,
// or released from it. There another process sends it a signal.
class NewFileWrites : public TempDirTest {
protected:
    void TearDown() override {
        hang_up();
        TempDirTest::TearDown();
    }

    // Writes the file, calling `at_step` with the number of each step
    // (from 1); true when it was written.
    bool write(const std::function<void(int)> &at_step) {
        int steps = 0;
        const auto step = [&] { at_step(++steps); };
        const WriteStepSeam between(step);
        const EntrySeam entered(step);
        OutputFile out;
        return out.create(path("o.img")) && file_write_exactly(out.binary(), "new", 3) && out.commit();
    }

    // How many steps a write takes.
    int count_steps() {
        int steps = 0;
        EXPECT_TRUE(write([&](int step) { steps = step; }));
        std::filesystem::remove(path("o.img"));
        return steps;
    }

    // Starts the child, which holds its write at step `held_at` and says
    // so, and goes on once told. Each child talks on a line of its own, so
    // that no word of one reaches the next.
    pid_t start(int held_at) {
        hang_up();
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, talk_) != 0) return -1;
        const pid_t child = ::fork();
        if (child != 0) {
            ::close(talk_[1]);
            talk_[1] = -1;
            return child;
        }
        no_core_files();
        default_actions();
        remove_temporaries_on_signals();
        const int side = talk_[1];
        const bool written = write([&](int step) {
            char c = 0;
            if (step == held_at && (::write(side, "r", 1) != 1 || ::read(side, &c, 1) != 1)) ::_exit(5);
        });
        ::_exit(written ? 0 : 2);
    }

    // Waits until the child's write is held: false when it ended first.
    bool held() {
        char c = 0;
        return ::read(talk_[0], &c, 1) == 1;
    }
    // Lets the held write go on; nothing when the child has ended.
    void go() { ::send(talk_[0], "g", 1, MSG_NOSIGNAL); }

    static Ending wait_for(pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child ? ending_of(status) : Ending{false, -1};
    }

private:
    void hang_up() {
        for (int &fd : talk_)
            if (fd >= 0) ::close(std::exchange(fd, -1));
    }

    int talk_[2] = {-1, -1};
};

// Every signal of the table, sent at every step: the process ends by it,
// and leaves the new file whole or no file, and nothing beside it.
TEST_F(NewFileWrites, ASignalAtAnyStepLeavesNothingOfTheWrite) {
    const int steps = count_steps();
    ASSERT_GE(steps, 6);
    std::vector<EndingSignal> sent = ending_signals();
#if defined(__SANITIZE_THREAD__)
    // A child process starts slowly under ThreadSanitizer: one signal of
    // each kind there, every one in the other builds.
    sent = {{SIGTERM, EndingKind::kEnds}, {SIGSEGV, EndingKind::kFault}, {SIGXFSZ, EndingKind::kFileSizeLimit}};
#endif
    for (const EndingSignal &s : sent) {
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(std::string(::strsignal(s.number)) + " at step " + std::to_string(step));
            const pid_t child = start(step);
            ASSERT_GT(child, 0);
            ASSERT_TRUE(held()) << wait_for(child);
            ASSERT_EQ(::kill(child, s.number), 0);
            go();
            EXPECT_EQ(wait_for(child), (Ending{true, s.number}));
            const std::vector<std::string> left = entries();
            if (left.empty()) continue;
            EXPECT_EQ(left, std::vector<std::string>{"o.img"});
            EXPECT_EQ(read_bytes(path("o.img")), "new");
            std::filesystem::remove(path("o.img"));
        }
    }
}

}  // namespace VELDRA_TEST_FILE
