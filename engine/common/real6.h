// The 6-byte real of the native image header: one exponent byte (bias 129,
// 0 means zero), then 39 bits of fraction with the sign in the top bit of
// the last byte; about 12 significant digits, magnitudes up to 1.7e38.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

using Real6 = std::array<uint8_t, 6>;

// Rounds to the nearest 6-byte real (halves away from zero). Magnitudes too large
// for the format raise RangeError; magnitudes too small become 0.
Real6 to_real6(double value);
double from_real6(const Real6 &bytes);

// The value rounded to 6-byte precision.
double round_real6(double value);

}  // namespace engine
