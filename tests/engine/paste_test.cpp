/*
 * Tests engine::pix_auto_paste, which copies a placed source image into a destination image file
 * at the position its placement gives. It is driven through the Paste fixture's paste helper and
 * through the interpreter's "P I P" command. Each test writes grid images into the fixture's
 * temporary directory, pastes, then checks dll_status, the error message and routine, and the
 * destination's bytes. Failing cases must leave the destination unchanged byte for byte, and
 * clear_dll_error runs after each one so the next case starts with no pending error.
 */
#include "raster/paste.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/pending_error.h"
#include "grid_image.h"
#include "orb_fixture.h"
#include "toplevel/interpreter.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::OrbHeader;

class Paste : public TempDirTest {
protected:
    // Opens the source read-only and the destination for update. A failed ASSERT_TRUE returns only
    // from this void helper, so the paste is skipped and the test records the failure.
    void paste(const std::string &source, const std::string &destination) {
        engine::BinaryFile s, d;
        ASSERT_TRUE(engine::OpenFile(s, source, engine::kRead));
        ASSERT_TRUE(engine::OpenFile(d, destination, engine::kUpdate));
        engine::pix_auto_paste(s, d);
    }
};

// The source's top-left pixel falls on the destination pixel nearest its
// position: 4.5 rounds to 4, 5.5 to 6. Exactly the source's rectangle is
// rewritten, missing classes included.
TEST_F(Paste, RewritesExactlyTheSourceRectangle) {
    struct Case {
        double row0, col0;
        int row, col;  // where the top-left pixel lands
    };
    // Origin 4.5 puts the block at rows 4..13 and 5.5 puts it at rows 6..15. Origin 90 puts the
    // last row and column at 99, exactly on the destination's edge.
    const Case cases[] = {{5, 7, 5, 7}, {4.5, 7, 4, 7}, {5.5, 7.4, 6, 7}, {0, 0, 0, 0}, {90, 90, 90, 90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row0);
        auto dest_pixels = std::vector<uint8_t>(100 * 100, 200);
        write_grid_image(path("dest.img"), placed_header(100, 100, 0, 0), dest_pixels);
        auto src_pixels = counting_pixels(100);
        src_pixels[0] = 0;  // the missing class is copied too
        write_grid_image(path("src.img"), placed_header(10, 10, c.row0, c.col0), src_pixels);
        // Keeping the leading 512 bytes lets the test show the paste rewrites only pixel data,
        // never those bytes.
        std::string header_before = read_bytes(path("dest.img")).substr(0, 512);
        paste(path("src.img"), path("dest.img"));
        EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
        // Builds the expected image by overwriting the 10 by 10 block at the landing position; for
        // case {5.5, 7.4}, source pixel (0,0) goes to destination index 6*100+7 = 607.
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 10; ++k) dest_pixels[(c.row + r) * 100 + c.col + k] = src_pixels[r * 10 + k];
        EXPECT_TRUE(pixels_of(path("dest.img")) == dest_pixels);
        EXPECT_TRUE(read_bytes(path("dest.img")).substr(0, 512) == header_before);
    }
}

// A source that would reach outside the destination changes nothing.
TEST_F(Paste, OutsideTheDestinationIsAnError) {
    struct Case {
        double row0, col0;
        const char *message;
    };
    // Origin 91 puts the block's far edge at index 100, one past 99. Origin -0.6 rounds to -1.
    const Case cases[] = {
        {5, -1, "Input image extends beyond output image"},
        {-1, 5, "Input image extends beyond output image"},
        {5, 91, "Input image extends beyond output image"},  // one column past the right edge
        {91, 5, "Input image extends beyond output image"},
        {5, 1e30, "Input image extends beyond output image"},
        {-0.6, 5, "Input image extends beyond output image"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.row0) + " " + std::to_string(c.col0));
        write_grid_image(path("dest.img"), placed_header(100, 100, 0, 0), std::vector<uint8_t>(10000, 200));
        write_grid_image(path("src.img"), placed_header(10, 10, c.row0, c.col0), counting_pixels(100));
        std::string before = read_bytes(path("dest.img"));
        paste(path("src.img"), path("dest.img"));
        EXPECT_EQ(engine::dll_status(), 0);
        EXPECT_EQ(engine::dll_error_message(), c.message);
        EXPECT_EQ(engine::dll_error_routine(), "pix_proc.pix_auto_paste");
        // The whole file is compared, so a rejected paste must touch neither header nor pixels.
        EXPECT_TRUE(read_bytes(path("dest.img")) == before);
        engine::clear_dll_error();
    }
}

