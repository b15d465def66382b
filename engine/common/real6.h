// The 6-byte real of the native image header: one exponent byte (bias 129,
// 0 means zero), then 39 bits of fraction with the sign in the top bit of
// the last byte; about 12 significant digits, magnitudes up to 1.7e38.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace engine {

using Real6 = std::array<uint8_t, 6>;

// Rounds to the nearest 6-byte real (halves away from zero). Magnitudes too large
// for the format raise RangeError; magnitudes too small become 0.
Real6 to_real6(double value);
double from_real6(const Real6 &bytes);

// Raises the RangeError of a magnitude too large for the format.
[[noreturn]] void real6_overflow();

// The value rounded to 6-byte precision: from_real6(to_real6(value)), bit
// for bit (halves away from zero, too small or NaN giving +0, too large a
// RangeError), worked out on the bits of the double. Of its 52 fraction
// bits the 39 the format keeps stay: adding half of the last kept bit and
// clearing the 13 others rounds the magnitude, and a carry moves into the
// exponent as it should.
inline double round_real6(double value) {
    constexpr uint64_t kSign = uint64_t{1} << 63;
    constexpr uint64_t kInfinity = uint64_t{0x7FF} << 52;
    constexpr uint64_t kHalf = uint64_t{1} << 12;
    constexpr uint64_t kDropped = (uint64_t{1} << 13) - 1;
    // The format's exponents: biased by 129 from 1 to 255, so magnitudes
    // of 2^-128 up to below 2^127.
    constexpr int kSmallest = -128, kLargest = 126;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint64_t magnitude = bits & ~kSign;
    if (magnitude > kInfinity) return 0.0;  // NaN
    if (magnitude == kInfinity) real6_overflow();
    magnitude = (magnitude + kHalf) & ~kDropped;
    const int exponent = static_cast<int>(magnitude >> 52) - 1023;
    if (exponent > kLargest) real6_overflow();
    if (exponent < kSmallest) return 0.0;
    return std::bit_cast<double>((bits & kSign) | magnitude);
}

}  // namespace engine
