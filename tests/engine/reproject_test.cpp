/*
 * Tests pix_project, which fills an output image on a reference image's grid with the nearest
 * pixels of an input image. Each test writes its images into the fixture's temporary folder, and
 * the Reproject fixture's run opens the input, reference and output files and calls the worker
 * with a row budget. The worker reports through dll_status and dll_error_message, which the tests
 * then read. The tests cover the output's header and calibration, rounding of row positions
 * (halves to even), the MISSING value for pixels outside the input or without a projection,
 * results that do not change with the row budget, 16-bit pixels, empty grids, stop requests, short
 * inputs and the interpreter command.
 */
#include "raster/reproject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "grid_image.h"
#include "image/projections.h"
#include "orb_fixture.h"
#include "toplevel/interpreter.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::OrbHeader;

// Each test gets its own temporary folder; `path` names files inside it.
class Reproject : public TempDirTest {
protected:
    // Runs the worker on three files; returns the output's header as read
    // back and its pixel bytes.
    void run(const std::string &input, const std::string &reference, int64_t budget = engine::kReprojectRowBudget) {
        engine::BinaryFile in, ref, out;
        ASSERT_TRUE(engine::OpenFile(in, input, engine::kRead));
        ASSERT_TRUE(engine::OpenFile(ref, reference, engine::kRead));
        ASSERT_TRUE(engine::OpenFile(out, path("out.img"), engine::kCreate));
        // The worker returns nothing that is checked here; success or failure is read back through
        // dll_status.
        engine::pix_project(in, ref, out, budget);
    }
};

TEST_F(Reproject, OntoItsOwnGridCopiesThePixels) {
    OrbHeader h = grid_header(0, 7, 9, 6, 45, 10, 4, 3, 1000, 1000);
    auto pixels = counting_pixels(63, 5);
    write_grid_image(path("in.img"), h, pixels);
    // Input and reference are the same file, so the grids match and each output pixel maps onto
    // the input pixel at the same place.
    run(path("in.img"), path("in.img"));
    EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
    EXPECT_EQ(pixels_of(path("out.img")), pixels);
    OrbHeader o = header_of(path("out.img"));
    // The title field is 80 characters: "Process Reproject" (17) padded with 63 spaces.
    EXPECT_EQ(engine::hdr_title(o), "Process Reproject" + std::string(63, ' '));
    EXPECT_EQ(o.HEIGHT, 7);
    EXPECT_EQ(o.WIDTH, 9);
    EXPECT_EQ(o.PROJECTION, 6);
}

// The output carries the reference's grid and the input's type and
// calibration, which survive reading the output back.
TEST_F(Reproject, OutputHasReferenceGridAndInputCalibration) {
    struct Case {
        int input_type, reference_type;
    };
    // Only the type-200 input gets explicit calibration; the other cases check that the header's
    // own values carry over unchanged.
    for (Case c : {Case{200, 1}, Case{10, 0}, Case{0, 200}}) {
        OrbHeader in = grid_header(c.input_type, 4, 5, 3, 0, 0, 0, 0, 1, 1);
        if (c.input_type == 200) {
            in.LOWER = 3;
            in.UPPER = 250;
            in.MISSING = 7;
            in.M = 0.5;
            in.B = -3;
            in.DECIMALS = 2;
        }
        OrbHeader ref = grid_header(c.reference_type, 6, 8, 6, 1, 2, 4, 3, 50000, 50000);
        // Distinct reference values, so any leak of the reference's calibration into the output
        // would show.
        ref.LOWER = 9;
        ref.MISSING = 99;
        write_grid_image(path("in.img"), in, counting_pixels(20));
        write_grid_image(path("ref.img"), ref, counting_pixels(48));
        run(path("in.img"), path("ref.img"));
        OrbHeader o = header_of(path("out.img"));
        SCOPED_TRACE(c.input_type);
        EXPECT_EQ(o.IMAGE_TYPE, c.input_type);
        EXPECT_EQ(o.HEIGHT, 6);
        EXPECT_EQ(o.WIDTH, 8);
        EXPECT_EQ(o.PROJECTION, 6);
        EXPECT_EQ(o.LAT_CENTER, 1);
        EXPECT_EQ(o.DX, 50000);
        EXPECT_EQ(o.LOWER, in.LOWER);
        EXPECT_EQ(o.UPPER, in.UPPER);
        EXPECT_EQ(o.MISSING, in.MISSING);
        EXPECT_EQ(o.M, in.M);
        EXPECT_EQ(o.B, in.B);
        EXPECT_EQ(o.DECIMALS, in.DECIMALS);
    }
}

