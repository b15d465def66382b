/*
 * Runs the "P I W" (window) and "P I C" (compress) commands through the raster fixture's run(),
 * each on an image built by grid_image, then checks the output's header fields and pixels against
 * at(), which gives each input pixel a value from its position. A window is given as x1, y1, x2,
 * y2: both corners are inside the image and inclusive, with columns taken from X and rows from Y.
 * Compressing by factor f keeps side / f pixels per side, each taken from its f-by-f block.
 * Refusals are checked through error(), routine() and the bytes left at the output path.
 */
#include <gtest/gtest.h>

#include "common/engine_error.h"
#include "common/real6.h"
#include "grid_image.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// Each test writes its input image with grid_image before it runs a command, because the command
// reads the image from path(name).
class WindowCompress : public RasterCommandTest {
protected:
    // An image whose pixel (r, c) holds (r * 16 + c) mod 256, with X_CENTER
    // and Y_CENTER in the middle and DX = DY = 1; square unless a width is
    // given.
    std::string grid_image(const std::string &name, int size, int width = 0) {
        // A width of 0 means "as wide as size", so an image of width 0 cannot be asked for.
        if (width == 0) width = size;
        std::vector<uint8_t> pixels;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < width; ++c) pixels.push_back(at(r, c));
        // Rows are pushed in order, so pixel (r, c) sits at index r * width + c. The centres use
        // integer division: an image 9 wide gets X_CENTER 4.
        write_grid_image(path(name), grid_header(0, size, width, 3, 0, 0, width / 2, size / 2, 1, 1), pixels);
        return path(name);
    }
    // Values wrap at 256: at(20, 10) = 330 mod 256 = 74. In any column, rows 16 apart hold equal
    // values.
    static uint8_t at(int r, int c) { return static_cast<uint8_t>((r * 16 + c) % 256); }
};

}  // namespace

TEST_F(WindowCompress, WindowCutsTheRectangle) {
    const std::string in = grid_image("in.img", 100);
    // The corners 10, 20, 19, 29 are inclusive, which gives 10 columns (x 10..19) and 10 rows (y
    // 20..29).
    ASSERT_TRUE(run("P I W", in + ", " + path("w.img") + ", 10, 20, 19, 29")) << error();
    const OrbHeader h = header_of(path("w.img"));
    EXPECT_EQ(h.WIDTH, 10);
    EXPECT_EQ(h.HEIGHT, 10);
    // Each centre moves back by the window's first corner: 50 - 10 = 40 and 50 - 20 = 30.
    EXPECT_EQ(h.X_CENTER, 40);
    EXPECT_EQ(h.Y_CENTER, 30);
    EXPECT_EQ(h.PROJECTION, 3);
    // The title is padded with blanks to 80 characters: 21 + 59.
    EXPECT_EQ(hdr_title(h), "Process Images Window" + std::string(59, ' '));
    const std::vector<uint8_t> px = pixels_of(path("w.img"));
    ASSERT_EQ(px.size(), 100u);
    EXPECT_EQ(px[0], at(20, 10));
    EXPECT_EQ(px[99], at(29, 19));
    // Index 13 is row 1, column 3 of the window, which is input pixel (21, 13).
    EXPECT_EQ(px[13], at(21, 13));
}

TEST_F(WindowCompress, WindowOutsideTheImageOrReversedIsAnError) {
    const std::string in = grid_image("in.img", 10);
    // In order: x2 one past the last column, y2 one past the last row, a negative x1, a negative
    // y1, then x1 > x2 and y1 > y2.
    const char *bad[] = {"0, 0, 10, 9", "0, 0, 9, 10", "-1, 0, 3, 3", "0, -1, 3, 3", "5, 0, 4, 3", "0, 5, 3, 4"};
    for (const char *corners : bad) {
        EXPECT_FALSE(run("PROCESS IMAGES WINDOW", in + ", " + path("w.img") + ", " + corners)) << corners;
        EXPECT_EQ(routine(), "pix_proc.process_window");
        // A refused window leaves no bytes at the output path.
        EXPECT_EQ(read_bytes(path("w.img")), "") << corners;
    }
    // A window of only the last pixel, (9, 9), still succeeds.
    EXPECT_TRUE(run("P I W", in + ", " + path("w.img") + ", 9, 9, 9, 9"));
    EXPECT_EQ(pixels_of(path("w.img")), std::vector<uint8_t>{at(9, 9)});
}

