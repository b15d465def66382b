// The Ranges menu's methods on the grid.
#include "colour/class_ranges.h"

#include "core/parameters.h"
#include "display/mvd_dll.h"
#include "report_recorder.h"

#include <QScopedValueRollback>
#include <QStringList>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// From, To and Legend of each class row from `first` on.
QStringList rowsOf(const ColourGrid &grid, int first = 1) {
    QStringList rows;
    // Starts at row 1 because row 0 holds no class: quantiles of an empty histogram leave rows()
    // at 1 and this returns nothing. Each entry joins From, To and Legend with '|', so an empty
    // class row reads "||".
    for (int row = first; row < grid.rows(); ++row)
        rows << grid.text(row, kColumnFrom) + u'|' + grid.text(row, kColumnTo) + u'|' + grid.text(row, kColumnLegend);
    return rows;
}

// The map methods' inputs, put back when the test ends.
class MapRanges : public ::testing::Test {
protected:
    // Writes the globals the map methods read: the data range, the class count (narrowed to
    // qint16), the legend form and the requested scale factor. With "1 FULL" every legend reads "a
    // to b"; with "2 UPPER" the classes after the first read "< b".
    void set(float min, float max, int n, const QString &range = QStringLiteral("1 FULL"),
             const QString &scale = QString()) {
        DataValueMin = min;
        DataValueMax = max;
        ColorTableNumColors = qint16(n);
        LegRange = range;
        LegScaleFactor = scale;
    }
    // Each rollback saves its global when the fixture is built and restores it when the fixture is
    // destroyed, so the values one test sets never reach the next test.
    QScopedValueRollback<float> min_{DataValueMin};
    QScopedValueRollback<float> max_{DataValueMax};
    QScopedValueRollback<qint16> n_{ColorTableNumColors};
    QScopedValueRollback<QString> range_{LegRange};
    QScopedValueRollback<QString> scale_{LegScaleFactor};
    // One grid per test; loops that need a clean grid on each case build their own instead.
    ColourGrid grid;
};

// The requested 1200 is rounded to 1000 and written back to LegScaleFactor, and a factor row with
// legend "'000" is put first. So 4 classes give 6 rows: row 0, the factor row and 4 classes.
// Legends are divided by 1000 and shown whole (12500 as 12, 37500 as 37), while From and To keep
// the unscaled bounds.
TEST_F(MapRanges, ScaleFactorRowAndScaledLegends) {
    set(0, 50000, 4, "1 FULL", "1200");
    RangesMapsIntervals(grid);
    EXPECT_EQ(LegScaleFactor, "1000");
    EXPECT_EQ(grid.rows(), 6);
    EXPECT_EQ(grid.text(1, kColumnNumber).trimmed(), "1");
    EXPECT_EQ(
        rowsOf(grid),
        QStringList(
            {"0|0|'000", "0|12500|0 to 12", "12500|25000|12 to 25", "25000|37500|25 to 37", "37500|50000|37 to 50"}));
}

TEST_F(MapRanges, UnusableScaleFactorsAddNoRow) {
    // 1, 60000 and an empty factor all end the same way: LegScaleFactor is cleared, no factor row
    // is added (5 rows) and legends stay unscaled.
    for (const char *factor : {"1", "60000", ""}) {
        SCOPED_TRACE(factor);
        ColourGrid g;
        set(0, 50000, 4, "1 FULL", factor);
        RangesMapsIntervals(g);
        EXPECT_EQ(g.rows(), 5);
        EXPECT_EQ(LegScaleFactor, "");
        EXPECT_EQ(g.text(1, kColumnLegend), "0 to 12500");
    }
}

// The cases put the turning point at half the next power: 49 gives 10 but 50 gives 100, and 499999
// gives 100000. 5000000 is refused: the result is 0 and exactly one report is raised, which none
// of the accepted values may raise.
TEST(ClassRanges, DetermineScaleRoundsToAPowerOfTen) {
    // Cleared first so that reports left by earlier tests in the same process cannot fail the
    // empty check.
    reports().clear();
    const struct {
        double value, scale;
    } cases[] = {{2, 10}, {49, 10}, {50, 100}, {1200, 1000}, {499999, 100000}, {4999999, 1000000}};
    for (const auto &c : cases) EXPECT_EQ(DetermineScale(c.value), c.scale) << c.value;
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(DetermineScale(5000000), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, "Enter a more reasonable scale factor!");
}

