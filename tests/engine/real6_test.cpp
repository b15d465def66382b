#include "common/real6.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/engine_error.h"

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
