/*
 * Looks up what each image type code fixes (bit depth and calibration) in one table, and derives
 * the type of a difference image. image_type_defaults scans the table in order and falls back to
 * its first row for any code it lacks. difference_image_type uses the same lookup to check that
 * the shifted code lands on an 8-bit row.
 */
#include "image_types.h"

namespace engine {
namespace {

// The first row must stay first: it is the fallback for every unlisted code, type 0 included, and
// it reports 8 bits.
constexpr ImageTypeDefaults kTypes[] = {
    // type bits keeps lower upper missing m           b           b_from_m decimals
    {-1, 8, false, 0, 255, 0, 1.0, 0.0, false, 0},
    {1, 8, false, 2, 255, 0, 1.0 / 256, -0.3203125, false, 2},
    {6, 8, false, 2, 255, 0, 0.01, -1.0, false, 2},
    {10, 8, false, 0, 253, 254, 1.0, 0.0, false, 0},
    {11, 8, false, 0, 253, 254, 4.0, 0.0, false, 1},
    {12, 8, false, 0, 253, 254, 0.008, -1.006, false, 2},
    {13, 8, false, 2, 253, 254, 1.0 / 256, -0.3203125, false, 2},
    {14, 8, false, 0, 250, 254, 0.003, 0.0, false, 2},
    {101, 8, false, 2, 255, 0, 1.0 / 128, -1.0, false, 3},
    {106, 8, false, 2, 255, 0, 0.02, -2.56, false, 3},
    {110, 8, false, 0, 253, 254, 2.0, -256.0, false, 1},
    {111, 8, false, 0, 253, 254, 8.0, -1024.0, false, 2},
    {112, 8, false, 0, 253, 254, 0.008, -1.024, false, 3},
    {113, 8, false, 2, 253, 254, 1.0 / 128, -1.0, false, 3},
    {114, 8, false, 0, 250, 254, 0.006, -128.0, true, 3},
    {200, 8, true, 0, 0, 0, 0, 0, false, 0},
    {201, 1, true, 0, 0, 0, 0, 0, false, 0},
    {202, 2, true, 0, 0, 0, 0, 0, false, 0},
    {204, 4, true, 0, 0, 0, 0, 0, false, 0},
    {208, 8, true, 0, 0, 0, 0, 0, false, 0},
    {216, 16, true, 0, 0, 0, 0, 0, false, 0},
};

constexpr int kDifferenceOffset = 100;
constexpr int kFirstTypeKeptByDifference = 122;

}  // namespace

const ImageTypeDefaults &image_type_defaults(int type) {
    for (const ImageTypeDefaults &row : kTypes)
        if (row.type == type) return row;
    return kTypes[0];
}

bool is_flag_type(int type) { return (type >= 10 && type <= 14) || (type >= 110 && type <= 114); }

uint8_t difference_image_type(int type) {
    if (type >= kFirstTypeKeptByDifference) return static_cast<uint8_t>(type);
    int result = type + kDifferenceOffset;
    // Example: 1 gives 101, an 8-bit row, so 101 is kept. 101 gives 201, a 1-bit row, so the
    // result is 0. 5 gives 105, which is unlisted, so it falls back to the 8-bit first row and 105
    // is kept.
    if (image_type_defaults(result).bits_per_pixel != 8) result = 0;
    return static_cast<uint8_t>(result);
}

}  // namespace engine
