// The exception guard of every export: an exception escaping the work
// becomes the pending error under the export's own name and the export
// returns `on_exception`; otherwise it returns the engine status. Before
// the work, the removal of temporary files on a signal is installed for the
// signals whose default action the host left (temporary_files.h). How long
// a command waits for a file that another command changes is the host's
// to say (file_hold.h): by default until the host stops it.
#pragma once

#include <cstdint>

#include "common/pending_error.h"
#include "common/temporary_files.h"

namespace engine {

template <typename Work>
int32_t guarded(const char *routine, Work work, int32_t on_exception = 0) {
    remove_temporaries_on_signals();
    try {
        work();
    } catch (...) {
        error_from_exception(routine);
        return on_exception;
    }
    return dll_status();
}

}  // namespace engine
