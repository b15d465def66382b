// The moving-window filter ("PROCESS IMAGES FILTER"): every inner pixel of
// an 8-bit image becomes the maximum, minimum, median or mean of the valid
// pixels of the w x w window around it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/files.h"

namespace engine {

enum FilterType : uint8_t {
    kFilterMaximum = 1,
    kFilterMinimum = 2,
    kFilterMedian = 4,  // every other type is the mean
};

// One output row. `rows` are the w input rows of the window, top first
// (w at least 1);
// the centre of the window is rows[w / 2]. Columns w/2 .. width-1-w/2 of
// `out` receive the result, the others 0. A centre outside [lo, hi] is
// copied; otherwise only the window's values in [lo, hi] count: the median
// is the lower middle one for an even count, the mean is rounded halves to
// even.
void filter_row(const uint8_t *const *rows, std::size_t width, std::size_t w, uint8_t type, uint8_t lo, uint8_t hi,
                uint8_t *out);

// Filters `input` into `output`: the same header, w/2 rows of zeros at the
// top and the bottom and w/2 zero columns at either side. The valid range is
// the thresholds when either is not 0, else the header's LOWER..UPPER. The
// width must be odd, at most 15, and not larger than the image; any other
// width is an error before anything is written. Read and write failures set
// the pending error; a stop request ends the filter without one.
void filter_image(BinaryFile &input, BinaryFile &output, uint8_t w, uint8_t type, uint8_t lower, uint8_t upper);

}  // namespace engine
