/*
 * Tests the command that creates a new image filled with one value, checking its header byte for
 * byte and the values it refuses. It also tests the binary import commands, which read 8-bit or
 * 16-bit raw samples with a header size, a scale, an offset and a byte-swap flag. The run helper
 * returns false on failure, and error() and routine() give the message and the reporting routine.
 */
#include <gtest/gtest.h>

#include "common/real6.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {
class NewAndRawImport : public RasterCommandTest {};
}  // namespace

TEST_F(NewAndRawImport, NewImageHasTheExactHeaderBytes) {
    // Width 100, height 50 and fill 7: the file is the 512-byte header followed by one byte per
    // pixel.
    ASSERT_TRUE(run("P I N", path("n.img") + ", 100, 50, 7")) << error();
    const std::string all = read_bytes(path("n.img"));
    ASSERT_EQ(all.size(), 512u + 5000u);
    // The initialised header with the fields the command sets.
    OrbHeader expected;
    hdr_init(expected);
    expected.WIDTH = 100;
    expected.HEIGHT = 50;
    // The centre is half the width and half the height.
    expected.X_CENTER = 50;
    expected.Y_CENTER = 25;
    expected.DX = expected.DY = 1;
    expected.MISSING = 7;
    hdr_set_title(expected, "Process Images New");
    EXPECT_EQ(all.substr(0, 512), orb_file_bytes(expected));
    // The same bytes spelled out: every byte not listed is 0.
    std::string literal(512, '\0');
    literal[24] = 8;    // BITS_PER_PIXEL
    literal[30] = 50;   // HEIGHT
    literal[32] = 100;  // WIDTH
    // The title is padded with spaces to 80 bytes: 18 characters, then 62 spaces.
    literal.replace(38, 80, std::string("Process Images New").append(62, ' '));
    literal.replace(132, 6, std::string("\x86\0\0\0\0\x48", 6));  // X_CENTER 50
    literal.replace(138, 6, std::string("\x85\0\0\0\0\x48", 6));  // Y_CENTER 25
    literal[144] = literal[150] = '\x81';                         // DX, DY 1
    literal[169] = '\xff';                                        // UPPER
    literal[170] = 7;                                             // MISSING
    literal[171] = '\x81';                                        // M 1
    EXPECT_EQ(all.substr(0, 512), literal);
    EXPECT_EQ(all.substr(512), std::string(5000, '\x07'));
    // Read back, type 0 gives MISSING 0 whatever the fill.
    EXPECT_EQ(header_of(path("n.img")).MISSING, 0);
}

TEST_F(NewAndRawImport, NewImageRefusesValuesThatDoNotFit) {
    const struct {
        const char *params;
        const char *error;
    } cases[] = {
        {", 40000, 5, 1", "Width 40000 is more than the 32767 pixels an image holds: give a width of 1 to 32767"},
        {", 5, -1, 1", "Height -1 is below 1: give a height of 1 to 32767"},
        {", 0, 5, 1", "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767"},
        {", 5, 5, 300", "Parameter value 300 is outside 0 to 255"},
        {", 5, 5, x", "Unable to convert parameter string to byte"},
    };
    for (const auto &c : cases) {
        // A refused value must leave no file behind.
        EXPECT_FALSE(run("PROCESS IMAGES NEW", path("n.img") + c.params)) << c.params;
        EXPECT_EQ(error(), c.error);
        EXPECT_FALSE(std::filesystem::exists(path("n.img")));
    }
}

TEST_F(NewAndRawImport, EightBitDataIsCopied) {
    std::string raw(10000, '\0');
    // A period of 251 is not a multiple of the 100-pixel row, so a shifted or dropped row would
    // show.
    for (int i = 0; i < 10000; ++i) raw[i] = static_cast<char>(i % 251);
    write_bytes(path("r.raw"), raw);
    // After the paths come width, height, header size, scale, offset and swap flag; 10000 bytes
    // for 100 by 100 pixels are read as one byte each.
    ASSERT_TRUE(run("P M B", path("r.raw") + ", " + path("i.img") + ", 100, 100, 0, 1, 0, N")) << error();
    const std::string all = read_bytes(path("i.img"));
    EXPECT_EQ(all.substr(512), raw);
    const OrbHeader h = header_of(path("i.img"));
    EXPECT_EQ(h.WIDTH, 100);
    EXPECT_EQ(h.HEIGHT, 100);
    EXPECT_EQ(h.IMAGE_TYPE, 0);
    EXPECT_EQ(hdr_title(h), "Process Import Binary" + std::string(59, ' '));
}

// Samples are read low byte first unless the swap flag is y, so bytes 02 01 give 258, or 513 when
// swapped; each is multiplied by the scale, the offset is added, and the result is rounded half to
// even and clamped to 0 to 255.
TEST_F(NewAndRawImport, SixteenBitSamplesAreScaledRoundedAndClamped) {
    const struct {
        std::string bytes;
        const char *scale_offset_swap;
        std::vector<uint8_t> expected;
    } cases[] = {
        {std::string("\x02\x01", 2), "1, 0, N", {255}},                 // 258 clamps to 255
        {std::string("\x02\x01", 2), "0.5, 0, N", {129}},               // 129
        {std::string("\x02\x01", 2), "0.25, 0, y", {128}},              // swapped: 513 * 0.25 = 128.25
        {std::string("\x05\x00", 2), "0.5, 0, N", {2}},                 // 2.5 rounds to even
        {std::string("\x07\x00", 2), "0.5, 0, N", {4}},                 // 3.5 rounds to even
        {std::string("\x01\x00", 2), "1, -2, N", {0}},                  // -1 clamps to 0
        {std::string("\x2C\x01", 2), "1, 0, N", {255}},                 // 300 clamps, not 44
        {std::string("\x0A\x00\x14\x00\x07", 5), "1, 0, N", {10, 20}},  // odd last byte dropped
    };
    for (const auto &c : cases) {
        write_bytes(path("r.raw"), c.bytes);
        ASSERT_TRUE(run("P M B I", path("r.raw") + ", " + path("i.img") + ", 1, 1, 0, " + c.scale_offset_swap))
            << error();
        EXPECT_EQ(pixels_of(path("i.img")), c.expected) << c.scale_offset_swap;
    }
}

TEST_F(NewAndRawImport, HeaderSizeCountsInTheDepthTest) {
    // 20100 bytes with a 100-byte header: 16-bit (the whole size is compared).
    std::string raw(100, 'h');
    // Each sample is 03 00, read as 3; the file holds 100 + 2 * 10000 = 20100 bytes.
    for (int i = 0; i < 10000; ++i) raw += std::string("\x03\x00", 2);
    write_bytes(path("r.raw"), raw);
    ASSERT_TRUE(run("P M B", path("r.raw") + ", " + path("i.img") + ", 100, 100, 100, 1, 0, N")) << error();
    EXPECT_EQ(pixels_of(path("i.img")), std::vector<uint8_t>(10000, 3));
    // A header size past the end of the file.
    EXPECT_FALSE(run("P M B", path("r.raw") + ", " + path("i.img") + ", 1, 1, 30000, 1, 0, N"));
    EXPECT_EQ(routine(), "pix_proc.import_binary");
}

}  // namespace VELDRA_TEST_FILE
