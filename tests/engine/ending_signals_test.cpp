// Every signal whose default action ends a process is in the table that
// the handler takes. One sent by another process during a change in place,
// whichever thread takes it, ends the process only once the change is
// done: the file then holds the new content whole, nothing is left beside
// it, and the process ends by that signal. A signal ignored when the
// process started stays ignored; a fault of the process's own ends it at
// once, through the handler that was there before.
#include "file_safety/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "file_safety/in_place_file.h"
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

void abort_at_once() { ::abort(); }
void raise_sigsegv() { ::raise(SIGSEGV); }

// The real-time signal above the lowest that the program may use.
int second_real_time_signal() { return SIGRTMIN + 1; }

}  // namespace

// Each kind of signal, sent by another process while a change in place is
// under way and taken by the thread that waits for it: an ending one of
// the first ten, one that dumps core, SIGPWR and SIGIO, a real-time one, a
// fault's and the file-size limit's. The process finishes the change,
// removes its temporary files and ends by the signal; a signal ignored
// from the start stays ignored.
TEST_F(HeldChanges, ASignalFromAnotherProcessEndsTheProcessOnceTheChangeIsDone) {
    const struct {
        const char *name;
        int signal_number;
        void (*setup)();
        Ending ending;
    } cases[] = {
        {"SIGTERM", SIGTERM, default_actions, {true, SIGTERM}},
        {"SIGQUIT", SIGQUIT, default_actions, {true, SIGQUIT}},
        {"SIGPWR", SIGPWR, default_actions, {true, SIGPWR}},
        {"SIGIO", SIGIO, default_actions, {true, SIGIO}},
        {"SIGRTMIN+1", second_real_time_signal(), default_actions, {true, second_real_time_signal()}},
        {"SIGSEGV by kill", SIGSEGV, default_actions, {true, SIGSEGV}},
        {"SIGSEGV by kill, a handler before", SIGSEGV, fault_handler_before, {true, SIGSEGV}},
        {"SIGXFSZ by kill", SIGXFSZ, default_actions, {true, SIGXFSZ}},
        {"SIGHUP ignored from the start", SIGHUP, sighup_ignored_from_the_start, {false, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = start(c.setup, nullptr);
        ASSERT_TRUE(held()) << wait_for(child);
        ASSERT_EQ(::kill(child, c.signal_number), 0);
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

}  // namespace VELDRA_TEST_FILE
