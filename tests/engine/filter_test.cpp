/*
 * Checks filter_row's 3×3 and wider windows, and the "P I F" image command built on it. filter_row
 * takes one pointer per window row, the row width, the window size, a filter type and a valid
 * range lo..hi, and writes one output row. Column-level cases go through centre_of, which wraps a
 * nine-value window; whole-image cases write a file, run the command and read back its header and
 * pixels.
 */
#include "raster/filter.h"

#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class Filter : public RasterCommandTest {};

// The filtered centre of one 3 x 3 window.
uint8_t centre_of(const std::vector<uint8_t> &nine, uint8_t type, uint8_t lo = 0, uint8_t hi = 255) {
    // Three rows of three make one window. Only column 1 has a full window, so columns 0 and 2 are
    // expected to be the zero border.
    const uint8_t *rows[3] = {nine.data(), nine.data() + 3, nine.data() + 6};
    uint8_t out[3];
    filter_row(rows, 3, 3, type, lo, hi, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    return out[1];
}

}  // namespace

TEST_F(Filter, TypesOnTheThreeByThreeExample) {
    const std::vector<uint8_t> window = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Mean and median of 10..90 are both 450 / 9 = 50, which is also the centre value. So types 0
    // and 7 cannot be told apart from the mean or the median here; only max (90) and min (10)
    // differ.
    const struct { uint8_t type, expected; } cases[] = {{1, 90}, {2, 10}, {4, 50}, {3, 50}, {0, 50}, {7, 50}};
    for (const auto &c : cases) EXPECT_EQ(centre_of(window, c.type), c.expected) << int(c.type);
}

TEST_F(Filter, OnlyValidValuesCount) {
    // Valid range 2..3 (or 3..4): the other values take no part.
    const std::vector<uint8_t> two_three = {2, 200, 200, 200, 3, 200, 200, 200, 200};
    EXPECT_EQ(centre_of(two_three, 3, 2, 3), 2);  // 2.5 rounds to even
    EXPECT_EQ(centre_of(two_three, 4, 2, 3), 2);  // the lower middle one
    EXPECT_EQ(centre_of(two_three, 2, 2, 3), 2);
    EXPECT_EQ(centre_of(two_three, 1, 2, 3), 3);
    const std::vector<uint8_t> three_four = {3, 200, 200, 200, 4, 200, 200, 200, 200};
    EXPECT_EQ(centre_of(three_four, 3, 3, 4), 4);  // 3.5 rounds to even
    // A centre above the range is copied; a lone valid centre stays.
    const std::vector<uint8_t> high_centre = {1, 2, 3, 4, 250, 6, 7, 8, 9};
    // 250 lies outside 0..200, so each of the four types returns the centre unchanged instead of
    // filtering it.
    for (uint8_t type : {1, 2, 3, 4}) EXPECT_EQ(centre_of(high_centre, type, 0, 200), 250);
    const std::vector<uint8_t> lonely = {250, 250, 250, 250, 17, 250, 250, 250, 250};
    for (uint8_t type : {1, 2, 3, 4}) EXPECT_EQ(centre_of(lonely, type, 0, 200), 17);
}

TEST_F(Filter, MedianMatchesSortingOnARow) {
    const int width = 40;
    for (int w : {3, 5, 7}) {
        for (auto [lo, hi] : {std::pair<uint8_t, uint8_t>{20, 230}, {0, 255}}) {
            std::vector<std::vector<uint8_t>> rows(w, std::vector<uint8_t>(width));
            for (int r = 0; r < w; ++r)
                for (int c = 0; c < width; ++c) rows[r][c] = static_cast<uint8_t>((r * 37 + c * 53 + r * c) % 256);
            std::vector<const uint8_t *> ptrs;
            for (int r = 0; r < w; ++r) ptrs.push_back(rows[r].data());
            std::vector<uint8_t> out(width);
            filter_row(ptrs.data(), width, w, kFilterMedian, lo, hi, out.data());
            // A window of w columns leaves h = w / 2 unfiltered columns at each edge, e.g. 3 for w
            // = 7.
            const int h = w / 2;
            for (int x = 0; x < width; ++x) {
                if (x < h || x >= width - h) {
                    EXPECT_EQ(out[x], 0);
                    continue;
                }
                const uint8_t centre = rows[h][x];
                if (centre < lo || centre > hi) {
                    EXPECT_EQ(out[x], centre);
                    continue;
                }
                std::vector<uint8_t> values;
                for (int r = 0; r < w; ++r)
                    for (int c = x - h; c <= x + h; ++c)
                        if (rows[r][c] >= lo && rows[r][c] <= hi) values.push_back(rows[r][c]);
                std::sort(values.begin(), values.end());
                // The expected value is the lower middle of the sorted valid values. For 4 values,
                // (4 + 1) / 2 - 1 = 1; for 9 values it is index 4. The list is never empty,
                // because the centre itself is valid.
                EXPECT_EQ(out[x], values[(values.size() + 1) / 2 - 1]) << "w " << w << " x " << x;
            }
        }
    }
}

