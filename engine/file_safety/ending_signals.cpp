#include "ending_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "entered_files.h"

namespace engine {
namespace {

// The signals of the table that have a name; the real-time ones follow
// them, from SIGRTMIN() to SIGRTMAX(), which the C library tells only as
// the program runs.
// clang-format off
constexpr EndingSignal kNamedSignals[] = {
    {SIGHUP, EndingKind::kEnds},
    {SIGINT, EndingKind::kEnds},
    {SIGQUIT, EndingKind::kEnds},
    {SIGUSR1, EndingKind::kEnds},
    {SIGUSR2, EndingKind::kEnds},
    {SIGPIPE, EndingKind::kEnds},
    {SIGALRM, EndingKind::kEnds},
    {SIGTERM, EndingKind::kEnds},
#ifdef SIGSTKFLT
    {SIGSTKFLT, EndingKind::kEnds},
#endif
    {SIGXCPU, EndingKind::kEnds},
    {SIGVTALRM, EndingKind::kEnds},
    {SIGPROF, EndingKind::kEnds},
    {SIGIO, EndingKind::kEnds},
#ifdef SIGPWR
    {SIGPWR, EndingKind::kEnds},
#endif
    {SIGXFSZ, EndingKind::kFileSizeLimit},
    {SIGSEGV, EndingKind::kFault},
    {SIGBUS, EndingKind::kFault},
    {SIGFPE, EndingKind::kFault},
    {SIGILL, EndingKind::kFault},
    {SIGABRT, EndingKind::kFault},
    {SIGTRAP, EndingKind::kFault},
    {SIGSYS, EndingKind::kFault},
};
// clang-format on

// What the handler reads, by signal number, without a lock: the kind of a
// signal it takes, and the action that was there before it (which a fault
// of the process's own is passed on to). Written before the handler is
// installed for that signal, and under `installing`.
bool taken[NSIG];
EndingKind kinds[NSIG];
struct sigaction previous[NSIG];
std::mutex installing;

// How many changes that a signal must not cut short are under way
// (EndingSignalsDeferred), and the signal that came meanwhile (0: none).
// The handler notes the signal before it looks at the count, and the end
// of the last change lowers the count before it looks for a signal, so
// that one of the two always sees the other.
std::atomic<int> changes_under_way{0};
std::atomic<int> deferred_signal{0};

std::function<void()> *change_step = nullptr;

// The signals that a thread may hold back: all but those of a fault, which
// the system gives the faulting thread even when held back, at their
// default action, past every handler.
sigset_t holdable_signals() {
    sigset_t set;
    ::sigfillset(&set);
    for (const EndingSignal &s : kNamedSignals)
        if (s.kind == EndingKind::kFault) ::sigdelset(&set, s.number);
    return set;
}

// Whether the process itself sent the signal, as the kernel tells it: a
// fault of its own (si_code above 0, which only the kernel gives), or a
// signal it sent itself from its own process id, by raise() or abort()
// (SI_TKILL) or kill() (SI_USER, as the kernel sends the signal of a write
// past the file-size limit). The kernel refuses another process both codes
// (and any of 0 or above), so neither can be forged; any other code
// (SI_QUEUE, SI_ASYNCIO, ...) and the process id with it, any process of
// the same user may write. A host that put the handler back through
// signal(), which drops what the kernel tells, leaves every signal taken
// as the process's own.
bool sent_by_the_process_itself(int signal_number, const siginfo_t *info) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) == 0) return true;
    const int code = info->si_code;
    return code > 0 || ((code == SI_TKILL || code == SI_USER) && info->si_pid == ::getpid());
}

