/*
 * Checks conversion between images and plain text grids. Export writes each pixel as a
 * right-aligned number, with one image row on each CRLF-ended line. Import reads a text back into
 * an 8-bit image of a given width and height, with width given before height. The import tests
 * write the text with write_bytes, run the command, and compare the pixels or the pending error
 * and routine. A refused import must leave no output file.
 */
#include "formats/ascii_grid.h"

#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {
class AsciiGrid : public RasterCommandTest {};
}  // namespace

TEST_F(AsciiGrid, ExportWritesAlignedValues) {
    write_image("a.img", 0, 2, 3, {0, 7, 255, 10, 100, 9});
    ASSERT_TRUE(run("P E A", path("a.img") + ", " + path("a.txt"))) << error();
    // For 8-bit pixels each value takes three characters and a blank. Two rows of 3 give "  0   7
    // 255 " and " 10 100   9 ", each ended by CRLF.
    EXPECT_EQ(read_bytes(path("a.txt")), "  0   7 255 \r\n 10 100   9 \r\n");
}

TEST_F(AsciiGrid, SixteenBitExportUsesFiveCharacters) {
    OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.HEIGHT = 1;
    h.WIDTH = 2;
    write_bytes(path("w.img"), orb_file_bytes(h, std::string("\x01\x00\xff\xff", 4)));
    ASSERT_TRUE(run("PROCESS EXPORT ASCII IMAGE", path("w.img") + ", " + path("w.txt"))) << error();
    EXPECT_EQ(read_bytes(path("w.txt")), "    1 65535 \r\n");
}

TEST_F(AsciiGrid, RoundTripIsExact) {
    const int height = 17, width = 29;
    std::vector<uint8_t> px(height * width);
    // i*89 % 256 spreads the values over the 493 pixels. The import below gets width 29 and then
    // height 17, and writes a header titled "Process Import Ascii", padded to 80 characters.
    for (int i = 0; i < height * width; ++i) px[i] = static_cast<uint8_t>(i * 89 % 256);
    write_image("a.img", 0, height, width, px);
    ASSERT_TRUE(run("P E A", path("a.img") + ", " + path("a.txt"))) << error();
    ASSERT_TRUE(run("P M A", path("a.txt") + ", " + path("b.img") + ", 29, 17")) << error();
    EXPECT_EQ(pixels_of(path("b.img")), px);
    const OrbHeader h = header_of(path("b.img"));
    EXPECT_EQ(h.WIDTH, width);
    EXPECT_EQ(h.HEIGHT, height);
    EXPECT_EQ(hdr_title(h), "Process Import Ascii" + std::string(60, ' '));
}

TEST_F(AsciiGrid, ImportReadsRowsLineByLine) {
    const struct {
        const char *text;
        const char *size;
        std::vector<uint8_t> expected;
        const char *error;
    } cases[] = {
        {"1 2 3 4\n5 6 7 8\n", "3, 2", {1, 2, 3, 5, 6, 7}, ""},  // the fourth value is skipped
        {"1\t2\n3\r\n4 5 6\n", "3, 2", {1, 2, 3, 4, 5, 6}, ""},  // values run on over lines
        {"1 2 3 4\r5 6 7 8\r", "3, 2", {1, 2, 3, 5, 6, 7}, ""},  // a CR alone ends a line too
        {"1 2 3 4\r\n5 6 7 8\r\n", "3, 2", {1, 2, 3, 5, 6, 7}, ""},
        {"1 2 3 4 5 6\n", "3, 2", {}, "Unexpected end-of-file in ascii file"},
        {"1 2 3\n4 5\n", "3, 2", {}, "Unexpected end-of-file in ascii file"},
        {"1 x 3\n", "3, 1", {}, "Invalid numeric format: x"},
        {"1 300 3\n", "3, 1", {}, "Value 300 is outside the classes 0 to 255"},
        {"1 -1 3\n", "3, 1", {}, "Value -1 is outside the classes 0 to 255"},
        {"+1 2 3\n", "3, 1", {1, 2, 3}, ""},
    };
    // Each row starts on a new line. Values past the width are passed over up to the line break,
    // while a row short of values runs on into the next line. So a single line of six values
    // leaves the second row short and ends the file early.
    for (const auto &c : cases) {
        write_bytes(path("g.txt"), c.text);
        // Removed first, so that the exists check below shows the refused import created nothing,
        // and no earlier output is mistaken for it.
        std::filesystem::remove(path("g.img"));
        const bool ok = run("P M A I", path("g.txt") + ", " + path("g.img") + ", " + c.size);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        if (!ok) {
            EXPECT_EQ(error(), c.error) << c.text;
            EXPECT_EQ(routine(), "ascii.ascii_to_orb");
            EXPECT_FALSE(std::filesystem::exists(path("g.img"))) << c.text;  // nothing half written
            continue;
        }
        EXPECT_EQ(pixels_of(path("g.img")), c.expected) << c.text;
    }
}

