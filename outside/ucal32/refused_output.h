// The result code of a step whose output could not be created.
#pragma once

#include <cstdint>

namespace ucal32 {

// After OutputFile::create failed: UCAL32_ABORTED when a stop was asked
// while the output waited for another command's hold, UCAL32_IN_USE when
// that hold outlasted the host's wait limit, otherwise `own_code` (the
// step's "cannot create"). The engine's pending error is handed out.
int32_t refused_output_code(int32_t own_code);

}  // namespace ucal32
