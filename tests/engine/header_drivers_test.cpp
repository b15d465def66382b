#include <gtest/gtest.h>

#include <cerrno>

#include "common/engine_error.h"
#include "common/folder_sync.h"
#include "common/system_reason.h"
#include "grid_image.h"
#include "not_images.h"
#include "raster_fixture.h"

using namespace engine;

namespace {

class HeaderCommands : public RasterCommandTest {
protected:
    std::string image() {
        OrbHeader h;
        h.IMAGE_TYPE = 200;
        h.HEIGHT = 2;
        h.WIDTH = 3;
        h.LOWER = 4;
        h.UPPER = 250;
        hdr_set_title(h, "old title");
        write_bytes(path("h.img"), orb_file_bytes(h, "pixels"));
        return path("h.img");
    }
    static std::string edit_values() {
        return "201, 5, 30, 40, 10.5, -20.25, 15, 20, 0.5, 0.25, 30, 60, 2, 250, 254, 0.01, -1, 2";
    }
};

}  // namespace

TEST_F(HeaderCommands, ChangeEachField) {
    const struct {
        const char *field, *value;
        bool (*check)(const OrbHeader &);
    } cases[] = {
        {"title", "new title", [](const OrbHeader &h) { return hdr_title(h).substr(0, 10) == "new title "; }},
        {"IMAGE_TYPE", "216", [](const OrbHeader &h) { return h.IMAGE_TYPE == 216 && h.BITS_PER_PIXEL == 16; }},
        {"Projection", "7", [](const OrbHeader &h) { return h.PROJECTION == 7; }},
        {"HEIGHT", "12", [](const OrbHeader &h) { return h.HEIGHT == 12; }},
        {"WIDTH", "13", [](const OrbHeader &h) { return h.WIDTH == 13; }},
        {"LAT_CENTER", "45.5", [](const OrbHeader &h) { return h.LAT_CENTER == 45.5; }},
        {"LONG_CENTER", "-120.25", [](const OrbHeader &h) { return h.LONG_CENTER == -120.25; }},
        {"X_CENTER", "1.5", [](const OrbHeader &h) { return h.X_CENTER == 1.5; }},
        {"Y_CENTER", "2.5", [](const OrbHeader &h) { return h.Y_CENTER == 2.5; }},
        {"DX", "0.125", [](const OrbHeader &h) { return h.DX == 0.125; }},
        {"DY", "0.0625", [](const OrbHeader &h) { return h.DY == 0.0625; }},
        {"PARALLEL1", "30", [](const OrbHeader &h) { return h.PARALLEL1 == 30; }},
        {"PARALLEL2", "60", [](const OrbHeader &h) { return h.PARALLEL2 == 60; }},
        {"lower", "3", [](const OrbHeader &h) { return h.LOWER == 3 && h.UPPER == 250; }},
        {"UPPER", "200", [](const OrbHeader &h) { return h.UPPER == 200 && h.LOWER == 4; }},
        {"MISSING", "255", [](const OrbHeader &h) { return h.MISSING == 255; }},
        {"M", "0.5", [](const OrbHeader &h) { return h.M == 0.5; }},
        {"B", "-3", [](const OrbHeader &h) { return h.B == -3; }},
        {"DECIMALS", "3", [](const OrbHeader &h) { return h.DECIMALS == 3; }},
    };
    for (const auto &c : cases) {
        const std::string p = image();
        ASSERT_TRUE(run("P H C", p + ", " + c.field + ", " + c.value)) << c.field << ": " << error();
        EXPECT_TRUE(c.check(header_of(p))) << c.field;
        EXPECT_EQ(read_bytes(p).substr(512), "pixels") << c.field;
    }
}

TEST_F(HeaderCommands, ChangeErrors) {
    const struct {
        const char *params;
        const char *error;
    } cases[] = {
        {", type, 3", "Unable to interpret variable name: TYPE"},
        {", HEIGHT, x", "Unable to parse value for variable: HEIGHT"},
        {", MISSING, 300", "Unable to parse value for variable: MISSING"},
        {", WIDTH, 40000", "Unable to parse value for variable: WIDTH"},
        {", WIDTH, -13", "Width -13 is below 1: give a width of 1 to 32767"},
        {", HEIGHT, 0", "Height 0: the image would be 0 pixels high; give a height of 1 to 32767"},
        {", TITLE", "Unable to parse value for variable: TITLE"},
        {"", "Unable to parse variable name: "},
    };
    for (const auto &c : cases) {
        const std::string p = image();
        const std::string before = read_bytes(p);
        EXPECT_FALSE(run("PROCESS HEADER CHANGE VALUE", p + c.params)) << c.params;
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(routine(), "toplevel.proc_header_change");
        EXPECT_EQ(read_bytes(p), before) << c.params;
    }
    EXPECT_FALSE(run("P H C", path("none.img") + ", LOWER, 3"));
    EXPECT_EQ(routine(), "Common.OpenFile");
    EXPECT_FALSE(std::filesystem::exists(path("none.img")));
    const std::string p = image();
    EXPECT_THROW(run("P H C", p + ", TITLE, " + std::string(81, 't')), RangeError);
    ASSERT_TRUE(run("P H C", p + ", TITLE, " + std::string(80, 't'))) << error();
    EXPECT_EQ(hdr_title(header_of(p)), std::string(80, 't'));
}

