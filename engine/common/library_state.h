// The engine state that each library keeps for itself.
//
// The engine's shared units are one shared library, libengine_shared.so,
// that every program and library of a process loads, so what belongs to
// the process is kept once: the files it holds, how long a hold waits and
// what the host does meanwhile (file_hold.h, set by the program that hosts
// the engine, never by a library), and the temporary files a signal removes
// (temporary_files.h). What a library's C interface answers to its host is
// the library's own, as that interface says: its pending error
// (pending_error.h), and its progress sink, last text and stop request
// (runaway.h). So a stop that the host asks of a processing command stands
// while a repaint in the host's events draws through the display engine,
// and the interpolation library that a command calls starts its calls
// without a stop request of its own while the command's stands.
//
// Every export of a library runs its work inside a LibraryCall of the
// library's own state. Calls nest (a command of the processing library
// calls the interpolation library; the host's events, handled while a
// command runs, call the display engine), each thread has its own, and
// outside every call the state is the program's own (the main program's
// saves, the console program's commands).
//
//     engine::LibraryState &processing_state() {
//         static engine::LibraryState state;   // in the library's own module
//         return state;
//     }
//     int32_t ProcessFunction(...) {
//         const engine::LibraryCall call(processing_state());
//         ...
//     }
#pragma once

#include <cstdint>
#include <string>

#include "mvp5_progress.h"

namespace engine {

// The pending error: at most 255 characters of message and routine, the
// status (1 none pending, 0 pending) and how many errors were set.
struct PendingError {
    std::string message;
    std::string routine;
    int32_t status = 1;
    uint64_t failures = 0;
};

// The host's progress sink, the text drawn last and the stop request;
// `spent` when the stop ended the library's last command (runaway.h).
struct RunAway {
    const Mvp5ProgressSink *sink = nullptr;
    std::string last_text;
    bool cancel = false;
    bool spent = false;
};

struct LibraryState {
    PendingError pending;
    RunAway run_away;
};

// The state of the library whose call the calling thread runs, else the
// program's own.
LibraryState &library_state();

// True while the calling thread runs a library's call (library_state() is
// that library's).
bool in_library_call();

// True when a stop is requested of the library call that the calling
// thread runs or of any call it runs within (a command of the processing
// library that waits in a step of the interpolation library it called):
// a stop asked of a command reaches whatever the command is doing.
bool stop_requested_of_calls();

// While it lives, the calling thread runs a call of the library that owns
// `state`; the state before comes back when it ends.
class LibraryCall {
public:
    explicit LibraryCall(LibraryState &state);
    ~LibraryCall();
    LibraryCall(const LibraryCall &) = delete;
    LibraryCall &operator=(const LibraryCall &) = delete;

private:
    friend class HostCallback;
    friend class ProgramWork;
    friend LibraryState &library_state();
    friend bool stop_requested_of_calls();
    LibraryState &state_;
    LibraryCall *outer_;
};

// While it lives, the calling thread runs in the state of whoever called
// the current library call: around the calls back into the host through
// its sink (its events, drawings and messages), so that what the host does
// there with the engine is its own work, not the library's.
class HostCallback {
public:
    HostCallback();
    ~HostCallback();
    HostCallback(const HostCallback &) = delete;
    HostCallback &operator=(const HostCallback &) = delete;

private:
    LibraryCall *call_;
};

// While it lives, the calling thread runs as the program itself, outside
// every library call: around the calls into what the program set for the
// whole process (the hold wait reporter of file_hold.h), whichever
// library's call reaches them.
class ProgramWork {
public:
    ProgramWork();
    ~ProgramWork();
    ProgramWork(const ProgramWork &) = delete;
    ProgramWork &operator=(const ProgramWork &) = delete;

private:
    LibraryCall *call_;
};

}  // namespace engine
