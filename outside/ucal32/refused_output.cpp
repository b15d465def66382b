#include "refused_output.h"

#include "common/pending_error.h"
#include "common/runaway.h"
#include "file_safety/file_hold.h"
#include "ucal32.h"

namespace ucal32 {

int32_t refused_output_code(int32_t own_code) {
    const bool in_use = engine::dll_status() == 0 && engine::is_in_use_message(engine::dll_error_message());
    engine::clear_dll_error();
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    return in_use ? UCAL32_IN_USE : own_code;
}

}  // namespace ucal32