TEST_F(Paste, SourceThatCannotBePlacedChangesNothing) {
    struct Case {
        OrbHeader source, destination;
        const char *message;
    };
    // Projection 0 makes an image unplaceable whether it is the source or the destination. The
    // fifth argument 216 gives a bits-per-pixel mismatch against the default destination.
    OrbHeader no_projection = placed_header(10, 10, 0, 0);
    no_projection.PROJECTION = 0;
    OrbHeader sixteen = placed_header(10, 10, 0, 0, 216);
    const Case cases[] = {
        {no_projection, placed_header(100, 100, 0, 0), "Input image cannot be placed in output image"},
        {placed_header(10, 10, 0, 0), no_projection, "Input image cannot be placed in output image"},
        {sixteen, placed_header(100, 100, 0, 0), "Input and output images differ in bits per pixel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        write_grid_image(path("dest.img"), c.destination, std::vector<uint8_t>(10000, 200));
        write_grid_image(path("src.img"), c.source, counting_pixels(200));
        std::string before = read_bytes(path("dest.img"));
        paste(path("src.img"), path("dest.img"));
        // No status is checked here; only the message and the unchanged file are required.
        EXPECT_EQ(engine::dll_error_message(), c.message);
        EXPECT_TRUE(read_bytes(path("dest.img")) == before);
        engine::clear_dll_error();
    }
}

// Taller sources than one group of rows are pasted group by group.
TEST_F(Paste, SourceTallerThanOneGroup) {
    write_grid_image(path("dest.img"), placed_header(2100, 2, 0, 0), std::vector<uint8_t>(4200, 200));
    auto src = counting_pixels(2001);
    // A 2001-row, one-column source at row 50, column 1 lands on rows 50..2050 of column 1. Column
    // 0 and every other row stay 200.
    write_grid_image(path("src.img"), placed_header(2001, 1, 50, 1), src);
    paste(path("src.img"), path("dest.img"));
    EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
    auto out = pixels_of(path("dest.img"));
    for (int r = 0; r < 2100; ++r) {
        // The bound is 2051 because 50 + 2001 = 2051.
        bool inside = r >= 50 && r < 2051;
        ASSERT_EQ(out[r * 2], 200) << r;
        ASSERT_EQ(out[r * 2 + 1], inside ? src[r - 50] : 200) << r;
    }
}

TEST_F(Paste, SixteenBitImages) {
    // With 216 each pixel takes two bytes, so the 2 by 3 image is 12 bytes. The 1 by 2 source at
    // (1,1) starts at byte (1*3+1)*2 = 8 and fills bytes 8..11.
    OrbHeader d = placed_header(2, 3, 0, 0, 216);
    write_grid_image(path("dest.img"), d, std::vector<uint8_t>(12, 9));
    write_grid_image(path("src.img"), placed_header(1, 2, 1, 1, 216), {1, 2, 3, 4});
    paste(path("src.img"), path("dest.img"));
    EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
    EXPECT_EQ(pixels_of(path("dest.img")), (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4}));
}

TEST_F(Paste, EmptySourceChangesNothing) {
    write_grid_image(path("dest.img"), placed_header(3, 3, 0, 0), std::vector<uint8_t>(9, 4));
    std::string before = read_bytes(path("dest.img"));
    // A zero-height or zero-width source still succeeds with status 1 and writes nothing.
    for (auto [height, width] : {std::pair{0, 2}, std::pair{2, 0}}) {
        write_grid_image(path("src.img"), placed_header(height, width, 1, 1), {});
        paste(path("src.img"), path("dest.img"));
        EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
        EXPECT_TRUE(read_bytes(path("dest.img")) == before);
    }
}

TEST_F(Paste, CommandRunsThroughTheInterpreter) {
    write_grid_image(path("dest.img"), placed_header(3, 3, 0, 0), std::vector<uint8_t>(9, 0));
    write_grid_image(path("src.img"), placed_header(1, 1, 1, 1), {42});
    // The command takes both paths joined by ", ". The 1 by 1 source at (1,1) of a 3 by 3 image
    // lands at index 1*3+1 = 4.
    engine::interpretfunction("P I P", path("src.img") + ", " + path("dest.img"));
    EXPECT_EQ(engine::dll_status(), 1) << engine::dll_error_message();
    EXPECT_EQ(pixels_of(path("dest.img")), (std::vector<uint8_t>{0, 0, 0, 0, 42, 0, 0, 0, 0}));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
