// The Colors menu's ramps over the selected grid rows.
#include "colour/colour_ramps.h"

#include <gtest/gtest.h>

#include <vector>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

using Colours = std::vector<SchemeColour>;

// A grid of `rows` class rows with rows first..last selected.
ColourGrid gridWith(int rows, int first, int last) {
    // A grid of rows + 1 rows leaves row 0 out of the loop, so the class rows are 1..rows and
    // match the row numbers passed to select, text and swatch.
    ColourGrid grid;
    grid.setRows(rows + 1);
    // Each class row is set by setZeroRow before the selection is made, and the tests expect rows
    // outside the selection to read {0, 0, 0} afterwards.
    for (int row = 1; row <= rows; ++row) grid.setZeroRow(row);
    // The selection covers rows first..last in column 1; only its row span matters to these tests.
    grid.select(first, 1, last, 1);
    return grid;
}

// Reads the Red, Green and Blue cell texts of rows first..last inclusive; a text that is not a
// number reads as 0 through QString::toInt.
Colours cellsOf(const ColourGrid &grid, int first, int last) {
    Colours colours;
    for (int row = first; row <= last; ++row)
        colours.push_back({grid.text(row, kColumnRed).toInt(),
                           grid.text(row, kColumnGreen).toInt(),
                           grid.text(row, kColumnBlue).toInt()});
    return colours;
}

