// Commands whose output image would have no column or no row, from a
// parameter (a width of 0, a compression factor larger than the image) or
// from an input without pixels, or whose every pixel a factor of 0 would
// make the same, refuse it with the reason and write nothing: the file
// already at the output's name stays byte for byte.
#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class EmptyOutputs : public RasterCommandTest {
protected:
    void SetUp() override {
        RasterCommandTest::SetUp();
        write_image("keep.img", 0, 3, 4, std::vector<uint8_t>(12, 7));
        write_image("in.img", 0, 3, 3, std::vector<uint8_t>(9, 5));
        write_image("narrow.img", 0, 10, 0, {});
        write_bytes(path("rows.txt"), "1\n2\n3\n");
        write_bytes(path("raw.bin"), std::string(12, '\x03'));
        write_bytes(path("two.lst"), path("in.img") + "\r\n" + path("in.img") + "\r\n");
        write_bytes(path("narrow.lst"), path("narrow.img") + "\r\n");
    }
};

// "The image would be 0 pixels wide" as the writer of every image says it.
std::string no_pixels(const std::string &image, int width, int height) {
    return "Image " + image + " would be " + std::to_string(width) + " pixels wide and " + std::to_string(height) +
           " high: an image is at least 1 pixel wide and 1 high";
}

}  // namespace

TEST_F(EmptyOutputs, AreRefusedWithTheReasonAndNothingIsWritten) {
    const std::string keep = path("keep.img"), in = path("in.img"), narrow = path("narrow.img");
    const std::string width0 = "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767";
    const struct {
        const char *command;
        std::string parameters;
        std::string reason;
        const char *routine;
    } cases[] = {
        // Sizes given as parameters.
        {"P I N", keep + ", 0, 30, 9", width0, "pix_proc.process_new"},
        {"P I N",
         keep + ", 30, 0, 9",
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "pix_proc.process_new"},
        {"P I N",
         keep + ", 40000, 3, 9",
         "Width 40000 is more than the 32767 pixels an image holds: give a width of 1 to 32767",
         "pix_proc.process_new"},
        {"P I N", keep + ", 3, -1, 9", "Height -1 is below 1: give a height of 1 to 32767", "pix_proc.process_new"},
        {"P M B", path("raw.bin") + ", " + keep + ", 0, 3, 0, 1, 0, N", width0, "pix_proc.import_binary"},
        {"P M A", path("rows.txt") + ", " + keep + ", 0, 3", width0, "ascii.import_ascii"},
        {"P H E",
         keep + ", T, 201, 5, 30, 0, 10.5, -20.25, 15, 20, 0.5, 0.25, 30, 60, 2, 250, 254, 0.01, -1, 2",
         width0,
         "toplevel.proc_header"},
        {"P H C",
         keep + ", HEIGHT, 0",
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "toplevel.proc_header_change"},
        // Other numbers that would leave no pixel, or only meaningless ones.
        {"P M B",
         path("raw.bin") + ", " + keep + ", 4, 3, 12, 1, 0, N",
         "Header size 12 leaves no pixel data in " + path("raw.bin") +
             ", which holds 12 bytes: give a header size of 0 to 11",
         "pix_proc.import_binary"},
        {"P M B",
         path("raw.bin") + ", " + keep + ", 2, 3, 0, 0, 0, N",  // 12 bytes: 16-bit samples
         "Scale factor 0 would give every pixel of the 16-bit data of " + path("raw.bin") +
             " the same class: give a scale factor other than 0",
         "pix_proc.import_binary"},
        {"P I C",
         in + ", " + keep + ", 0",
         "Compression factor 0 is not valid: it must be 1 to 255.",
         "pix_proc.process_compress"},
        {"P I C",
         in + ", " + keep + ", 4",
         "Compression factor 4: image " + in +
             " is 3 pixels wide and 3 high, so the compressed image would be 0 pixels wide and 0 high; give a "
             "factor of 1 to 3",
         "pix_proc.process_compress"},
        {"P S S",
         path("two.lst") + ", " + keep + ", 0",
         "Factor 0 would make every valid pixel of the sum 0: give a factor other than 0",
         "pix_proc.process_images"},
        {"P S L",
         path("two.lst") + ", " + keep + ", 0",
         "Factor 0 would make every valid pixel of the slope 100: give a factor other than 0",
         "pix_proc.process_images"},
        // Sizes taken from an input without pixels.
        {"P R", in + ", " + narrow + ", " + keep, no_pixels(keep, 0, 10), "img_hdr.hdr_write"},
        {"P I O", path("narrow.lst") + ", " + keep, no_pixels(keep, 0, 10), "img_hdr.hdr_write"},
        {"P S X", path("narrow.lst") + ", " + keep, no_pixels(keep, 0, 10), "img_hdr.hdr_write"},
        {"P I D", narrow + ", " + narrow + ", " + keep, no_pixels(keep, 0, 10), "img_hdr.hdr_write"},
        {"P I A", "A, " + keep + ", A, " + narrow, no_pixels(keep, 0, 10), "img_hdr.hdr_write"},
        {"P E I",
         narrow + ", " + keep,
         "Image " + narrow + " has 0 columns and 10 rows; an IDRISI image holds at least one of each",
         "idrisi.orb_to_idrisi"},
        {"P E A",
         narrow + ", " + keep,
         "Image " + narrow + " has 0 columns and 10 rows; an ASCII grid holds at least one of each",
         "ascii.orb_to_ascii"},
        {"P E E",
         narrow + ", " + keep,
         "Image " + narrow + " has 0 columns and 10 rows; an ERDAS image holds at least one of each",
         "erdas.orb_to_erdas"},
    };
    const std::string before = read_bytes(keep);
    const std::vector<std::string> listed = entries();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + c.parameters);
        EXPECT_FALSE(run(c.command, c.parameters));
        EXPECT_EQ(error(), c.reason);
        EXPECT_EQ(routine(), c.routine);
        EXPECT_EQ(read_bytes(keep), before);
        EXPECT_EQ(entries(), listed);  // no temporary file, no companion left
    }
}

}  // namespace VELDRA_TEST_FILE
