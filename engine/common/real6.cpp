/*
 * Converts between doubles and the 6-byte real. to_real6 splits the magnitude with frexp, rounds
 * it to 40 significant bits and biases the exponent by 129. It stores the 39 bits below the hidden
 * one little-endian after the exponent byte, with the sign in bit 7 of the last byte. from_real6
 * rebuilds the double from the same fields.
 */
#include "real6.h"

#include <cmath>

#include "engine_error.h"

namespace engine {

Real6 to_real6(double value) {
    Real6 out{};
    if (value == 0 || std::isnan(value)) return out;
    if (std::isinf(value)) throw RangeError("Floating point overflow");
    bool negative = value < 0;
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // 40 significant bits including the hidden leading one.
    double scaled = std::round(std::ldexp(fraction, 40));  // halves away from zero
    // Rounding a fraction just below 1 can reach 2^40; it then becomes 2^39 with the exponent one
    // higher.
    if (scaled >= std::ldexp(1.0, 40)) {
        scaled = std::ldexp(1.0, 39);
        ++exponent;
    }
    // frexp gives fraction·2^exponent with fraction in [0.5, 1), while the format holds
    // 1.m·2^(byte-129): 1.0 gives fraction 0.5, exponent 1, byte 129.
    int biased = exponent - 1 + 129;
    if (biased > 255) throw RangeError("Floating point overflow");
    if (biased < 1) return out;
    uint64_t mantissa = static_cast<uint64_t>(scaled) - (uint64_t{1} << 39);
    out[0] = static_cast<uint8_t>(biased);
    for (std::size_t i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(mantissa >> (8 * i));
    out[5] = static_cast<uint8_t>((out[5] & 0x7F) | (negative ? 0x80 : 0));
    return out;
}

double from_real6(const Real6 &bytes) {
    if (bytes[0] == 0) return 0;
    uint64_t mantissa = 0;
    for (std::size_t i = 0; i < 5; ++i) mantissa |= uint64_t{bytes[1 + i]} << (8 * i);
    mantissa &= (uint64_t{1} << 39) - 1;
    double magnitude = std::ldexp(static_cast<double>(mantissa + (uint64_t{1} << 39)), bytes[0] - 129 - 39);
    return (bytes[5] & 0x80) ? -magnitude : magnitude;
}

void real6_overflow() { throw RangeError("Floating point overflow"); }

}  // namespace engine