TEST_F(WindowCompress, CompressSamplesBlockCentres) {
    // The output side is size / factor, so 10 / 3 = 3. Output index o reads input o * factor +
    // factor / 2, so with factor 3, o = 2 reads input 7.
    struct Case {
        int size, factor, out_size;
        std::vector<std::pair<int, int>> samples;  // output (r, c) -> input (r, c) = sample
    } const cases[] = {
        {10, 3, 3, {{0, 1}, {2, 7}}}, {5, 2, 2, {{0, 1}, {1, 3}}}, {4, 1, 4, {{0, 0}, {3, 3}}},  // factor 1 copies
    };
    for (const Case &c : cases) {
        const std::string in = grid_image("in.img", c.size);
        ASSERT_TRUE(run("P I C", in + ", " + path("c.img") + ", " + std::to_string(c.factor))) << error();
        const OrbHeader h = header_of(path("c.img"));
        EXPECT_EQ(h.WIDTH, c.out_size);
        EXPECT_EQ(h.HEIGHT, c.out_size);
        EXPECT_EQ(h.DX, c.factor);
        // X_CENTER is the input's centre divided by the factor and rounded with round_real6. For
        // example, 5 / 3 for size 10 and factor 3.
        EXPECT_EQ(h.X_CENTER, round_real6(static_cast<double>(c.size / 2) / c.factor));
        EXPECT_EQ(hdr_title(h), "Process Images Compress" + std::string(57, ' '));
        const std::vector<uint8_t> px = pixels_of(path("c.img"));
        ASSERT_EQ(px.size(), static_cast<std::size_t>(c.out_size * c.out_size));
        // Each sample (o, i) is checked on the diagonal only: output pixel (o, o) against input
        // pixel (i, i).
        for (const auto &[o, i] : c.samples) EXPECT_EQ(px[o * c.out_size + o], at(i, i)) << c.factor;
    }
}

TEST_F(WindowCompress, CompressFactorZeroAndOutOfRange) {
    const std::string in = grid_image("in.img", 4);
    EXPECT_FALSE(run("P I C", in + ", " + path("c.img") + ", 0"));
    EXPECT_EQ(routine(), "pix_proc.process_compress");
    // Factor 0 fails before any output is written.
    EXPECT_EQ(read_bytes(path("c.img")), "");
    // A factor larger than a side of the image would leave no pixel: refused,
    // and an existing output stays as it was.
    write_bytes(path("c.img"), "old");
    // The allowed factors run from 1 to the smaller side: a 3 x 3 image allows 1 to 3, and one 2
    // high by 10 wide allows 1 to 2.
    const struct {
        int height, width, factor;
        std::string error;
    } cases[] = {
        {3,
         3,
         4,
         "Compression factor 4: image " + path("in.img") +
             " is 3 pixels wide and 3 high, so the compressed image would be 0 pixels wide and 0 high; "
             "give a factor of 1 to 3"},
        {2,
         10,
         3,
         "Compression factor 3: image " + path("in.img") +
             " is 10 pixels wide and 2 high, so the compressed image would be 3 pixels wide and 0 high; "
             "give a factor of 1 to 2"},
    };
    for (const auto &c : cases) {
        // The case's image goes to the same path that `in` names, so `in` refers to the new image.
        grid_image("in.img", c.height, c.width);
        EXPECT_FALSE(run("P I C", in + ", " + path("c.img") + ", " + std::to_string(c.factor)));
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(routine(), "pix_proc.process_compress");
        EXPECT_EQ(read_bytes(path("c.img")), "old");
    }
    // These two factors fail by throwing RangeError, not by returning false like the cases above.
    EXPECT_THROW(run("P I C", in + ", " + path("c.img") + ", 256"), RangeError);
    EXPECT_THROW(run("P I C", in + ", " + path("c.img") + ", -1"), RangeError);
}

