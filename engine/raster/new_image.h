// Images of one constant class: "PROCESS IMAGES NEW" and the fill writer
// that the mosaic shares.
#pragma once

#include <cstdint>

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

// Writes the header and HEIGHT rows of WIDTH bytes, all of the header's
// MISSING class. A failed write or allocation sets the pending error
// ("Error. File write error in pix_fill" for a row); a stop request ends the
// writing without one.
void pix_fill(BinaryFile &output, const OrbHeader &header);

// A new image of width x height pixels of `value`: the initial header with
// X_CENTER and Y_CENTER at the middle (truncated), DX and DY 1, MISSING the
// value and the title "Process Images New". Width and height must be 0 to
// 32767 (checked by the caller).
void process_new(BinaryFile &output, int32_t height, int32_t width, uint8_t value);

}  // namespace engine
