#include "common/real6.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/engine_error.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

TEST(Real6, KnownBytes) {
    // 1.0: exponent 129, zero fraction; -2.5: exponent 130, fraction .25.
    EXPECT_EQ(to_real6(1.0), (Real6{129, 0, 0, 0, 0, 0}));
    EXPECT_EQ(to_real6(-2.5), (Real6{130, 0, 0, 0, 0, 0x80 | 0x20}));
    EXPECT_EQ(to_real6(0.0), (Real6{0, 0, 0, 0, 0, 0}));
}

TEST(Real6, RoundTripsToSixBytePrecision) {
    for (double v : {0.008, -1.006, 1.0 / 256, -9999.0, 12345.678901, 1e-30, 1.5e38}) {
        double r = round_real6(v);
        EXPECT_NEAR(r, v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
        EXPECT_EQ(round_real6(r), r) << v;  // stable once rounded
    }
    EXPECT_EQ(round_real6(1.0 / 256), 1.0 / 256);
    EXPECT_EQ(round_real6(-9999.0), -9999.0);
}

TEST(Real6, OverflowIsARangeErrorAndUnderflowIsZero) {
    EXPECT_THROW(to_real6(1e39), RangeError);
    EXPECT_EQ(from_real6(to_real6(1e-40)), 0.0);
}

// The rounding on the bits of the double gives what the format's own
// conversion there and back gives, bit for bit (or the same RangeError),
// over every exponent of the double and the fractions at the edges of a
// rounding step: just below, at and above the half of the last kept bit,
// with the kept bit odd and even, and fractions that carry into the
// exponent.
TEST(Real6, BitRoundingMatchesTheConversionOverAllExponents) {
    const uint64_t fractions[] = {
        0,  // a power of two
        0x0FFF,
        0x1000,
        0x1001,  // below, at and above the half
        0x2FFF,
        0x3000,
        0x3001,  // the same with the last kept bit set
        0x1FFF,
        0x2000,           // all dropped bits, the last kept bit alone
        0xFFFFFFFFFF000,  // a half that carries into the exponent
        0xFFFFFFFFFEFFF,  // just below it
        0xFFFFFFFFFFFFF,  // every bit
        0x8000000000000,
        0x5555555555555,
        0xAAAAAAAAAAAAA,
        0x123456789ABCD,
    };
    auto old_way = [](double v, bool &overflow) {
        overflow = false;
        try {
            return from_real6(to_real6(v));
        } catch (const RangeError &) {
            overflow = true;
            return 0.0;
        }
    };
    auto new_way = [](double v, bool &overflow) {
        overflow = false;
        try {
            return round_real6(v);
        } catch (const RangeError &) {
            overflow = true;
            return 0.0;
        }
    };
    auto compare = [&](double v) {
        bool old_overflow = false, new_overflow = false;
        const double expected = old_way(v, old_overflow), got = new_way(v, new_overflow);
        ASSERT_EQ(new_overflow, old_overflow) << std::hexfloat << v;
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << std::hexfloat << v;
    };
    for (uint64_t exponent = 0; exponent < 0x7FF; ++exponent)  // subnormals to the largest finite
        for (uint64_t fraction : fractions)
            for (uint64_t sign : {uint64_t{0}, uint64_t{1} << 63})
                compare(std::bit_cast<double>(sign | exponent << 52 | fraction));
    for (double v : {0.0,
                     -0.0,
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::max(),
                     std::ldexp(1.0, -128),
                     std::ldexp(1.0, -129),
                     std::ldexp(1.0, 127),
                     std::nextafter(std::ldexp(1.0, 127), 0.0),
                     0.5,
                     -0.5,
                     2.5,
                     -1.0 / 3}) {
        compare(v);
    }
}

}  // namespace VELDRA_TEST_FILE
