// The image algebra worker: a new 8-bit image computed pixel by pixel from
// a formula over images bound to variables (see formula/expr.h for the
// formula language).
#pragma once

#include <cstdint>
#include <string>

#include "common/files.h"
#include "image/image_list.h"

namespace engine {

// Writes into `output` (open, empty) the image of `formula` over the images
// of the image list `variables` (each entry's label names the variable
// that stands for its image), 8-bit images of one size (else an error). The first image
// gives the size and the header; its MISSING
// is written where any image holds a class outside the valid range (the
// thresholds lower_threshold..upper_threshold, else its LOWER..UPPER, by
// the rule of series_rules in series.h) or where the value falls outside
// that range; in images of the flag types a 255 in any image gives 255. Values are
// rounded to the nearest class, halves to even. A formula that does not
// parse, or names an unknown variable, sets the pending error with its
// position and writes nothing. A formula of more than 80 characters (it
// becomes the title) raises RangeError.
void process_algebra(const file_list &variables, BinaryFile &output, const std::string &formula,
                     uint8_t lower_threshold, uint8_t upper_threshold);

}  // namespace engine
