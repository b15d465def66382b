// The three thresholds of "PROCESS THRESHOLD", kept while the engine is
// loaded and passed to the series, algebra, difference, filter and
// statistics workers.
#pragma once

#include <cstdint>

namespace engine {

struct Thresholds {
    uint8_t lower = 0;
    uint8_t upper = 0;
    uint8_t percent = 50;
};

Thresholds &thresholds();

// Valid class range of the raster operations: the thresholds when they are
// not both 0 and upper > lower; else the header limits when they are not
// both 0 and lower < upper; else 0 to 255.
struct ClassRange {
    int lower;
    int upper;
};
ClassRange valid_range(int header_lower, int header_upper);

}  // namespace engine
