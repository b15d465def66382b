// Cutting a rectangle out of an 8-bit image ("PROCESS IMAGES WINDOW").
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Writes into `output` the pixels of `input` from column x1 to x2 and row
// y1 to y2 (counted from 0, both included). The header is the input's with
// the window's size, X_CENTER and Y_CENTER moved by the corner and the title
// "Process Images Window". Corners outside the image, or x2 < x1 or y2 < y1,
// are an error before anything is written. Read, seek and write failures
// set the pending error; a stop request ends the copy without one.
void process_window(BinaryFile &input, BinaryFile &output, int32_t y1, int32_t x1, int32_t y2, int32_t x2);

}  // namespace engine