// Row positions are rounded halves to even: -0.4 and -0.5 take row 0,
// -0.6 lies outside; with 100 input rows 99.4 takes row 99 and 99.5 lies
// outside. Outside pixels get the input's MISSING.
TEST_F(Reproject, RowRoundingAtTheEdges) {
    // 100 rows of 3 columns with one-unit pixels; each case shifts only the reference's y_center.
    OrbHeader in = grid_header(10, 100, 3, 3, 0, 0, 0, 0, 1, 1);  // MISSING 254
    auto pixels = counting_pixels(300, 1);
    write_grid_image(path("in.img"), in, pixels);
    struct Case {
        double y_center;       // output row r lies at input row r - y_center
        int first_row_source;  // input row of output row 0, -1 outside
        int last_row_source;   // input row of output row 99
    };
    const Case cases[] = {
        {0.4, 0, 99},   // -0.4 -> 0, 98.6 -> 99
        {0.5, 0, 98},   // -0.5 -> 0, 98.5 -> 98
        {0.6, -1, 98},  // -0.6 -> -1, 98.4 -> 98
        {-0.4, 0, 99},  // 0.4 -> 0, 99.4 -> 99
        {-0.5, 0, -1},  // 0.5 -> 0, 99.5 -> 100
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y_center);
        OrbHeader ref = grid_header(0, 100, 3, 3, 0, 0, 0, c.y_center, 1, 1);
        write_grid_image(path("ref.img"), ref, {});
        run(path("in.img"), path("ref.img"));
        auto out = pixels_of(path("out.img"));
        ASSERT_EQ(out.size(), 300u);
        // Pixel values are compared in column 0, which lies at index row * 3.
        uint8_t first = c.first_row_source < 0 ? 254 : pixels[static_cast<std::size_t>(c.first_row_source) * 3];
        uint8_t last = c.last_row_source < 0 ? 254 : pixels[static_cast<std::size_t>(c.last_row_source) * 3];
        EXPECT_EQ(out[0], first);
        EXPECT_EQ(out[99 * 3], last);
    }
}

// Into another projection: every output pixel is the input pixel that the
// two projections name, whatever the memory allowed for input rows.
TEST_F(Reproject, IntoAnotherProjectionWithAnyRowBudget) {
    // The input is geographic: 40 rows by 50 columns of half-degree pixels around 45N 10E.
    OrbHeader in = grid_header(200, 40, 50, 3, 45, 10, 25, 20, 0.5, 0.5);
    in.MISSING = 253;
    auto pixels = counting_pixels(2000, 3);
    write_grid_image(path("in.img"), in, pixels);
    OrbHeader ref = grid_header(0, 30, 35, 6, 45, 10, 17, 15, 60000, 60000);
    write_grid_image(path("ref.img"), ref, {});
    // `from` is the output (reference) grid and `to` the input grid; the expected image is built
    // pixel by pixel, independently of the worker's row handling.
    engine::MapProjection from(engine::map_grid(ref)), to(engine::map_grid(in));
    std::vector<uint8_t> expected;
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 35; ++c) {
            double lat, lon, ir, ic;
            uint8_t v = 253;
            if (from.rowcol_to_latlon(r, c, lat, lon) && to.latlon_to_rowcol(lat, lon, ir, ic)) {
                // Under the default rounding mode, nearbyint rounds halves to even, matching the
                // worker's rule.
                double rr = std::nearbyint(ir), cc = std::nearbyint(ic);
                if (rr >= 0 && rr < 40 && cc >= 0 && cc < 50) v = pixels[static_cast<std::size_t>(rr * 50 + cc)];
            }
            expected.push_back(v);
        }
    }
    // One generous budget and two small ones, so the worker must manage with only a few input rows
    // at a time and still give the same bytes.
    for (int64_t budget : {int64_t{1} << 20, int64_t{50}, int64_t{150}}) {
        SCOPED_TRACE(budget);
        run(path("in.img"), path("ref.img"), budget);
        EXPECT_EQ(engine::dll_status(), 1);
        EXPECT_EQ(pixels_of(path("out.img")), expected);
    }
    // The expected image must hold both MISSING and real pixels, or one of the two paths would go
    // untested.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 253), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 253), static_cast<long>(expected.size()));
}

