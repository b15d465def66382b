// The signals whose default action ends the process, taken in one place
// so that none cuts a change in two or leaves a file of a write beside its
// output: the handler removes the files of the table (entered_files.h)
// and ends the process by the signal.
//
// One table names them all, with how each is taken:
// - ending: SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
//   SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO (SIGPOLL),
//   SIGPWR and every real-time signal from SIGRTMIN to SIGRTMAX: the
//   handler removes the files of the table and ends the process by the
//   signal, as it would have ended without the handler;
// - a fault: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS.
//   A fault of the process's own, as the kernel tells it (a bad address,
//   an illegal instruction: a si_code above 0, which only the kernel
//   gives; abort() or raise() from the process's own id), ends the
//   process at once, through the handler that was there before (the
//   sanitizers' among them, whose reports stay whole) or the default
//   action, and removes nothing. Any other (kill, tgkill or sigqueue from
//   another process, whatever origin it writes into the signal's
//   information) is taken as an ending one;
// - the file-size limit: SIGXFSZ. The kernel's own, for a write past the
//   limit (RLIMIT_FSIZE, which it sends as from the process itself), ends
//   nothing: the write fails with EFBIG ("File too large") and is reported
//   as a full disk is. Any other is taken as an ending one.
// Three signals cannot be taken, and end the process at once, whatever
// is under way: SIGKILL, and the two below SIGRTMIN (32 and 33), which the
// C library keeps for itself (thread cancellation, and the change of a
// multi-threaded process's user ids) and refuses to any program's
// handler; those two end it by their default action unless the C library
// has set its own handler, which passes over one sent by another process.
// A process so ended removes nothing; the next write of the same output
// removes what it left (temporary_files.h). SIGSTOP, SIGTSTP,
// SIGTTIN and SIGTTOU stop the process and SIGCONT goes on with it: they
// are left as they are.
//
// While a change that a signal must not cut in two is under way
// (EndingSignalsDeferred: a file changed in place, in_place_file.h), or a
// file of a write is made and entered in the table (or removed and
// released: EndingSignalsDeferredStep), the handler only notes an ending
// signal and returns, in whichever thread the system gives it to, and the
// thread of the change holds them back; when the last change ends, the
// process is ended by that signal.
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
// default action. For the few steps that make a file of a write (a
// temporary file, a claim) and enter it in the table, or remove it and
// release it, so that no signal, whichever thread takes it, finds the file
// there but not in the table. A signal that the host ignores or handles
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
