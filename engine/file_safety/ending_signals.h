// The signals whose default action ends the process, taken in one place
// so that none cuts a change in two or leaves a temporary file beside its
// output (temporary_files.h).
//
// One table names them all, with how each is taken:
// - ending: SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
//   SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO (SIGPOLL),
//   SIGPWR and every real-time signal from SIGRTMIN to SIGRTMAX (the C
//   library keeps the two below SIGRTMIN for itself): the handler removes
//   the temporary files of the table and ends the process by the signal,
//   as it would have ended without the handler;
// - a fault: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS.
//   Sent by another process (kill, sigqueue, tgkill), it is taken as an
//   ending one. Raised by the process itself (a bad address, an illegal
//   instruction, abort(), raise()) it ends the process at once, through
//   the handler that was there before (the sanitizers' among them, whose
//   reports stay whole) or the default action, and removes nothing;
// - the file-size limit: SIGXFSZ. Sent by another process, it is taken as
//   an ending one; the kernel's own, for a write past the limit
//   (RLIMIT_FSIZE, which it sends as from the process itself), ends
//   nothing: the write fails with EFBIG ("File too large") and is
//   reported as a full disk is.
// SIGKILL cannot be taken: a process killed outright removes nothing, and
// the next write of the same output removes what it left
// (temporary_files.h). SIGSTOP, SIGTSTP, SIGTTIN and SIGTTOU stop the
// process and SIGCONT goes on with it: they are left as they are.
//
// While a change that a signal must not cut in two is under way
// (EndingSignalsDeferred: a file changed in place, in_place_file.h), the
// handler only notes an ending signal and returns, in whichever thread
// the system gives it to, and the thread of the change holds them back;
// when the last change ends, the process is ended by that signal.
#pragma once

#include <signal.h>

#include <functional>
#include <vector>

namespace engine {

// How the handler takes a signal of the table (above).
enum class EndingKind { kEnds, kFault, kFileSizeLimit };

struct EndingSignal {
    int number;
    EndingKind kind;
};

// Every signal whose default action ends the process, in the order of the
// table, the real-time ones last.
std::vector<EndingSignal> ending_signals();

// Installs the handler for the signals of the table: an ending one only
// where it has its default action (a signal that the host ignores or
// handles itself keeps that action, and the temporary files are then
// removed by a later write; a signal ignored when the program started, as
// nohup and background jobs start one, stays ignored); a fault also where
// a handler was there first, which it then passes a fault on to. A signal
// that already has the handler keeps it, and a fault's signal that the
// host took back after it is left to the host. Called where the console
// program, the main program and the library start work: in the programs
// first of all, before any other thread runs, so that every thread takes
// the signals here.
void remove_temporaries_on_signals();

// While one lives, in any thread, the signals of the table do not end the
// process at once, save a fault of the process's own: the calling thread
// holds back every signal but those of a fault (they come when it ends),
// and in every other thread the handler notes an ending signal and
// returns (the call it interrupted goes on). When the last one ends, the
// files of the table are removed and the signal ends the process, by its
// default action. For the few steps that make a temporary file and enter
// it in the table, so that no signal, whichever thread takes it, finds the
// file made but not entered. A signal that the host ignores or handles
// itself is left to the host.
class EndingSignalsDeferredStep {
public:
    EndingSignalsDeferredStep();
    ~EndingSignalsDeferredStep();
    EndingSignalsDeferredStep(const EndingSignalsDeferredStep &) = delete;
    EndingSignalsDeferredStep &operator=(const EndingSignalsDeferredStep &) = delete;

private:
    sigset_t before_;
};

// The same for a change that a signal must not cut in two (a file changed
// in place, in_place_file.h), where a test may hold the change at its
// start (DeferredChangeSeam).
class EndingSignalsDeferred {
public:
    EndingSignalsDeferred();
    EndingSignalsDeferred(const EndingSignalsDeferred &) = delete;
    EndingSignalsDeferred &operator=(const EndingSignalsDeferred &) = delete;

private:
    EndingSignalsDeferredStep step_;
};

// Ignores SIGXFSZ where it has its default action, so that a write past
// the file-size limit fails with EFBIG rather than ending the process
// without a word. A host's own handling of the signal, the handler above
// among them, is kept.
void fail_writes_past_size_limit();

// For tests: while an object lives, `step` is called in the thread of a
// change as an EndingSignalsDeferred begins, once the signals are held
// back there. Seams do not nest.
class DeferredChangeSeam {
public:
    explicit DeferredChangeSeam(std::function<void()> step);
    ~DeferredChangeSeam();
    DeferredChangeSeam(const DeferredChangeSeam &) = delete;
    DeferredChangeSeam &operator=(const DeferredChangeSeam &) = delete;
};

}  // namespace engine
