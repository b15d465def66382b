// Wrapping raw 8-bit or 16-bit pixel data in a native header ("PROCESS
// IMPORT BINARY").
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Writes the initial header with WIDTH, HEIGHT and the title "Process
// Import Binary", then the data of `raw` from byte `header_size` on. When
// the whole raw file holds at least 2 x width x height bytes the data are
// 16-bit samples (low byte first, or high byte first when `swap` is 'Y' or
// 'y'), each written as round(scale * v + offset) (halves to even) clamped
// to 0..255; otherwise the bytes are copied as they are. Width and height
// must be 1 to 32767 (checked by the caller). A header size that leaves no
// byte of pixel data (negative, or the raw file's size or more) is refused
// before anything is written, and so is a scale of 0 for 16-bit samples.
// Read, seek and write failures set the pending error; a stop request ends
// the import without one.
void import_binary(BinaryFile &raw, BinaryFile &output, int32_t width, int32_t height, int32_t header_size,
                   double scale, double offset, char swap);

}  // namespace engine
