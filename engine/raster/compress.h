// Sampling every n-th pixel of an 8-bit image ("PROCESS IMAGES COMPRESS").
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Writes into `output` the pixel at the centre of every factor x factor
// block of `input` (for even factors the one below and right of the centre;
// nothing is averaged): WIDTH and HEIGHT divided by the factor (truncated),
// X_CENTER and Y_CENTER divided by it, DX and DY multiplied, the title
// "Process Images Compress". Factor 1 copies the pixels. Factor 0, and a
// factor larger than the image's width or height (which would leave an
// image without pixels), are refused before anything is written. Read,
// seek and write failures set the pending error.
void process_compress(BinaryFile &input, BinaryFile &output, uint8_t factor);

// False with the pending error for factor 0, which compresses nothing:
// checked by the driver before the output is created.
bool check_compression_factor(uint8_t factor);

}  // namespace engine
