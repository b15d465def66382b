// ASCII grids: a native image as plain text, one line per row (top row
// first), each pixel's class as a decimal number right-aligned in 3
// characters (5 for 16-bit images) and followed by one blank. The text has
// no header: the size of an imported grid comes from the command.
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Writes every row of the 8- or 16-bit image as one CR LF line. An image of
// another depth, or of no column or no row, is refused. Read and write
// failures set the pending error; a stop request ends the export without
// one.
void orb_to_ascii(BinaryFile &image, TextFile &text);

// Builds an 8-bit image of columns x rows pixels (1 to 32767 each, checked
// by the caller) with the title "Process Import Ascii" from the text:
// values are separated by blanks, tabs or line breaks, and after the values
// of one row the rest of its line is skipped. The text ending before a row
// is complete gives "Unexpected end-of-file in ascii file"; a value that is
// not a whole number, or lies outside 0 to 255, is an error too (routine
// "ascii.ascii_to_orb"). Lines may be of any length: only the value being
// read is held, and one of more than 255 characters is not a number.
// Rows written before an error stay in `image` (the command's driver
// discards the output then).
void import_ascii(TextFile &text, BinaryFile &image, int32_t columns, int32_t rows, int bits_per_pixel);

}  // namespace engine
