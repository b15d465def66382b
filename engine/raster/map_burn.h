// "PROCESS IMAGES MAP": burns the features of a vector map (any format of
// vector/vector_formats.h) into an existing native image, each feature with the class its first name
// gives.
#pragma once

#include <cstdint>
#include <string>

#include "common/files.h"
#include "vector/feature_masks.h"

namespace engine {

// The class a feature burns: its first name read as a decimal number
// (leading blanks, an optional sign, digits with an optional fraction and
// exponent, nothing after them), cut to its integer part (12.7 burns 12).
// A name that is no such number, or a number below 0 or above 255, burns
// 255. A shapefile's features are named after their record positions, so
// the record at position 255 and every later one burn 255.
uint8_t burn_class(const std::string &name1);

// Writes the image `image` (open at its start) into `output` (open, empty)
// with the masks of the open map's features over the image's grid (points as
// their one pixel, lines not at all) filled with their classes, in map
// order: a later feature overwrites an earlier one where they overlap.
// Every other byte, the header included, is copied as it stands. The
// image is read and written once, row by row. Status "Processing <name1>"
// per feature; a stop request ends the work without an error. Only 8-bit
// images of at least one row and one column that hold every pixel their
// header announces are burnt into.
void process_map(OpenMap &map, BinaryFile &image, BinaryFile &output);

}  // namespace engine