// Every output pixel of a compression is the input pixel at the centre of
// its block (rows and columns counted apart), on images that are not square.
TEST_F(WindowCompress, CompressSamplesEveryBlockOfAnOblongImage) {
    // Rows and columns are divided separately: 7 high by 10 wide with factor 3 gives 2 rows and 3
    // columns.
    const struct {
        int height, width, factor, out_height, out_width;
    } cases[] = {{7, 10, 3, 2, 3}, {10, 7, 3, 3, 2}, {5, 12, 2, 2, 6}, {3, 3, 3, 1, 1}};
    for (const auto &c : cases) {
        const std::string in = grid_image("in.img", c.height, c.width);
        ASSERT_TRUE(run("P I C", in + ", " + path("c.img") + ", " + std::to_string(c.factor))) << error();
        const OrbHeader h = header_of(path("c.img"));
        EXPECT_EQ(h.WIDTH, c.out_width) << c.height << " x " << c.width;
        EXPECT_EQ(h.HEIGHT, c.out_height) << c.height << " x " << c.width;
        EXPECT_EQ(h.X_CENTER, round_real6(static_cast<double>(c.width / 2) / c.factor));
        EXPECT_EQ(h.Y_CENTER, round_real6(static_cast<double>(c.height / 2) / c.factor));
        const std::vector<uint8_t> px = pixels_of(path("c.img"));
        ASSERT_EQ(px.size(), static_cast<std::size_t>(c.out_width * c.out_height));
        // Output (r, col) reads input (half + r * factor, half + col * factor). With factor 3, (1,
        // 2) reads (4, 7).
        const int half = c.factor / 2;
        for (int r = 0; r < c.out_height; ++r)
            for (int col = 0; col < c.out_width; ++col)
                EXPECT_EQ(px[r * c.out_width + col], at(half + r * c.factor, half + col * c.factor))
                    << c.height << " x " << c.width << " at " << r << ", " << col;
    }
}

// A window that is not square takes its columns from X and its rows from Y.
TEST_F(WindowCompress, OblongWindowOfAnOblongImage) {
    const std::string in = grid_image("in.img", 12, 9);
    // x 2..7 and y 5..6 give 6 columns and 2 rows.
    ASSERT_TRUE(run("P I W", in + ", " + path("w.img") + ", 2, 5, 7, 6")) << error();
    const OrbHeader h = header_of(path("w.img"));
    EXPECT_EQ(h.WIDTH, 6);
    EXPECT_EQ(h.HEIGHT, 2);
    // The image is 12 high and 9 wide, so the centres 4 and 6 move back by the corner (2, 5).
    EXPECT_EQ(h.X_CENTER, 4 - 2);
    EXPECT_EQ(h.Y_CENTER, 6 - 5);
    const std::vector<uint8_t> px = pixels_of(path("w.img"));
    ASSERT_EQ(px.size(), 12u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(px[r * 6 + c], at(5 + r, 2 + c)) << r << ", " << c;
    // The last column and row of the image are inside; one more is not.
    EXPECT_TRUE(run("P I W", in + ", " + path("w.img") + ", 8, 11, 8, 11")) << error();
    EXPECT_EQ(pixels_of(path("w.img")), std::vector<uint8_t>{at(11, 8)});
    // x = 9 and y = 12 are each one past the edge of a 9-wide, 12-high image.
    EXPECT_FALSE(run("P I W", in + ", " + path("w.img") + ", 9, 0, 9, 0"));
    EXPECT_FALSE(run("P I W", in + ", " + path("w.img") + ", 0, 12, 0, 12"));
}

}  // namespace VELDRA_TEST_FILE
