/*
 * Checks the raster algebra command, which evaluates one formula at every pixel of one or more
 * named 8-bit images and writes the result as a new image. Each test writes small inputs with
 * write_image, builds the parameter text with params (formula, output path, then name and path
 * pairs) and runs the command. It then compares the output's pixels or header, or else the pending
 * error and the routine that raised it. Results are rounded to a class, and values outside the
 * valid range become MISSING. The failing cases expect out.img to read back with no bytes.
 */
#include "raster/algebra.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/engine_error.h"
#include "image/image_types.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class Algebra : public RasterCommandTest {
protected:
    // Joins the parts in the order the command reads them, and adds no trailing comma when vars is
    // empty. So params("1", "") gives "1, <dir>/out.img", and the command finds no image at all.
    std::string params(const std::string &formula, const std::string &vars) {
        return formula + ", " + path("out.img") + (vars.empty() ? "" : ", " + vars);
    }
};

}  // namespace

// Traced: 51*100/255 is exactly 20, and 128*100/255 is 50.2, giving 50. 253+0.5 and 1+0.5 round to
// 254 and 2, the even classes. 10-2-3 groups from the left, giving 5 and not 11. For A=50,
// -50/150*100+100 is 66.7, giving 67, and for A=200 it is 133.3, giving 133.
TEST_F(Algebra, FormulasOverOneImage) {
    struct Case {
        const char *formula;
        std::vector<uint8_t> a;
        std::vector<uint8_t> expected;
    } const cases[] = {
        {"A*100/255", {0, 255, 128, 51}, {0, 100, 50, 20}},
        {"@IF(A>100,A,0)", {150, 50, 101, 100}, {150, 0, 101, 0}},
        {"A/0", {1, 2, 3, 4}, {0, 0, 0, 0}},            // below the range: MISSING (0)
        {"A+0.5", {254, 253, 2, 1}, {254, 254, 2, 2}},  // halves to the even class
        {"A+0.4", {255, 254, 0, 1}, {0, 254, 0, 1}},    // 255.4 is above the range
        {"10-2-3", {9, 9, 9, 9}, {5, 5, 5, 5}},
        {"(A-100)/(A+100)*100+100", {200, 100, 0, 50}, {133, 100, 0, 67}},
    };
    // Written once only to learn the path bound to A. Each pass rewrites the same file with the
    // case's pixels, so the parameter text never changes.
    const std::string a = write_image("a.img", 0, 2, 2, {});
    for (const Case &c : cases) {
        write_image("a.img", 0, 2, 2, c.a);
        ASSERT_TRUE(run("P I A", params(c.formula, "A, " + a))) << c.formula << ": " << error();
        EXPECT_EQ(pixels_of(path("out.img")), c.expected) << c.formula;
    }
}

TEST_F(Algebra, OutputHeaderIsTheFirstImagesWithTheFormulaAsTitle) {
    OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.HEIGHT = 1;
    h.WIDTH = 3;
    h.PROJECTION = 4;
    h.DX = 2.5;
    h.LOWER = 1;
    h.UPPER = 254;
    h.MISSING = 9;
    write_bytes(path("a.img"), orb_file_bytes(h, std::string("\x00\x05\xff", 3)));
    ASSERT_TRUE(run("PROCESS IMAGES ALGEBRA", params("A*2", "A, " + path("a.img")))) << error();
    const OrbHeader out = header_of(path("out.img"));
    // The output's type is 0 whatever the input's type, while its projection and cell size are
    // carried over. The title is the formula padded with blanks to 80 characters, 3 + 77.
    EXPECT_EQ(out.IMAGE_TYPE, 0);
    EXPECT_EQ(hdr_title(out), "A*2" + std::string(77, ' '));
    EXPECT_EQ(out.PROJECTION, 4);
    EXPECT_EQ(out.DX, 2.5);
    // Class 0 and 255 lie outside LOWER..UPPER: MISSING; 10 is valid.
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{9, 10, 9}));
}

