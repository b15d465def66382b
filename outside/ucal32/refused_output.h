// The result code of a step whose output could not be created, and the
// words of that refusal for the host (CalLastRefusal).
#pragma once

#include <cstdint>
#include <string>

namespace ucal32 {

// After OutputFile::create failed: UCAL32_ABORTED when a stop was asked
// while the output waited for another command's hold, UCAL32_IN_USE when
// that hold outlasted the host's wait limit, otherwise `own_code` (the
// step's "cannot create"), whose words (the engine's: which file, and why)
// become the refusal's. The engine's pending error is handed out.
int32_t refused_output_code(int32_t own_code);

// The words of the calling thread's last refusal of a file or folder that
// a call of the library writes; empty when none was refused since
// clear_refusal.
const std::string &last_refusal();
void set_refusal(std::string words);
void clear_refusal();

}  // namespace ucal32