TEST_F(HeaderCommands, EditWritesTheWholeHeader) {
    const std::string p = path("e.img");
    ASSERT_TRUE(run("P H E", p + ", My title, " + edit_values())) << error();
    const std::string all = read_bytes(p);
    ASSERT_EQ(all.size(), 512u);
    OrbHeader h;
    hdr_init(h);
    h.IMAGE_TYPE = 201;
    h.PROJECTION = 5;
    h.HEIGHT = 30;
    h.WIDTH = 40;
    h.LAT_CENTER = 10.5;
    h.LONG_CENTER = -20.25;
    h.X_CENTER = 15;
    h.Y_CENTER = 20;
    h.DX = 0.5;
    h.DY = 0.25;
    h.PARALLEL1 = 30;
    h.PARALLEL2 = 60;
    h.LOWER = 2;
    h.UPPER = 250;
    h.MISSING = 254;
    h.M = 0.01;
    h.B = -1;
    h.DECIMALS = 2;
    hdr_set_title(h, "My title");
    EXPECT_EQ(all, orb_file_bytes(h));
    // An existing file keeps its pixels.
    const std::string img = image();
    ASSERT_TRUE(run("P H E", img + ", T, " + edit_values())) << error();
    EXPECT_EQ(read_bytes(img).substr(512), "pixels");
}

TEST_F(HeaderCommands, EditWithAnEmptyTitleWritesABlankTitle) {
    const std::string p = path("e.img");
    ASSERT_TRUE(run("P H E", p + ", , " + edit_values())) << error();
    EXPECT_EQ(hdr_title(header_of(p)), std::string(80, ' '));
    EXPECT_EQ(header_of(p).WIDTH, 40);
}