TEST_F(Algebra, AnyImageOutsideTheRangeGivesMissingAndFlagsGive255) {
    write_image("a.img", 1, 1, 4, {10, 10, 10, 10});  // type 1: LOWER 2, MISSING 0
    write_image("b.img", 0, 1, 4, {1, 50, 255, 0});
    // The range is judged on every named image with the first image's limits. With A of type 1,
    // B's 1 and 0 fall below LOWER 2, so those pixels are MISSING 0 even though A is 10 there.
    ASSERT_TRUE(run("P I A", params("A", "A, " + path("a.img") + ", B, " + path("b.img")))) << error();
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{0, 10, 10, 0}));

    write_image("a.img", 12, 1, 4, {10, 10, 10, 10});  // type 12: UPPER 253, MISSING 254
    ASSERT_TRUE(run("P I A", params("A", "A, " + path("a.img") + ", B, " + path("b.img")))) << error();
    // With A of type 12, B's 255 lies above UPPER 253, and the pixel becomes 255 rather than
    // MISSING 254; B's 1 and 0 now pass.
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{10, 10, 255, 10}));
}

TEST_F(Algebra, ThresholdsSetTheValidRange) {
    write_image("a.img", 0, 1, 4, {5, 10, 200, 201});
    // Sets the limits 10 and 200 before the algebra run, so 5 and 201 fall outside and become 0,
    // while both limits themselves are kept.
    ASSERT_TRUE(run("P T", "10, 200, 50"));
    ASSERT_TRUE(run("P I A", params("A", "A, " + path("a.img")))) << error();
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{0, 10, 200, 0}));
}

TEST_F(Algebra, CommasInsideParenthesesAreJoinedBack) {
    write_image("x.img", 0, 1, 2, {150, 20});
    write_image("y.img", 0, 1, 2, {1, 2});
    // Split at every comma, the formula would fall into three parameters. The command rejoins the
    // pieces while a parenthesis is open, and the title shows the rejoined formula without the
    // blanks after its commas.
    ASSERT_TRUE(
        run("P I A", "@IF(a>100, a, b), " + path("out.img") + ", a, " + path("x.img") + ", b, " + path("y.img")))
        << error();
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{150, 2}));
    EXPECT_EQ(hdr_title(header_of(path("out.img"))).substr(0, 16), "@IF(a>100,a,b)  ");
}

TEST_F(Algebra, DriverFailures) {
    write_image("x.img", 0, 1, 2, {1, 2});
    // A variable without its image.
    EXPECT_FALSE(run("P I A", params("a", "a, " + path("x.img") + ", b")));
    EXPECT_EQ(error(), "Unable to parse required string from parameters");
    EXPECT_EQ(read_bytes(path("out.img")), "");
    // No variable at all: the first image has no name.
    EXPECT_FALSE(run("P I A", params("1", "")));
    EXPECT_EQ(error(), "No file specified.");
    // Parentheses that never balance use up the parameters.
    EXPECT_FALSE(run("P I A", "@IF(a>1, 1, 2, out.img"));
    EXPECT_EQ(error(), "Unable to parse required string from parameters");
}

