// Reprojection and paste run from a command file of the console program.
#include <gtest/gtest.h>

#include <vector>

#include "../engine/grid_image.h"
#include "console_fixture.h"
#include "image/orb_header.h"

namespace VELDRA_TEST_FILE {

namespace {

using ConsolePixProc = ConsoleTest;

// The console program gives the output the input's calibration, as the
// library does, and its MISSING where the grid reaches past the input.
TEST_F(ConsolePixProc, ReprojectKeepsTheInputCalibration) {
    engine::OrbHeader in = placed_header(2, 2, 0, 0, 200);
    in.LOWER = 1;
    in.UPPER = 200;
    in.MISSING = 222;
    in.M = 0.25;
    in.B = 4;
    in.DECIMALS = 1;
    write_grid_image(path("in.img"), in, {1, 2, 3, 4});
    engine::OrbHeader ref = placed_header(2, 3, 0, 1, 10);  // one column east of the input's
    write_grid_image(path("ref.img"), ref, {});
    ProgramResult r = run_file("Process Reproject, \"in.img, ref.img, out.img\"\r\n");
    EXPECT_EQ(r.out, "Process Reproject,  \"in.img, ref.img, out.img\"\n.....done.\ncmd file complete...\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(pixels("out.img"), (std::vector<uint8_t>{2, 222, 222, 4, 222, 222}));
    engine::OrbHeader o = header_of(path("out.img"));
    EXPECT_EQ(o.IMAGE_TYPE, 200);
    EXPECT_EQ(o.WIDTH, 3);
    EXPECT_EQ(o.LOWER, 1);
    EXPECT_EQ(o.UPPER, 200);
    EXPECT_EQ(o.MISSING, 222);
    EXPECT_EQ(o.M, 0.25);
    EXPECT_EQ(o.B, 4);
    EXPECT_EQ(o.DECIMALS, 1);
}

TEST_F(ConsolePixProc, PasteInsideAndOutside) {
    write_grid_image(path("dest.img"), placed_header(3, 3, 0, 0), std::vector<uint8_t>(9, 0));
    write_grid_image(path("src.img"), placed_header(2, 2, 1, 1), {5, 6, 7, 8});
    write_grid_image(path("far.img"), placed_header(2, 2, 2, 2), {9, 9, 9, 9});
    ProgramResult r = run_file("P I P, \"src.img, dest.img\"\nP I P, \"far.img, dest.img\"\n");
    EXPECT_EQ(r.out,
              "P I P,  \"src.img, dest.img\"\n.....done.\n"
              "P I P,  \"far.img, dest.img\"\n"
              "ERROR: Input image extends beyond output image\nROUTINE: pix_proc.pix_auto_paste\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(pixels("dest.img"), (std::vector<uint8_t>{0, 0, 0, 0, 5, 6, 0, 7, 8}));
}

// The mosaic of two images, the second starting one column right of the
// first and one row below: the first image's MISSING fills the corners
// neither covers.
TEST_F(ConsolePixProc, MosaicOfTwoImages) {
    engine::OrbHeader a = placed_header(2, 2, 0, 0, 200);
    a.MISSING = 9;
    write_grid_image(path("a.img"), a, {1, 1, 1, 1});
    write_grid_image(path("b.img"), placed_header(2, 2, 1, 1), {2, 2, 2, 2});
    write("list.txt", "Files, A\r\n1, a.img\r\n2, b.img\r\n");
    ProgramResult r = run_file("Process Images Mosaic, \"list.txt, out.img\"\n");
    EXPECT_EQ(r.out, "Process Images Mosaic,  \"list.txt, out.img\"\n.....done.\ncmd file complete...\n");
    EXPECT_EQ(pixels("out.img"), (std::vector<uint8_t>{1, 1, 9, 1, 2, 2, 9, 2, 2}));
    EXPECT_EQ(header_of(path("out.img")).MISSING, 9);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