// Each case's n is the index of the last ramp step, so a ramp has n + 1 colours: 4 gives five
// rows, 8 gives nine and 1 gives two. The BlackToWhite greys at n 4 are 255·i/4 with the fraction
// dropped: 63.75 gives 63, 127.5 gives 127 and 191.25 gives 191.
TEST(ColourRamps, FiveNineAndTwoRows) {
    const struct {
        ColourScheme scheme;
        int n;
        Colours expected;
    } cases[] = {
        {ColourScheme::BlackToWhite, 4, {{0, 0, 0}, {63, 63, 63}, {127, 127, 127}, {191, 191, 191}, {255, 255, 255}}},
        {ColourScheme::WhiteToBlack, 4, {{255, 255, 255}, {191, 191, 191}, {127, 127, 127}, {63, 63, 63}, {0, 0, 0}}},
        {ColourScheme::RedToGreen, 4, {{127, 0, 0}, {191, 128, 0}, {255, 255, 0}, {127, 191, 0}, {0, 127, 0}}},
        {ColourScheme::RedToBlue, 4, {{150, 0, 0}, {202, 100, 127}, {255, 200, 255}, {127, 100, 202}, {0, 0, 150}}},
        {ColourScheme::RedAndBlue, 4, {{150, 0, 0}, {202, 100, 127}, {127, 200, 255}, {0, 100, 202}, {0, 0, 150}}},
        {ColourScheme::BrightRedAndBlue, 4, {{255, 0, 0}, {191, 0, 63}, {127, 0, 127}, {63, 0, 191}, {0, 0, 255}}},
        {ColourScheme::BlueToGreenToRed, 4, {{0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}, {255, 0, 0}}},
        {ColourScheme::MixedPalette, 4, {{0, 0, 128}, {0, 192, 0}, {255, 0, 0}, {128, 0, 128}, {192, 192, 0}}},
        {ColourScheme::BlueToGreenToRed,
         8,
         {{0, 0, 255},
          {0, 127, 255},
          {0, 255, 127},
          {0, 255, 0},
          {127, 255, 0},
          {255, 255, 0},
          {255, 127, 0},
          {255, 0, 0},
          {255, 0, 0}}},
        {ColourScheme::BlackToWhite, 1, {{0, 0, 0}, {255, 255, 255}}},
        {ColourScheme::RedToGreen, 1, {{127, 0, 0}, {255, 255, 0}}},
        {ColourScheme::BrightRedAndBlue, 1, {{255, 0, 0}, {0, 0, 255}}},
        {ColourScheme::BlueToGreenToRed, 1, {{0, 0, 255}, {0, 0, 0}}},
        {ColourScheme::MixedPalette, 1, {{0, 0, 128}, {0, 192, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << int(c.scheme) << ", n " << c.n);
        EXPECT_EQ(RampColours(c.scheme, c.n), c.expected);
        // The same through the grid, starting at row 1 and further down.
        for (int first : {1, 4}) {
            // The grid keeps two rows past the selection, so row first + n + 1 can be checked as
            // untouched; with first 4, rows 1 to 3 above the selection exist too.
            ColourGrid grid = gridWith(first + c.n + 2, first, first + c.n);
            EXPECT_EQ(ColourSelectedRows(grid, c.scheme), RampResult::Coloured);
            EXPECT_EQ(cellsOf(grid, first, first + c.n), c.expected);
            // Besides the cell texts, the last selected row's swatch must be marked painted and
            // hold the ramp's final colour.
            const Swatch &last = grid.swatch(first + c.n);
            EXPECT_TRUE(last.painted);
            EXPECT_EQ((SchemeColour{last.red, last.green, last.blue}), c.expected.back());
            // Rows outside the selection stay black.
            EXPECT_EQ(cellsOf(grid, first + c.n + 1, first + c.n + 1), (Colours{{0, 0, 0}}));
        }
    }
}

TEST(ColourRamps, RedToBlueOverTwoRowsDividesByZeroBeforeAnyRow) {
    for (ColourScheme scheme : {ColourScheme::RedToBlue, ColourScheme::RedAndBlue}) {
        // Three rows with rows 1 and 2 selected, which is n 1 for these two schemes; row 1 is
        // given 9s so that any write to it would show.
        ColourGrid grid = gridWith(3, 1, 2);
        grid.GridSetRow(1, "0", "1", "9", "9", "9", "");
        EXPECT_THROW(ColourSelectedRows(grid, scheme), EditorError);
        // Row 1 still reads 9 and row 2 still reads 0, so the EditorError comes before either row
        // is written.
        EXPECT_EQ(grid.text(1, kColumnRed), "9");
        EXPECT_EQ(grid.text(2, kColumnRed), "0");
    }
}

TEST(ColourRamps, MixedPaletteRepeatsEveryTwentyOneRows) {
    // 43 selected rows: two full cycles of 21 plus one row.
    ColourGrid grid = gridWith(43, 1, 43);
    ColourSelectedRows(grid, ColourScheme::MixedPalette);
    // Row 8 takes palette entry 7, which is (0, 0, 192).
    EXPECT_EQ(cellsOf(grid, 8, 8), (Colours{{0, 0, 192}}));
    for (int row = 1; row <= 21; ++row) {
        EXPECT_EQ(cellsOf(grid, row + 21, row + 21), cellsOf(grid, row, row)) << row;
        // The palette index is zero-based: row r takes MixedPaletteColour(r - 1), and row r + 21
        // repeats it, checked here for rows 22 to 42.
        EXPECT_EQ(cellsOf(grid, row, row)[0], MixedPaletteColour(row - 1)) << row;
    }
}

TEST(ColourRamps, OneSelectedRowChangesNothing) {
    // Schemes are numbered 1 to kColourSchemeCount, so every value in that range is cast to
    // ColourScheme.
    for (int scheme = 1; scheme <= kColourSchemeCount; ++scheme) {
        ColourGrid grid = gridWith(3, 2, 2);
        // A one-row selection returns TooFewRows and leaves all three rows black.
        EXPECT_EQ(ColourSelectedRows(grid, static_cast<ColourScheme>(scheme)), RampResult::TooFewRows);
        EXPECT_EQ(cellsOf(grid, 1, 3), (Colours{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    }
}

TEST(ColourRamps, ClearBlackensEveryClassRowWhateverTheSelection) {
    ColourGrid grid = gridWith(4, 2, 2);
    // Every row gets colours 10, 20, 30 and the legend keep, while only row 2 is selected.
    for (int row = 1; row <= 4; ++row) grid.GridSetRow(row, "1", "2", "10", "20", "30", "keep");
    ClearColours(grid);
    EXPECT_EQ(cellsOf(grid, 1, 4), (Colours{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    for (int row = 1; row <= 4; ++row) {
        // Clearing zeroes the colour cells and the swatch's red, but the legend text stays.
        EXPECT_EQ(grid.text(row, kColumnLegend), "keep");
        EXPECT_EQ(grid.swatch(row).red, 0);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