// Each faulty formula fails before any pixel is written. The error ends with a 1-based position
// into the formula: 2 for the '>' in A>"x", and 3 for A+, which is just past its end. routine()
// names where the error was raised.
TEST_F(Algebra, FaultyFormulaIsAPendingErrorAndWritesNothing) {
    write_image("x.img", 0, 1, 2, {1, 2});
    const struct {
        const char *formula;
        const char *error;
        const char *routine;
    } cases[] = {
        {"A B", "Unexpected end-of-line in algebraic expression at position 3", "expr.parse_expression"},
        {"A+", "Invalid operand at position 3", "expr.parse_expression"},
        {"A>\"x\"",
         "Incompatible data types operations in algebraic expression at position 2",
         "expr.parse_expression"},
        {"A+C", "Eval_Algebra_Var - variable C not found in list at position 3", "expr.Eval_Algebra_Var"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(run("P I A", params(c.formula, "A, " + path("x.img")))) << c.formula;
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(routine(), c.routine);
        EXPECT_EQ(read_bytes(path("out.img")), "") << c.formula;
    }
}

// The title holds 80 characters. "A+" and 78 zeros fill it exactly and the run succeeds, while one
// more zero throws RangeError out of run instead of returning false.
TEST_F(Algebra, FormulaLongerThanTheTitleIsARangeError) {
    write_image("x.img", 0, 1, 1, {1});
    const std::string eighty = "A+" + std::string(78, '0');
    ASSERT_TRUE(run("P I A", params(eighty, "A, " + path("x.img")))) << error();
    EXPECT_EQ(hdr_title(header_of(path("out.img"))), eighty);
    EXPECT_THROW(run("P I A", params(eighty + "0", "A, " + path("x.img"))), RangeError);
}

TEST_F(Algebra, FileFunctionNeverCreatesTheFile) {
    write_image("x.img", 0, 1, 2, {1, 2});
    const std::string absent = path("absent.img");
    // For an absent path @FILE adds 0, leaving 1 and 2, and the path stays uncreated. For the
    // existing x.img it gives 1, so times 100 yields 100 at both pixels.
    ASSERT_TRUE(run("P I A", params("@FILE(\"" + absent + "\")+A", "A, " + path("x.img")))) << error();
    EXPECT_FALSE(std::filesystem::exists(absent));
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{1, 2}));
    ASSERT_TRUE(run("P I A", params("@FILE(\"" + path("x.img") + "\")*100", "A, " + path("x.img")))) << error();
    EXPECT_EQ(pixels_of(path("out.img")), (std::vector<uint8_t>{100, 100}));
}

TEST_F(Algebra, ImagesOfAnotherSizeOrDepthAreErrors) {
    write_image("a.img", 0, 2, 2, {1, 2, 3, 4});
    write_image("b.img", 0, 1, 4, {1, 2, 3, 4});
    write_image("w.img", 216, 2, 2, {1, 0, 2, 0, 3, 0, 4, 0});
    // a.img and b.img each hold four pixels, but as 2x2 and 1x4, so the check compares shape and
    // not count. w.img is of type 216 and is written with two bytes for each of its four pixels.
    EXPECT_FALSE(run("P I A", params("A+B", "A, " + path("a.img") + ", B, " + path("b.img"))));
    EXPECT_EQ(error(), "Images are not the same size.");
    EXPECT_EQ(routine(), "pix_proc.process_algebra");
    EXPECT_EQ(read_bytes(path("out.img")), "");
    EXPECT_FALSE(run("P I A", params("A+B", "A, " + path("a.img") + ", B, " + path("w.img"))));
    EXPECT_EQ(error(), "Image " + path("w.img") + " is not an 8-bit image.");
    // A file cut short after its header.
    write_bytes(path("c.img"), read_bytes(path("a.img")).substr(0, 514));
    EXPECT_FALSE(run("P I A", params("A+B", "A, " + path("a.img") + ", B, " + path("c.img"))));
    EXPECT_EQ(error(), "Unable to read from input file.");
    EXPECT_EQ(routine(), "pix_proc.process_algebra.read_in_data");
}

// 61 x 83 is 5063 pixels. The reference applies @IF(A>B,A-B,0) directly: for i = 1, a is 31 and b
// is 17, giving 14. b is taken modulo 251, so it never exceeds 250, and every reference value fits
// a byte.
TEST_F(Algebra, ManyBlocksMatchAPixelByPixelReference) {
    const int height = 61, width = 83;  // more pixels than one evaluation block
    std::vector<uint8_t> a(height * width), b(height * width), expected(height * width);
    for (int i = 0; i < height * width; ++i) {
        a[i] = static_cast<uint8_t>(i * 31 % 256);
        b[i] = static_cast<uint8_t>(i * 17 % 251);
        const double v = a[i] > b[i] ? a[i] - b[i] : 0;
        expected[i] = static_cast<uint8_t>(v);
    }
    write_image("a.img", 0, height, width, a);
    write_image("b.img", 0, height, width, b);
    ASSERT_TRUE(run("P I A", params("@IF(A>B,A-B,0)", "A, " + path("a.img") + ", B, " + path("b.img")))) << error();
    EXPECT_EQ(pixels_of(path("out.img")), expected);
}

}  // namespace VELDRA_TEST_FILE
