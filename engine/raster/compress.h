// Sampling every n-th pixel of an 8-bit image ("PROCESS IMAGES COMPRESS").
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Writes into `output` the pixel at the centre of every factor x factor
// block of `input` (for even factors the one below and right of the centre;
// nothing is averaged): WIDTH and HEIGHT divided by the factor (truncated),
// X_CENTER and Y_CENTER divided by it, DX and DY multiplied, the title
// "Process Images Compress". Factor 1 copies the pixels; factor 0 is an
// error. Read, seek and write failures set the pending error.
void process_compress(BinaryFile &input, BinaryFile &output, uint8_t factor);

}  // namespace engine
