// The exception guard of every export: an exception escaping the work
// becomes the pending error under the export's own name and the export
// returns `on_exception`; otherwise it returns the engine status. Before
// the work, the removal of temporary files on a signal is installed for the
// signals whose default action the host left (ending_signals.h). How long
// a command waits for a file that another command changes is the host's
// to say (file_hold.h): by default until the host stops it. Every export
// runs as a call of the library, with the library's own pending error,
// progress and stop request (library_state.h).
#pragma once

#include <cstdint>

#include "common/library_state.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "file_safety/ending_signals.h"

namespace engine {

// The processing library's own state.
LibraryState &processing_state();

template <typename Work>
int32_t guarded(const char *routine, Work work, int32_t on_exception = 0) {
    const LibraryCall call(processing_state());
    remove_temporaries_on_signals();
    try {
        work();
    } catch (...) {
        error_from_exception(routine);
        return on_exception;
    }
    return dll_status();
}

// guarded() for the exports that run a command (ProcessFunction and the
// header exports): a stop that ended the command before does not stop
// this one (runaway.h).
template <typename Work>
int32_t guarded_command(const char *routine, Work work) {
    const LibraryCall call(processing_state());
    const RunAwayCommand command;
    return guarded(routine, work);
}

}  // namespace engine
