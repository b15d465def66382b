/*
 * Each thread keeps a chain of its nested library calls, innermost first, linked through `outer_`;
 * library_state() reads its head, falling back to one program-wide state. HostCallback and
 * ProgramWork shorten that chain while they live and restore it on destruction, so guards must end
 * in reverse order of creation.
 */
#include "library_state.h"

namespace engine {
namespace {

// The innermost library call of this thread; none outside every call.
thread_local LibraryCall *innermost = nullptr;

LibraryState &program_state() {
    static LibraryState state;
    return state;
}

}  // namespace

LibraryState &library_state() { return innermost ? innermost->state_ : program_state(); }

bool in_library_call() { return innermost != nullptr; }

bool stop_requested_of_calls() {
    // Walks outward through every enclosing call, so a stop set on an outer command is seen inside
    // the calls it made.
    for (const LibraryCall *call = innermost; call; call = call->outer_)
        if (call->state_.run_away.cancel) return true;
    return false;
}

LibraryCall::LibraryCall(LibraryState &state) : state_(state), outer_(innermost) { innermost = this; }

LibraryCall::~LibraryCall() { innermost = outer_; }

HostCallback::HostCallback() : call_(innermost) {
    // Steps out one call only: with a single call active, the program's state applies.
    if (innermost) innermost = innermost->outer_;
}

HostCallback::~HostCallback() { innermost = call_; }

ProgramWork::ProgramWork() : call_(innermost) { innermost = nullptr; }

ProgramWork::~ProgramWork() { innermost = call_; }

}  // namespace engine
