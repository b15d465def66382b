// Parameter readers for byte and 16-bit values that refuse a value outside
// the target's range instead of keeping its low bits (300 is an error for a
// byte, 40000 for a 16-bit value). Failures set the pending error under the
// plain reader's label ("toplevel.getbyte", "toplevel.getsmallint").
#pragma once

#include <cstdint>

namespace engine {

bool getbyte_checked(uint8_t &value);
bool getsmallint_checked(int16_t &value);

// The side of a new image that a parameter gives.
enum class ImageSide { Width, Height };

// A width or height of 1 to 32767 pixels, what an image holds. Another
// value is refused before anything is created, with the pending error under
// `routine` naming the parameter and what to give instead ("Width 0: the
// image would be 0 pixels wide; give a width of 1 to 32767").
bool check_image_side(int32_t value, ImageSide side, const char *routine);

}  // namespace engine