// A Histogram{} is value-initialised, so every class not listed here has a count of 0.
Histogram histogram(std::initializer_list<std::pair<int, int>> counts) {
    Histogram h{};
    for (const auto &[c, n] : counts) h[std::size_t(c)] = n;
    return h;
}

// Counts at 10 and 60 set the span, and 5 classes cut it into steps of (60 - 10) / 5 = 10. Row 1
// existed before and keeps its red of 10; rows the method adds get 0 and show "X" in the swatch
// column.
TEST(ClassRanges, ImagesEqualIntervalsKeepColoursAndGiveNewRowsBlack) {
    ColourGrid grid;
    grid.GridSetRow(1, "", "", "10", "20", "30", "");
    EXPECT_EQ(RangesImagesIntervals(grid, histogram({{10, 1}, {60, 1}}), 5), RangeRefusal::None);
    EXPECT_EQ(rowsOf(grid),
              QStringList({"10|20|10 to 20", "20|30|20 to 30", "30|40|30 to 40", "40|50|40 to 50", "50|60|50 to 60"}));
    EXPECT_EQ(grid.text(1, kColumnRed), "10");
    EXPECT_EQ(grid.text(2, kColumnRed), "0");
    EXPECT_EQ(grid.text(5, kColumnSwatch), "X");
    // Every count 0: the classes run downward from 255 to 0.
    RangesImagesIntervals(grid, Histogram{}, 5);
    EXPECT_EQ(grid.text(1, kColumnFrom), "255");
    EXPECT_EQ(grid.text(5, kColumnTo), "0");
}

// 100 pixels in 4 classes aim at 25 a class. Classes 0 to 2 hold 30, the first total to reach 25,
// and class 9 is left with 10. Each legend ends with its pixel count in brackets.
TEST(ClassRanges, ImagesEqualQuantiles) {
    ColourGrid grid;
    Histogram tens{};
    for (int c = 0; c < 10; ++c) tens[std::size_t(c)] = 10;
    RangesImagesQuantiles(grid, tens, 4);
    EXPECT_EQ(rowsOf(grid), QStringList({"0|2|0 to 2 (30)", "3|5|3 to 5 (30)", "6|8|6 to 8 (30)", "9|9|9 to 9 (10)"}));
    EXPECT_EQ(grid.rows(), 5);

    // A single used class gives one row however many are asked for, and an empty histogram leaves
    // only row 0.
    RangesImagesQuantiles(grid, histogram({{7, 100}}), 4);
    EXPECT_EQ(rowsOf(grid), QStringList({"7|7|7 to 7 (100)"}));

    RangesImagesQuantiles(grid, Histogram{}, 4);
    EXPECT_EQ(grid.rows(), 1);
}

TEST(ClassRanges, ImageMethodsRefuseClassCountsOutside1To255) {
    // Both image methods check the count before touching the grid: 0, a negative count and 256
    // return ClassCount, and row 1 still reads "kept".
    for (int n : {0, -3, 256}) {
        ColourGrid grid;
        grid.GridSetRow(1, "1", "2", "3", "4", "5", "kept");
        EXPECT_EQ(RangesImagesIntervals(grid, histogram({{1, 1}}), n), RangeRefusal::ClassCount) << n;
        EXPECT_EQ(RangesImagesQuantiles(grid, histogram({{1, 1}}), n), RangeRefusal::ClassCount) << n;
        EXPECT_EQ(rowsOf(grid), QStringList({"1|2|kept"}));
    }
}

TEST(ClassRanges, QuantilesOfMoreThan32BitsOfPixelsFail) {
    ColourGrid grid;
    // The two counts sum to 4000000000, past the 2147483647 a signed 32-bit integer holds, and the
    // method throws EditorError.
    EXPECT_THROW(RangesImagesQuantiles(grid, histogram({{0, 2000000000}, {1, 2000000000}}), 2), EditorError);
}