TEST_F(Reproject, SixteenBitPixelsAreCopiedWhole) {
    // Type 216 uses two bytes per pixel: 2 rows by 3 columns take 12 bytes.
    OrbHeader in = grid_header(216, 2, 3, 3, 0, 0, 0, 0, 1, 1);
    in.MISSING = 9;
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    write_grid_image(path("in.img"), in, pixels);
    OrbHeader ref = grid_header(0, 2, 4, 3, 0, 1, 0, 0, 1, 1);  // one column more to the east
    write_grid_image(path("ref.img"), ref, {});
    run(path("in.img"), path("ref.img"));
    EXPECT_EQ(engine::dll_status(), 1);
    // Output column c lies at longitude 1 + c, so it takes input column c + 1: row 0 gives 3,4 and
    // 5,6, then two outside pixels each written as MISSING 9 in two bytes (9, 0). Row 1 follows
    // the same pattern from 9,10 and 11,12.
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{3, 4, 5, 6, 9, 0, 9, 0, 9, 10, 11, 12, 9, 0, 9, 0}));
    EXPECT_EQ(header_of(path("out.img")).BITS_PER_PIXEL, 16);
}

TEST_F(Reproject, GridWithoutProjectionGivesMissingEverywhere) {
    OrbHeader in = grid_header(200, 3, 3, 3, 0, 0, 0, 0, 1, 1);
    in.MISSING = 77;
    write_grid_image(path("in.img"), in, counting_pixels(9));
    // The reference has projection 0; with no projection, no output pixel finds a source.
    write_grid_image(path("ref.img"), grid_header(0, 2, 2, 0, 0, 0, 0, 0, 1, 1), {});
    run(path("in.img"), path("ref.img"));
    EXPECT_EQ(pixels_of(path("out.img")), std::vector<uint8_t>(4, 77));
}

TEST_F(Reproject, EmptyInputGivesMissingEverywhere) {
    // Zero rows, then zero columns: the output is still a full 2 x 2 image, but every pixel is
    // MISSING.
    for (auto [height, width] : {std::pair{0, 3}, std::pair{3, 0}}) {
        OrbHeader in = grid_header(200, height, width, 3, 0, 0, 0, 0, 1, 1);
        in.MISSING = 5;
        write_grid_image(path("in.img"), in, {});
        write_grid_image(path("ref.img"), grid_header(0, 2, 2, 3, 0, 0, 0, 0, 1, 1), {});
        run(path("in.img"), path("ref.img"));
        EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
        EXPECT_EQ(pixels_of(path("out.img")), std::vector<uint8_t>(4, 5));
    }
    // A reference grid of no column would give an image of no pixel: refused
    // before a byte is written.
    write_grid_image(path("ref.img"), grid_header(0, 2, 0, 3, 0, 0, 0, 0, 1, 1), {});
    run(path("in.img"), path("ref.img"));
    EXPECT_EQ(engine::dll_status(), 0);
    EXPECT_EQ(engine::dll_error_message(),
              "Image " + path("out.img") +
                  " would be 0 pixels wide and 2 high: an image is at least 1 pixel wide and 1 high");
    EXPECT_EQ(read_bytes(path("out.img")), "");
}

TEST_F(Reproject, StopRequestKeepsTheHeaderWithoutError) {
    write_grid_image(path("in.img"), grid_header(0, 3, 3, 3, 0, 0, 0, 0, 1, 1), counting_pixels(9));
    // The cancel is raised before the run; the test expects only the 512 header bytes and no
    // error.
    engine::run_away_cancel();
    run(path("in.img"), path("in.img"));
    // Resets the run-away state so that the pending stop does not reach later tests.
    engine::run_away_setup(nullptr);
    EXPECT_EQ(engine::dll_status(), 1);
    EXPECT_EQ(read_bytes(path("out.img")).size(), 512u);
}

TEST_F(Reproject, ShortInputIsAnError) {
    // The header promises 10 rows of 3 pixels (30 bytes) but only 9 bytes follow.
    write_grid_image(path("in.img"), grid_header(0, 10, 3, 3, 0, 0, 0, 0, 1, 1), counting_pixels(9));
    run(path("in.img"), path("in.img"));
    EXPECT_EQ(engine::dll_status(), 0);
}

TEST_F(Reproject, CommandRunsThroughTheInterpreter) {
    auto pixels = counting_pixels(12);
    write_grid_image(path("in.img"), grid_header(0, 3, 4, 3, 0, 0, 0, 0, 1, 1), pixels);
    // The abbreviated command name is accepted, and parameters are split on ", ".
    engine::interpretfunction("P R", path("in.img") + ", " + path("in.img") + ", " + path("out.img"));
    EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
    EXPECT_EQ(pixels_of(path("out.img")), pixels);
    // The full command name, with an input that does not exist: the call fails and no output file
    // is made.
    engine::interpretfunction("PROCESS REPROJECT", path("none.img") + ", " + path("in.img") + ", " + path("o2.img"));
    EXPECT_EQ(engine::dll_status(), 0);
    EXPECT_FALSE(std::filesystem::exists(path("o2.img")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