TEST_F(AsciiGrid, ImportRefusesSizesThatDoNotFit) {
    write_bytes(path("g.txt"), "1\n");
    // 40000 is over the 32767-pixel limit, and the message states the range that would be
    // accepted.
    EXPECT_FALSE(run("P M A", path("g.txt") + ", " + path("g.img") + ", 40000, 1"));
    EXPECT_EQ(error(), "Width 40000 is more than the 32767 pixels an image holds: give a width of 1 to 32767");
    EXPECT_FALSE(std::filesystem::exists(path("g.img")));
}

TEST_F(AsciiGrid, LinesOfAnyLengthAreReadButNotValuesOfAnyLength) {
    // A row of 100 values takes 400 characters, and reads back.
    std::vector<uint8_t> row(100);
    for (int i = 0; i < 100; ++i) row[i] = static_cast<uint8_t>(i * 2);
    write_image("wide.img", 0, 1, 100, row);
    ASSERT_TRUE(run("P E A", path("wide.img") + ", " + path("wide.txt"))) << error();
    // 100 values at four characters each make 400, and CRLF brings the total to 402.
    ASSERT_EQ(read_bytes(path("wide.txt")).size(), 402u);
    ASSERT_TRUE(run("P M A", path("wide.txt") + ", " + path("back.img") + ", 100, 1")) << error();
    EXPECT_EQ(pixels_of(path("back.img")), row);
    // A value is read no further than 256 characters: leading zeros make
    // no whole number of 300 characters.
    write_bytes(path("long.txt"), std::string(299, '0') + "1 2\n");
    // 299 zeros and a 1 form one 300-character value. The message is cut to 255 characters:
    // "Invalid numeric format: " takes 24 of them, which leaves 231 zeros.
    EXPECT_FALSE(run("P M A", path("long.txt") + ", " + path("o.img") + ", 2, 1"));
    EXPECT_EQ(error(), "Invalid numeric format: " + std::string(231, '0'));  // cut to 255 characters
    // Nor is a text without blanks or line breaks read whole.
    write_bytes(path("nul.txt"), std::string(100000, '\0'));
    EXPECT_FALSE(run("P M A", path("nul.txt") + ", " + path("o.img") + ", 2, 1"));
    EXPECT_EQ(routine(), "ascii.ascii_to_orb");
    EXPECT_FALSE(std::filesystem::exists(path("o.img")));
    // Nor the rest of a row's line passed over beyond a text's longest
    // line: the refusal names the file and the line.
    write_bytes(path("endless.txt"), "1 2 " + std::string(kMaxTextLine, '3') + "\n");
    EXPECT_FALSE(run("P M A", path("endless.txt") + ", " + path("o.img") + ", 2, 1"));
    EXPECT_EQ(routine(), "ascii.ascii_to_orb");
    EXPECT_NE(error().find("Line 1 of " + path("endless.txt") + " is longer than 1048576 bytes"), std::string::npos)
        << error();
    EXPECT_FALSE(std::filesystem::exists(path("o.img")));
}

}  // namespace VELDRA_TEST_FILE