// Each class with a nonzero count gives one row, with a legend of the value and its count after a
// leading space. Rows beyond these are not removed: the grid's third class row keeps its old
// legend with empty bounds. An empty histogram still leaves one empty class row.
TEST(ClassRanges, ImagesUniqueValues) {
    ColourGrid grid;
    grid.setRows(4);
    grid.setCellText(3, kColumnLegend, "old");
    RangesImagesValues(grid, histogram({{0, 5}, {7, 3}}));
    EXPECT_EQ(rowsOf(grid), QStringList({"0|0| 0 (5)", "7|7| 7 (3)", "||old"}));
    ColourGrid empty;
    RangesImagesValues(empty, Histogram{});
    EXPECT_EQ(rowsOf(empty), QStringList({"||"}));
}

// The values 1 to 100 in 4 classes give the bounds 1, 25, 50, 75 and 100. "2 UPPER" changes only
// the legends after the first.
TEST_F(MapRanges, QuartilesFullAndUpper) {
    QList<float> values;
    for (int v = 1; v <= 100; ++v) values << float(v);
    set(1, 100, 4);
    EXPECT_EQ(RangesMapsPercentiles(grid, values), RangeRefusal::None);
    EXPECT_EQ(rowsOf(grid), QStringList({"1|25|1 to 25", "25|50|25 to 50", "50|75|50 to 75", "75|100|75 to 100"}));
    set(1, 100, 4, "2 UPPER");
    RangesMapsPercentiles(grid, values);
    EXPECT_EQ(rowsOf(grid), QStringList({"1|25|1 to 25", "25|50|< 50", "50|75|< 75", "75|100|< 100"}));
}

TEST_F(MapRanges, PercentilesWithARaisedMinimumStayInsideTheRange) {
    // The list also holds 1 to 50 and two large negative values below the raised minimum of 51.
    // The test requires every From to be at least 51 regardless.
    QList<float> values;
    for (int v = 1; v <= 100; ++v) values << float(v);
    values << -9999.0f << -10000.0f;
    set(51, 100, 5);
    RangesMapsPercentiles(grid, values);
    for (int row = 1; row < grid.rows(); ++row)
        EXPECT_GE(grid.text(row, kColumnFrom).toFloat(), 51.0f) << rowsOf(grid).join(u';').toStdString();
}

TEST_F(MapRanges, PercentilesRefuseFewerThanHalfAValuePerClass) {
    set(1, 4, 20);
    grid.GridSetRow(1, "1", "2", "3", "4", "5", "kept");
    EXPECT_EQ(RangesMapsPercentiles(grid, {1, 2, 3, 4}), RangeRefusal::TooFewValues);
    EXPECT_EQ(rowsOf(grid), QStringList({"1|2|kept"}));
}

// From 1 to 100000 in 5 classes, each bound is ten times the one before. A minimum of 0 is
// accepted: 3 classes from 0 to 1000 give 0, 10, 100 and 1000.
TEST_F(MapRanges, Logarithmic) {
    set(1, 100000, 5);
    EXPECT_EQ(RangesMapsLogLinear(grid), RangeRefusal::None);
    QStringList bounds;
    for (int row = 1; row < grid.rows(); ++row) bounds << grid.text(row, kColumnFrom);
    bounds << grid.text(grid.rows() - 1, kColumnTo);
    EXPECT_EQ(bounds, QStringList({"1", "10", "100", "1000", "10000", "100000"}));
    set(0, 1000, 3);
    RangesMapsLogLinear(grid);
    EXPECT_EQ(rowsOf(grid), QStringList({"0|10|0 to 10", "10|100|10 to 100", "100|1000|100 to 1000"}));
}