TEST_F(HeaderCommands, EditRefusesValuesThatDoNotFit) {
    const struct {
        std::string values;
        const char *error;
        const char *routine;
    } cases[] = {
        {"201, 5, 30, 40000, 1, 1, 1, 1, 1, 1, 1, 1, 2, 250, 254, 1, 0, 2",
         "Parameter value 40000 is outside -32768 to 32767",
         "toplevel.getsmallint"},
        {"201, 5, 30, 40, 1, 1, 1, 1, 1, 1, 1, 1, 2, 250, 300, 1, 0, 2",
         "Parameter value 300 is outside 0 to 255",
         "toplevel.getbyte"},
        {"201, 5, 30, 40, 1, 1, 1, 1, 1, 1, 1, 1, 2, 250, 254, 1, 0",
         "Unable to convert parameter string to byte",
         "toplevel.getbyte"},
        {"201, 5, 0, 40, 1, 1, 1, 1, 1, 1, 1, 1, 2, 250, 254, 1, 0, 2",
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "toplevel.proc_header"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(run("PROCESS HEADER EDIT", path("e.img") + ", T, " + c.values));
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(routine(), c.routine);
        EXPECT_FALSE(std::filesystem::exists(path("e.img")));
    }
    EXPECT_THROW(run("P H E", path("e.img") + ", " + std::string(81, 't') + ", " + edit_values()), RangeError);
    ASSERT_TRUE(run("P H E", path("e.img") + ", " + std::string(80, 't') + ", " + edit_values()));
    EXPECT_EQ(hdr_title(header_of(path("e.img"))), std::string(80, 't'));
}

// A header is written only into an image of this system: any other file
// (this program's own exports among them) is refused by the header change
// and the header edit alike, with the reason, and kept byte for byte.
TEST_F(HeaderCommands, OnlyAnImageTakesAHeader) {
    const std::vector<uint8_t> pixels = counting_pixels(30 * 40);
    write_grid_image(path("i.img"), placed_header(30, 40, 0, 0), pixels);
    ASSERT_TRUE(run("P E A", path("i.img") + ", " + path("g.asc"))) << error();
    ASSERT_TRUE(run("P E I", path("i.img") + ", " + path("g.rst"))) << error();
    write_bytes(path("notes.txt"), not_images::text_lines());
    write_bytes(path("map.bna"), not_images::vector_map());
    write_bytes(path("grey.clr"), not_images::colour_table());
    const std::string workbook = not_images::workbook();
    ASSERT_FALSE(workbook.empty());
    write_bytes(path("table.xlsx"), workbook);
    write_grid_image(path("short.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40 - 1));
    write_grid_image(path("deep.img"), placed_header(30, 40, 0, 0, 216), pixels);  // 16 bits: half its pixels
    write_grid_image(path("narrow.img"), placed_header(30, 0, 0, 0), pixels);
    write_bytes(path("small.bna"), "\"a\",\"\",1\r\n1,2\r\n");
    write_grid_image(path("longer.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40 + 7));
    // 4 bits a pixel, two pixels a byte.
    write_grid_image(path("nibble.img"), placed_header(30, 40, 0, 0, 204), counting_pixels(30 * 40 / 2));
    write_grid_image(path("nibble_short.img"), placed_header(30, 40, 0, 0, 204), counting_pixels(30 * 40 / 2 - 1));

    const std::string fewer = " holds fewer pixels than its header announces.";
    const struct {
        const char *file;
        std::string message;  // empty: the header is written
        bool header_reader;   // refused by the header reader itself
    } cases[] = {
        {"g.asc", "Image " + path("g.asc") + fewer, false},
        {"g.rst", "Image " + path("g.rst") + fewer, false},
        {"notes.txt", "Image " + path("notes.txt") + fewer, false},
        {"map.bna", "Image " + path("map.bna") + fewer, false},
        {"grey.clr", "Image " + path("grey.clr") + fewer, false},
        {"table.xlsx", "Image " + path("table.xlsx") + fewer, false},
        {"short.img", "Image " + path("short.img") + fewer, false},
        {"deep.img", "Image " + path("deep.img") + fewer, false},
        {"narrow.img",
         "Image " + path("narrow.img") +
             " has 0 columns and 30 rows; a header is written only into an image with at least one of each",
         false},
        {"small.bna", "Unable to read file \"" + path("small.bna") + "\": Read beyond end of file.", true},
        {"nibble_short.img", "Image " + path("nibble_short.img") + fewer, false},
        {"i.img", "", false},
        {"longer.img", "", false},
        {"nibble.img", "", false},
    };
    const struct {
        const char *command, *values, *routine;
    } commands[] = {
        {"P H C", ", TITLE, changed", "toplevel.proc_header_change"},
        {"P H E", ", changed, 0, 3, 30, 40, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0", "toplevel.proc_header"},
    };
    for (const auto &command : commands) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(command.command) + " " + c.file);
            const std::string before = read_bytes(path(c.file));
            const auto names = entries();
            const bool written = run(command.command, path(c.file) + command.values);
            EXPECT_EQ(entries(), names);
            if (c.message.empty()) {
                ASSERT_TRUE(written) << error();
                EXPECT_EQ(hdr_title(header_of(path(c.file))).substr(0, 8), "changed ");
                EXPECT_EQ(read_bytes(path(c.file)).substr(512), before.substr(512));
                write_bytes(path(c.file), before);
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error(), c.message);
            EXPECT_EQ(routine(), c.header_reader ? "img_hdr.hdr_read" : command.routine);
            EXPECT_EQ(read_bytes(path(c.file)), before);
        }
    }
    // An empty file has nothing to lose: the header edit writes the header
    // into it as into a missing file; the header change finds no header.
    write_bytes(path("empty.img"), "");
    EXPECT_FALSE(run("P H C", path("empty.img") + ", TITLE, changed"));
    EXPECT_EQ(routine(), "img_hdr.hdr_read");
    EXPECT_EQ(read_bytes(path("empty.img")), "");
    ASSERT_TRUE(run("P H E", path("empty.img") + commands[1].values)) << error();
    EXPECT_EQ(read_bytes(path("empty.img")).size(), 512u);
}

// A changed header that cannot replace the old file says why, as every
// other command does, rather than only that the file was not closed.
TEST_F(HeaderCommands, AFailedReplacementKeepsItsReason) {
    const std::string p = image();
    FolderSyncSeam seam(EIO);
    EXPECT_FALSE(run("P H C", p + ", TITLE, changed"));
    EXPECT_EQ(error(), system_reason(EIO) + ".");
}
