// Image type codes of the native header and what each fixes when a header
// is read: the bit depth and the calibration (LOWER, UPPER, MISSING, M, B,
// DECIMALS). Codes 1 to 14 are product types, 101 to 114 the differences of
// the product type 100 below, 200 to 216 user-defined images that keep their
// stored calibration; every other code reads as type 0.
#pragma once

#include <cstdint>

namespace engine {

struct ImageTypeDefaults {
    int type;  // the code; -1 for the row of every code not listed
    uint8_t bits_per_pixel;
    bool keeps_calibration;  // the stored calibration survives a read
    uint8_t lower;
    uint8_t upper;
    uint8_t missing;
    double m;
    double b;       // the intercept, or with b_from_m the factor of M
    bool b_from_m;  // B = (the 6-byte real of M) * b
    uint8_t decimals;
};

// The row of the code (the row of type 0 for codes not listed).
const ImageTypeDefaults &image_type_defaults(int type);

// Types whose class 255 flags a pixel through every series statistic:
// 10 to 14 and 110 to 114.
bool is_flag_type(int type);

// The type of a difference image of `type`: type + 100 below 122, else the
// type itself. Where adding 100 lands on a code of another bit depth (201,
// 202, 204, 216) the result is 0: the difference is an 8-bit image.
uint8_t difference_image_type(int type);

}  // namespace engine
