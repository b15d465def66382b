// Conversion of a look-up table file (with an optional palette file) into
// a colour-table file; the text forms are described at OptionConvertColors
// in mvd5.h.
#pragma once

#include <string>

namespace mvd5 {

// Reads both files completely, then writes the colour table. False with
// `error` set when a file cannot be read, a line is bad or the table
// cannot be written; nothing is written unless both files read cleanly.
bool convert_lut(const std::string &lut_file, const std::string &palette_file, const std::string &colour_table,
                 std::string &error);

}  // namespace mvd5