// Ends the process by the signal at its default action, even where the
// calling thread holds it back. Only async-signal-safe calls.
void end_by_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    // In the handler the signal is held back: raised first, it comes as
    // soon as it is let in.
    ::raise(signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void end_by_deferred_signal() {
    if (const int signal_number = deferred_signal.exchange(0); signal_number != 0) {
        remove_entered_temporaries();
        end_by_default_action(signal_number);
    }
}

// A fault of the process's own goes to the action that was there before
// the handler: another handler (a sanitizer's report), or the default
// action, which ends the process at once.
void pass_on_fault(int signal_number, siginfo_t *info, void *context) {
    const struct sigaction &before = previous[signal_number];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        before.sa_sigaction(signal_number, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal_number);
        return;
    }
    end_by_default_action(signal_number);
}

void on_ending_signal(int signal_number, siginfo_t *info, void *context) {
    const int saved = errno;
    const EndingKind kind = kinds[signal_number];
    if (kind != EndingKind::kEnds && sent_by_the_process_itself(signal_number, info)) {
        // A write past the file-size limit fails with EFBIG, and the
        // process goes on.
        if (kind == EndingKind::kFault) pass_on_fault(signal_number, info, context);
        errno = saved;
        return;
    }
    deferred_signal.store(signal_number);
    if (changes_under_way.load() == 0) end_by_deferred_signal();
    errno = saved;
}

bool is_handler(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

bool is_ours(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == on_ending_signal;
}

// Installs the handler for one signal of the table where the rule of
// remove_temporaries_on_signals lets it.
void take(const EndingSignal &s, const sigset_t &held_in_handler) {
    struct sigaction current {};
    if (::sigaction(s.number, nullptr, &current) != 0 || is_ours(current)) return;
    // A signal ignored stays ignored; one that the host handles stays the
    // host's, save a fault's when the handler was there first (a
    // sanitizer's), which then takes the faults of the process's own.
    const bool host_handles = is_handler(current);
    if (!host_handles && current.sa_handler != SIG_DFL) return;
    if (host_handles && (s.kind != EndingKind::kFault || taken[s.number])) return;
    previous[s.number] = current;
    kinds[s.number] = s.kind;
    taken[s.number] = true;
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    // A signal noted during a change returns to the call it interrupted.
    // A fault may come of an overflowing stack: its handler runs on the
    // thread's other stack where it has one (a sanitizer gives each thread
    // one), as the handler before it did.
    action.sa_flags = SA_SIGINFO | SA_RESTART | (s.kind == EndingKind::kFault ? SA_ONSTACK : 0);
    action.sa_mask = held_in_handler;
    ::sigaction(s.number, &action, nullptr);
}

}  // namespace

std::vector<EndingSignal> ending_signals() {
    std::vector<EndingSignal> all(std::begin(kNamedSignals), std::end(kNamedSignals));
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) all.push_back({number, EndingKind::kEnds});
    return all;
}

void remove_temporaries_on_signals() {
    const std::lock_guard lock(installing);
    const std::vector<EndingSignal> all = ending_signals();
    // While the handler runs, the other ending signals wait for it.
    sigset_t held_in_handler;
    sigemptyset(&held_in_handler);
    for (const EndingSignal &s : all)
        if (s.kind != EndingKind::kFault) sigaddset(&held_in_handler, s.number);
    for (const EndingSignal &s : all) take(s, held_in_handler);
}

EndingSignalsDeferredStep::EndingSignalsDeferredStep() {
    const sigset_t held = holdable_signals();
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    changes_under_way.fetch_add(1);
}

EndingSignalsDeferredStep::~EndingSignalsDeferredStep() {
    // A signal noted meanwhile ends the process here, before the thread
    // lets in what it held back.
    if (changes_under_way.fetch_sub(1) == 1) end_by_deferred_signal();
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

EndingSignalsDeferred::EndingSignalsDeferred() {
    if (change_step) (*change_step)();
}

DeferredChangeSeam::DeferredChangeSeam(std::function<void()> step) {
    change_step = new std::function<void()>(std::move(step));
}

DeferredChangeSeam::~DeferredChangeSeam() {
    delete change_step;
    change_step = nullptr;
}

}  // namespace engine