// A window wider than the row, or of no rows, leaves the row all zeros
// and reads nothing of the window (there is none to read).
TEST_F(Filter, RowWithoutAWholeWindowIsZeros) {
    const std::vector<uint8_t> row = {9, 9, 9};
    const uint8_t *rows[5] = {row.data(), row.data(), row.data(), row.data(), row.data()};
    for (uint8_t type : {uint8_t{kFilterMaximum}, uint8_t{kFilterMinimum}, uint8_t{kFilterMedian}, uint8_t{0}}) {
        for (std::size_t w : {std::size_t{0}, std::size_t{5}}) {
            // Filling the row with 7 first shows the zeros are written, not left over.
            std::vector<uint8_t> out(row.size(), 7);
            // With w = 0 there are no rows, so null is passed. With w = 5 the window is wider than
            // the 3-pixel row.
            filter_row(w == 0 ? nullptr : rows, row.size(), w, type, 0, 255, out.data());
            EXPECT_EQ(out, std::vector<uint8_t>(row.size(), 0)) << "type " << int(type) << " w " << w;
        }
    }
}

TEST_F(Filter, ImageGetsZeroBordersAndTheSameHeader) {
    const int width = 100, height = 80;
    std::vector<uint8_t> px(width * height);
    for (int i = 0; i < width * height; ++i) px[i] = static_cast<uint8_t>(1 + i % 7);
    write_image("in.img", 0, height, width, px);
    // Width 5 leaves a border of 5 / 2 = 2 on every side.
    ASSERT_TRUE(run("P I F", path("in.img") + ", " + path("out.img") + ", 5, 1")) << error();
    EXPECT_EQ(header_bytes(path("out.img")), header_bytes(path("in.img")));
    const std::vector<uint8_t> out = pixels_of(path("out.img"));
    ASSERT_EQ(out.size(), px.size());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Interior pixels are only expected to be nonzero, since every input is 1 to 7.
            const bool border = r < 2 || r >= height - 2 || c < 2 || c >= width - 2;
            if (border)
                EXPECT_EQ(out[r * width + c], 0) << r << "," << c;
            else
                EXPECT_GE(out[r * width + c], 1);
        }
    // Width 1 copies the image.
    ASSERT_TRUE(run("P I F", path("in.img") + ", " + path("out.img") + ", 1, 4")) << error();
    // A one-pixel window has no border and gives back each pixel unchanged.
    EXPECT_EQ(pixels_of(path("out.img")), px);
}

TEST_F(Filter, ThresholdsLimitTheValues) {
    write_image("in.img", 0, 3, 3, {5, 100, 100, 100, 100, 100, 100, 100, 250});
    // The thresholds set here take 5 and 250 out of the valid range for the filter run below.
    ASSERT_TRUE(run("P T", "10, 200, 50"));
    ASSERT_TRUE(run("P I F", path("in.img") + ", " + path("out.img") + ", 3, 2")) << error();
    // The remaining valid values are all 100, so the centre stays 100 instead of moving toward 5
    // or 250.
    EXPECT_EQ(pixels_of(path("out.img"))[4], 100);  // 5 and 250 take no part
}

TEST_F(Filter, WidthsTheKernelCannotUseAreErrors) {
    write_image("in.img", 0, 20, 20, std::vector<uint8_t>(400, 1));
    // Even widths, 0 and widths of 17 or more are refused. No output file is left behind, so
    // read_bytes finds nothing.
    for (const char *width : {"0", "2", "4", "17", "21", "300"}) {
        EXPECT_FALSE(run("P I F", path("in.img") + ", " + path("out.img") + ", " + width + ", 3")) << width;
        EXPECT_EQ(read_bytes(path("out.img")), "") << width;
    }
    write_image("small.img", 0, 3, 20, std::vector<uint8_t>(60, 1));
    // A 5-row window does not fit an image 3 rows high.
    EXPECT_FALSE(run("P I F", path("small.img") + ", " + path("out.img") + ", 5, 3"));
    EXPECT_EQ(routine(), "filters.filter_image");
    // Width 15 is accepted on the 20×20 image.
    EXPECT_TRUE(run("P I F", path("in.img") + ", " + path("out.img") + ", 15, 4")) << error();
}

}  // namespace VELDRA_TEST_FILE
