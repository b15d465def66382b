// The calibration arithmetic of the calibrated colour-table editor: the
// display step a slope gets, the display format, the function label and
// the class a value saves as.
#include "colour/lut_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

TEST(LutCalibration, DisplayStepNeverCoarserThanTheSlope) {
    const struct {
        double slope;
        double step;
    } cases[] = {
        {1, 1},  // 255: whole numbers
        {2, 1},
        {0.5, 0.1},  // 127.5 would give 1, coarser than one class
        {0.4, 0.1},
        {0.1, 0.1},       // 25.5
        {0.04, 0.01},     // 10.2 would give 0.1
        {0.01, 0.01},     // 2.55
        {0.004, 0.001},   // 1.02 would give 0.01
        {0.0001, 0.001},  // nothing finer to show
        {-2, 0.001},      // a negative slope, whatever its size
        {-0.5, 0.001},
    };
    for (const auto &c : cases) EXPECT_EQ(DisplayStepFor(c.slope), c.step) << c.slope;
}

TEST(LutCalibration, UsableSlopes) {
    EXPECT_TRUE(UsableSlope(0.5));
    EXPECT_TRUE(UsableSlope(-3));
    EXPECT_FALSE(UsableSlope(0));
    EXPECT_FALSE(UsableSlope(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(UsableSlope(std::numeric_limits<double>::infinity()));
}

TEST(LutCalibration, DisplayFormatByStep) {
    const struct {
        double value;
        double step;
        char point;
        const char *shown;
    } cases[] = {
        {-5, 1, '.', "-5"},
        {2.5, 1, '.', "3"},  // rounded at the last shown digit
        {1234567, 1, '.', "1234567"},
        {-5, 0.1, '.', "-5.0"},
        {39.5, 0.1, ',', "39,5"},
        {1, 0.01, '.', "1.0"},
        {1.25, 0.01, '.', "1.25"},
        {1.256, 0.01, '.', "1.26"},
        {-0.1, 0.001, ',', "-0,1"},
        {0.004, 0.001, '.', "0.004"},
        {0.0004, 0.001, '.', "0.0"},
        {3, 0.5, '.', ""},  // no such step
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatValue(c.value, c.step, QChar::fromLatin1(c.point)), QLatin1String(c.shown))
            << c.value << " step " << c.step;
}

TEST(LutCalibration, FunctionLabelShowsTheSlopeInTheStep) {
    EXPECT_EQ(FunctionLabel({0.004, -0.1}, DisplayStepFor(0.004), u','), "V = -0,1 + 0,004 * C");
    EXPECT_EQ(FunctionLabel({0.5, -10}, DisplayStepFor(0.5), u'.'), "V = -10.0 + 0.5 * C");
    EXPECT_EQ(FunctionLabel({2, 0}, DisplayStepFor(2), u'.'), "V = 0 + 2 * C");
}

TEST(LutCalibration, ClassesRoundHalvesToEvenAndAreNotClamped) {
    const Calibration two{2, 0};
    EXPECT_EQ(ClassOfValue(5, two), 2);
    EXPECT_EQ(ClassOfValue(7, two), 4);
    EXPECT_EQ(ClassOfValue(-3, two), -2);
    EXPECT_EQ(ClassOfValue(1000, two), 500);
    EXPECT_EQ(ClassOfValue(0, {0.5, -10}), 20);
    EXPECT_EQ(ClassOfValue(39.5, {0.5, -10}), 99);
    EXPECT_FALSE(ClassOfValue(1e300, {1e-300, 0}));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
