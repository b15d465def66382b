// The raster, header and ASCII grid commands run from mvp5dos command files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console_fixture.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// Tests that run the raster, header and ASCII grid commands from command files. SetUp writes two 4
// x 3 ASCII grids, and run_on_images puts the commands that turn them into a.img and b.img ahead
// of each test's own commands, so every run starts from the same two images. One test checks the
// exact bytes each command writes, one that faulty parameters and formulas print the expected
// pending error and exit with 1, and one the results of edge cases such as grouping, clamping and
// blank titles.
class RasterCommands : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Two 4 x 3 images made from ASCII grids.
        write("a.txt", "200 200 10 0\r\n150 50 100 255\r\n1 2 3 4\r\n");
        write("b.txt", "100 100 10 0\r\n50 150 100 255\r\n1 2 3 4\r\n");
    }
    // A command file that makes a.img and b.img first, then runs the commands.
    ProgramResult run_on_images(const std::string &commands) {
        // Both images are rebuilt in every command file, so the cases of one test never see each
        // other's outputs; commands end in CRLF as the program's own files do.
        return run_file("P M A, \"a.txt, a.img, 4, 3\"\r\nP M A, \"b.txt, b.img, 4, 3\"\r\n" + commands);
    }
};

}  // namespace

TEST_F(RasterCommands, EveryCommandRuns) {
    const ProgramResult r = run_on_images(
        "P I A, \"(A-B)/(A+B)*100, alg.img, A, a.img, B, b.img\"\r\n"
        "PROCESS IMAGES ALGEBRA, \"@IF(A>100,A,0), if.img, A, a.img\"\r\n"
        "P I W, \"a.img, win.img, 1, 1, 2, 2\"\r\n"
        "P I C, \"a.img, cmp.img, 2\"\r\n"
        "P I N, \"new.img, 3, 2, 9\"\r\n"
        "P I F, \"a.img, flt.img, 3, 1\"\r\n"
        "P I N, \"hdr.img, 3, 2, 9\"\r\n"
        "P H E, \"hdr.img, Edited, 200, 0, 2, 3, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n"
        "P H C, \"hdr.img, LOWER, 3\"\r\n"
        "P H C V, \"hdr.img, title, Changed\"\r\n"
        "P E A, \"a.img, a2.txt\"\r\n"
        "P M B, \"new.img, raw.img, 16, 32, 0, 1, 0, N\"\r\n");
    // Printing r.out on failure shows which command the console stopped at.
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("cmd file complete..."), std::string::npos) << r.out;
    // (200-100)/300*100 = 33.3, (10-10)/20 = 0, 0/0 divides by zero: MISSING.
    EXPECT_EQ(pixel_bytes("alg.img"), std::string("\x21\x21\x00\x00\x32\x00\x00\x00\x00\x00\x00\x00", 12));
    // @IF keeps A only where it is strictly above 100: 150 gives 0x96 and 255 gives 0xff, while
    // 100 gives 0.
    EXPECT_EQ(pixel_bytes("if.img"), std::string("\xc8\xc8\x00\x00\x96\x00\x00\xff\x00\x00\x00\x00", 12));
    // The window covers columns 1 and 2 of rows 1 and 2, counting from 0, so the pixels are 50,
    // 100, 2 and 3.
    EXPECT_EQ(pixel_bytes("win.img"), std::string("\x32\x64\x02\x03", 4));
    // A factor of 2 turns the 4 x 3 image into 2 x 1 pixels, so two bytes are left.
    EXPECT_EQ(pixel_bytes("cmp.img"), std::string("\x32\xff", 2));
    // A new 3 x 2 image is its 512-byte header followed by 6 pixel bytes.
    EXPECT_EQ(read("new.img").size(), 512u + 6u);
    // Only the two interior pixels, at row 1 columns 1 and 2, come out nonzero; every edge pixel
    // is 0.
    EXPECT_EQ(pixel_bytes("flt.img"), std::string("\x00\x00\x00\x00\x00\xc8\xff\x00\x00\x00\x00\x00", 12));
    // The title field starts at offset 38 and is padded with spaces.
    EXPECT_EQ(read("hdr.img").substr(38, 10), "Changed   ");
    // Byte 168 holds LOWER, which P H C set to 3.
    EXPECT_EQ(static_cast<uint8_t>(read("hdr.img")[168]), 3);
    // Each value is written right-aligned three wide with a trailing space, and each row ends in
    // CRLF.
    EXPECT_EQ(read("a2.txt"), "200 200  10   0 \r\n150  50 100 255 \r\n  1   2   3   4 \r\n");
    EXPECT_EQ(pixel_bytes("raw.img"), read("new.img"));
}