TEST_F(MapRanges, LogarithmicRefusesANegativeMinimumOrAMaximumNotAbove0) {
    // A negative minimum is refused even under a positive maximum, and so is a maximum of 0 or
    // below. Each returns LogarithmRange and keeps the row.
    for (auto [min, max] : {std::pair{-1.0f, 10.0f}, std::pair{-5.0f, 0.0f}, std::pair{-10.0f, -1.0f}}) {
        ColourGrid g;
        g.GridSetRow(1, "1", "2", "3", "4", "5", "kept");
        set(min, max, 5);
        EXPECT_EQ(RangesMapsLogLinear(g), RangeRefusal::LogarithmRange) << min << ' ' << max;
        EXPECT_EQ(rowsOf(g), QStringList({"1|2|kept"}));
    }
}

// The values 3, 1, 3, 2 give the distinct values in order, 1, 2 and 3. The class rows after these
// repeat the largest, 3. Only From, To and Legend are written, so row 4's red stays 1.
TEST_F(MapRanges, UniqueValuesFillTheRestWithTheLargest) {
    grid.setRows(7);
    for (int row = 1; row < 7; ++row) grid.GridSetRow(row, "", "", "1", "2", "3", "");
    RangesMapsValues(grid, {3, 1, 3, 2});
    EXPECT_EQ(rowsOf(grid), QStringList({"1|1|1", "2|2|2", "3|3|3", "3|3|3", "3|3|3", "3|3|3"}));
    EXPECT_EQ(grid.text(4, kColumnRed), "1");  // colours untouched
}

// The step of 25 is added up in single precision. Each sum is exact, so the bounds show as whole
// numbers.
TEST_F(MapRanges, EqualIntervalsAccumulateInSinglePrecision) {
    set(0, 100, 4);
    RangesMapsIntervals(grid);
    EXPECT_EQ(rowsOf(grid), QStringList({"0|25|0 to 25", "25|50|25 to 50", "50|75|50 to 75", "75|100|75 to 100"}));
    set(0, 100, 4, "2 UPPER");
    RangesMapsIntervals(grid);
    EXPECT_EQ(rowsOf(grid), QStringList({"0|25|0 to 25", "25|50|< 50", "50|75|< 75", "75|100|< 100"}));
}

// Steps of 0.3 from 0 to 1 give four classes, the last cut at the maximum 1.0, with every bound
// shown to one decimal. The grid grows from one row to five, and the added rows get a blue of 0.
// Value mode gives one row per step, with From equal to To.
TEST(ClassRanges, UserMethods) {
    ColourGrid grid;
    grid.setRows(1);
    RangesUserIntervals(grid, 0, 1, 0.3f);
    EXPECT_EQ(rowsOf(grid),
              QStringList({"0.0|0.3|0.0 to 0.3", "0.3|0.6|0.3 to 0.6", "0.6|0.9|0.6 to 0.9", "0.9|1.0|0.9 to 1.0"}));
    EXPECT_EQ(grid.text(4, kColumnBlue), "0");
    ColourGrid values;
    RangesUserValues(values, 0, 1, 0.5f);
    EXPECT_EQ(rowsOf(values), QStringList({"0.0|0.0|0.0", "0.5|0.5|0.5", "1.0|1.0|1.0"}));
    // An interval of 0 or less stops after 256 rows.
    for (float interval : {0.0f, -1.0f}) {
        // A step of 0 or less would never reach the maximum, so both methods stop at 256 class
        // rows, 257 counting row 0.
        ColourGrid a, b;
        RangesUserIntervals(a, 0, 1, interval);
        RangesUserValues(b, 0, 1, interval);
        EXPECT_EQ(a.rows(), 257);
        EXPECT_EQ(b.rows(), 257);
    }
}

TEST(ClassRanges, ClearKeepsColours) {
    // Clear sets From and To to 0 and empties the legend, but Red, Green, Blue and the swatch
    // colour stay.
    ColourGrid grid;
    grid.GridSetRow(1, "1", "2", "30", "40", "50", "legend");
    ClearRanges(grid);
    EXPECT_EQ(rowsOf(grid), QStringList({"0|0|"}));
    EXPECT_EQ(grid.text(1, kColumnGreen), "40");
    EXPECT_EQ(grid.swatch(1).green, 40);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
