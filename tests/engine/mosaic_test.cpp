/*
 * Tests the mosaic command, which reads a list file of image paths, lays the images on the first
 * image's grid and writes one output image. Later images are pasted over earlier ones, and the
 * output grows right and down to hold them, with the first image's MISSING value wherever no image
 * lies. Results are read through dll_status and dll_error_message, but an output that is too large
 * throws RangeError instead.
 */
#include "raster/mosaic.h"

#include <gtest/gtest.h>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "grid_image.h"
#include "orb_fixture.h"
#include "toplevel/interpreter.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::OrbHeader;

class Mosaic : public TempDirTest {
protected:
    // Writes the list file naming the images and runs the command.
    void mosaic(const std::vector<std::string> &images) {
        std::string list;
        // Full paths, one per line, each ended by CR LF.
        for (const auto &name : images) list += path(name) + "\r\n";
        write_bytes(path("list.txt"), list);
        engine::interpretfunction("PROCESS IMAGES MOSAIC", path("list.txt") + ", " + path("out.img"));
    }
    // A 100 x 100 image of one class whose top-left pixel lies at (row0, col0)
    // of the first image's grid.
    void image(const std::string &name, double row0, double col0, uint8_t value) {
        OrbHeader h = placed_header(100, 100, row0, col0, 200);
        // MISSING 77 marks output pixels that no image covers, and the output takes it from the
        // first image.
        h.MISSING = 77;
        engine::hdr_set_title(h, name);
        write_grid_image(path(name), h, std::vector<uint8_t>(10000, value));
    }
};

TEST_F(Mosaic, GrowsToTheRightAndDownward) {
    struct Case {
        double row0, col0;
        int height, width;
    };
    // Each case gives b's top-left corner and the expected size: b at row 30, column 50 needs 30 +
    // 100 = 130 rows and 50 + 100 = 150 columns.
    for (Case c : {Case{0, 50, 100, 150}, Case{30, 50, 130, 150}, Case{0, 100, 100, 200}, Case{10, 0, 110, 100}}) {
        SCOPED_TRACE(std::to_string(c.row0) + " " + std::to_string(c.col0));
        image("a.img", 0, 0, 1);
        image("b.img", c.row0, c.col0, 2);
        mosaic({"a.img", "b.img"});
        EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
        OrbHeader o = header_of(path("out.img"));
        EXPECT_EQ(o.HEIGHT, c.height);
        EXPECT_EQ(o.WIDTH, c.width);
        EXPECT_EQ(engine::hdr_title(o).substr(0, 5), "a.img");
        EXPECT_EQ(o.MISSING, 77);
        auto px = pixels_of(path("out.img"));
        ASSERT_EQ(px.size(), static_cast<std::size_t>(c.height * c.width));
        for (int r = 0; r < c.height; ++r) {
            for (int k = 0; k < c.width; ++k) {
                bool in_b = r >= c.row0 && r < c.row0 + 100 && k >= c.col0 && k < c.col0 + 100;
                bool in_a = r < 100 && k < 100;
                uint8_t expected = in_b ? 2 : in_a ? 1 : 77;  // the later image lies on top
                ASSERT_EQ(px[static_cast<std::size_t>(r * c.width + k)], expected) << r << " " << k;
            }
        }
    }
}

// An image above the first does not grow the mosaic: its paste fails, and
// a mosaic with an image missing is not written.
TEST_F(Mosaic, ImageAboveTheFirstFailsTheMosaic) {
    image("a.img", 0, 0, 1);
    // Row -10 puts b above a, outside the grid that the mosaic grows from.
    image("b.img", -10, 0, 2);
    image("c.img", 0, 60, 3);
    mosaic({"a.img", "b.img", "c.img"});
    EXPECT_EQ(engine::dll_status(), 0);
    EXPECT_EQ(engine::dll_error_message(), "Input image extends beyond output image");
    // c alone would fit, yet nothing is written because b failed.
    EXPECT_FALSE(std::filesystem::exists(path("out.img")));
}

TEST_F(Mosaic, ListAndImageFailures) {
    write_bytes(path("list.txt"), "");
    // The routine name shows that the short form ran the mosaic.
    engine::interpretfunction("P I O", path("list.txt") + ", " + path("out.img"));
    EXPECT_EQ(engine::dll_error_message(), "Error getting list of filenames.");
    EXPECT_EQ(engine::dll_error_routine(), "pix_proc.process_mosaic");
    engine::clear_dll_error();

    image("a.img", 0, 0, 1);
    mosaic({"a.img", "missing.img"});
    EXPECT_EQ(engine::dll_status(), 0);
    engine::clear_dll_error();

    write_grid_image(path("wide.img"), placed_header(1, 2, 0, 0, 216), {1, 2, 3, 4});
    mosaic({"wide.img"});
    EXPECT_EQ(engine::dll_error_message(), "Images of 16 bits per pixel cannot be mosaicked");
}

TEST_F(Mosaic, TooLargeIsARangeError) {
    image("a.img", 0, 0, 1);
    // Column 32700 plus 100 columns asks for an output 32800 pixels wide.
    image("b.img", 0, 32700, 2);
    EXPECT_THROW(mosaic({"a.img", "b.img"}), engine::RangeError);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