TEST_F(RasterCommands, MendedBehaviour) {
    const struct {
        const char *commands;
        const char *error;  // the pending error printed, or "(no error)"
    } cases[] = {
        // Faulty formulas and unknown variables are pending errors with a position.
        {"P I A, \"A B, o.img, A, a.img\"\r\n",
         "ERROR: Unexpected end-of-line in algebraic expression at position 3\nROUTINE: expr.parse_expression\n"},
        {"P I A, \"A+C, o.img, A, a.img\"\r\n",
         "ERROR: Eval_Algebra_Var - variable C not found in list at position 3\nROUTINE: expr.Eval_Algebra_Var\n"},
        // Symmetric type check: both forms run.
        {"P I A, \"A>B+1, o.img, A, a.img, B, b.img\"\r\nP I A, \"B+1<A, o.img, A, a.img, B, b.img\"\r\n",
         "(no error)"},
        {"P I C, \"a.img, o.img, 0\"\r\n",
         "ERROR: Compression factor 0 is not valid: it must be 1 to 255.\nROUTINE: pix_proc.process_compress\n"},
        {"P I W, \"a.img, o.img, 2, 0, 1, 2\"\r\n",
         "ERROR: Window 2, 0, 1, 2 is not inside the image of 4 x 3 pixels.\nROUTINE: pix_proc.process_window\n"},
        {"P I W, \"a.img, o.img, 0, 0, 4, 2\"\r\n",
         "ERROR: Window 0, 0, 4, 2 is not inside the image of 4 x 3 pixels.\nROUTINE: pix_proc.process_window\n"},
        {"P I F, \"a.img, o.img, 2, 1\"\r\n",
         "ERROR: Filter width 2 is not valid: it must be odd, at most 15 and not larger than the image.\n"
         "ROUTINE: filters.filter_image\n"},
        {"P I F, \"a.img, o.img, 0, 1\"\r\n",
         "ERROR: Filter width 0 is not valid: it must be odd, at most 15 and not larger than the image.\n"
         "ROUTINE: filters.filter_image\n"},
        {"P H E, \"o.img, T, 0, 0, 2, 3, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 300, 1, 0, 0\"\r\n",
         "ERROR: Parameter value 300 is outside 0 to 255\nROUTINE: toplevel.getbyte\n"},
        {"P H E, \"o.img, T, 0, 0, 2, 40000, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n",
         "ERROR: Parameter value 40000 is outside -32768 to 32767\nROUTINE: toplevel.getsmallint\n"},
        {"P H C, \"a.img, MISSING, 300\"\r\n",
         "ERROR: Unable to parse value for variable: MISSING\nROUTINE: toplevel.proc_header_change\n"},
        // Outputs are written beside their place and renamed: a device
        // cannot be an output.
        {"P I N, \"/dev/full, 100, 100, 3\"\r\n",
         "ERROR: Unable to open file \"/dev/full\": it is not a regular file.\nROUTINE: Common.OpenFile\n"},
    };
    for (const auto &c : cases) {
        const ProgramResult r = run_on_images(c.commands);
        EXPECT_EQ(error_of(r), c.error) << c.commands;
        // A run must exit with 1 exactly when its case expects an error, and with 0 for "(no
        // error)".
        EXPECT_EQ(r.exit_code, std::string(c.error) == "(no error)" ? 0 : 1) << c.commands;
    }
}

TEST_F(RasterCommands, MendedResults) {
    // Left grouping, @FILE without creating, compress 1 copies, clamped
    // 16-bit import, blank title of an empty header edit title.
    write("w16.raw", std::string("\x2c\x01\x05\x00", 4));
    const ProgramResult r = run_on_images(
        "P I A, \"10-2-3, left.img, A, a.img\"\r\n"
        "P I A, \"@FILE(\"\"absent.img\")+A, file.img, A, a.img\r\n"
        "P I C, \"a.img, copy.img, 1\"\r\n"
        "P M B, \"w16.raw, w16.img, 2, 1, 0, 1, 0, N\"\r\n"
        "P H E, \"blank.img, , 0, 0, 2, 3, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Subtraction groups from the left: (10-2)-3 gives 5, where 10-(2-3) would give 11.
    EXPECT_EQ(pixel_bytes("left.img"), std::string(12, '\x05'));
    EXPECT_EQ(pixel_bytes("file.img"), pixel_bytes("a.img"));
    // @FILE of an absent image leaves the sum equal to A and does not create that file.
    EXPECT_FALSE(fs::exists(dir_ / "absent.img"));
    EXPECT_EQ(pixel_bytes("copy.img"), pixel_bytes("a.img"));
    // The raw file holds the little-endian words 300 and 5: 300 clamps to 255, and 5 stays 5.
    EXPECT_EQ(pixel_bytes("w16.img"), std::string("\xff\x05", 2));
    // An empty title writes all 80 title bytes as spaces.
    EXPECT_EQ(read("blank.img").substr(38, 80), std::string(80, ' '));
}

}  // namespace VELDRA_TEST_FILE
