// The colour bar and histogram arithmetic of the calibrated colour-table
// editor, in twips over the designed 5556-twip bar.
#include "colour/colour_bar.h"
#include "colour/colour_grid.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// The designed bar width. 5556 / 256 is about 21.7 twips, and the widths below come to 22 a class.
constexpr int kBar = 5556;
// Calibration {1, 0} leaves class and value equal. The other calibrations here act as value = a *
// class + b, so {0.5, -10} maps class 255 to 117.5.
const Calibration kIdentity{1, 0};

// A width is the class span from the previous To, times 22. Under {0.5, -10}, To 39.5 is class
// (39.5 + 10) / 0.5 = 99, giving 99 * 22 = 2178, and 117.5 is class 255, giving (255 - 99) * 22 =
// 3432. A span of 0, or one running backward, gets 100.
TEST(ColourBar, WidthsFollowTheClassesToValues) {
    const struct {
        const char *name;
        std::vector<double> to;
        Calibration calibration;
        std::vector<qint16> widths;
    } cases[] = {
        {"22 twips a class", {50, 100}, kIdentity, {1100, 1100}},
        {"equal To gives 100", {50, 50, 100}, kIdentity, {1100, 100, 1000}},
        {"a first class ending at 0", {0, 255}, kIdentity, {100, 5510}},
        {"a reversed class", {100, 50}, kIdentity, {2200, 100}},
        {"calibrated", {39.5, 117.5}, {0.5, -10}, {2178, 3432}},
    };
    for (const auto &c : cases) EXPECT_EQ(ComputeBarWidths(c.to, c.calibration, kBar), c.widths) << c.name;
}

TEST(ColourBar, AWidthBeyondSixteenBitsIsAnOverflow) {
    // 1e6 * 22 twips cannot fit a qint16, so the call throws instead of returning widths.
    EXPECT_THROW(ComputeBarWidths({1e6}, kIdentity, kBar), EditorError);
}

TEST(ColourBar, ReadoutMidBarShowsClass128) {
    // A position reads as class pos / bar * 255, so mid bar is 127.5 and shows as 128. Its value
    // under {0.5, -10} is 0.5 * 127.5 - 10 = 53.75, shown to the 0.1 step with the given decimal
    // mark.
    EXPECT_EQ(PointerReadout(kBar / 2.0, kBar, kIdentity, 1, u'.'), "C = 128 / V = 128");
    EXPECT_EQ(PointerReadout(kBar / 2.0, kBar, {0.5, -10}, 0.1, u','), "C = 128 / V = 53,8");
    EXPECT_EQ(PointerReadout(0, kBar, {0.5, -10}, 0.1, u'.'), "C = 0 / V = -10.0");
}

TEST(ColourBar, PositionsBecomeValues) {
    EXPECT_DOUBLE_EQ(BarPositionToValue(kBar, kBar, kIdentity), 255);
    // Mid bar is class 127.5, which {2, 1} maps to 2 * 127.5 + 1 = 256.
    EXPECT_DOUBLE_EQ(BarPositionToValue(kBar / 2.0, kBar, {2, 1}), 256);
}

TEST(ColourBar, WhichBorderADragMoved) {
    // Three classes of 1100 twips put the borders at 1100, 2200 and 3300. A move of under 30 twips
    // moves nothing.
    const std::vector<qint16> widths = {1100, 1100, 1100};
    const struct {
        const char *name;
        int down;
        double up;
        std::optional<int> moved;
    } cases[] = {
        {"under 30 twips", 2200, 2229, std::nullopt},
        {"left into class 2", 2200, 1500, 2},
        {"right into class 2", 1100, 1500, 1},
        {"right inside the first class", 500, 800, std::nullopt},
        {"beyond the last class", 3300, 4000, std::nullopt},
        {"left onto a border", 3300, 2200, 2},
    };
    for (const auto &c : cases) EXPECT_EQ(DraggedClass(c.down, c.up, widths), c.moved) << c.name;
    // Classes count from 1, and a position past the last border has no class.
    EXPECT_EQ(ClassAtPosition(0, widths), 1);
    EXPECT_EQ(ClassAtPosition(1101, widths), 2);
    EXPECT_EQ(ClassAtPosition(3301, widths), std::nullopt);
}

// Equal counts everywhere are refused with their own text number. A single nonzero class fills the
// plot's full height of 2616 while every other bar is 0 high. Each bar covers 0.1 to 0.9 of its
// 1/256 slot. A bar of 100 twips or a plot 300 high is refused too.
TEST(ColourBar, HistogramChecksAndBars) {
    Histogram equal{};
    equal.fill(7);
    EXPECT_EQ(PlanHistogram(equal, kBar, 2616, 400, 200).errorText, 8522);

    Histogram one{};
    one[3] = 1000;
    HistogramPlot plot = PlanHistogram(one, kBar, 2616, 400, 200);
    ASSERT_EQ(plot.errorText, 0);
    ASSERT_EQ(plot.bars.size(), 256u);
    EXPECT_DOUBLE_EQ(plot.bars[3].top(), 0);  // the full height
    EXPECT_DOUBLE_EQ(plot.bars[3].bottom(), 2616);
    EXPECT_DOUBLE_EQ(plot.bars[0].height(), 0);
    const double dx = kBar / 256.0;
    EXPECT_DOUBLE_EQ(plot.bars[3].left(), 3 * dx + 0.1 * dx);
    EXPECT_DOUBLE_EQ(plot.bars[3].right(), 3 * dx + 0.9 * dx);

    EXPECT_EQ(PlanHistogram(one, 100, 2616, 400, 200).errorText, 8568);
    EXPECT_EQ(PlanHistogram(one, kBar, 300, 400, 200).errorText, 8569);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
