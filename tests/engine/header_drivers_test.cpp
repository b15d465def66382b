#include <gtest/gtest.h>

#include <cerrno>

#include "common/engine_error.h"
#include "common/system_reason.h"
#include "file_safety/folder_sync.h"
#include "grid_image.h"
#include "image/foreign_images.h"
#include "not_images.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class HeaderCommands : public RasterCommandTest {
protected:
    // A short folder, so that messages that name a file are read whole.
    std::string folder_name() const override { return "headers"; }
    // The bytes after the header of image(): its 2 rows of 3 pixels and
    // more, room for every header that the tests below write into it.
    static std::string pixels() {
        std::string bytes;
        for (int i = 0; i < 1200; ++i) bytes += static_cast<char>('a' + i % 26);
        return bytes;
    }
    std::string image() {
        OrbHeader h;
        h.IMAGE_TYPE = 200;
        h.HEIGHT = 2;
        h.WIDTH = 3;
        h.LOWER = 4;
        h.UPPER = 250;
        hdr_set_title(h, "old title");
        write_bytes(path("h.img"), orb_file_bytes(h, pixels()));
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
        EXPECT_EQ(read_bytes(p).substr(512), pixels()) << c.field;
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
    EXPECT_EQ(read_bytes(img).substr(512), pixels());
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

// A header is written only where it is this system's: any other kind of
// file (this program's own exports of every format among them) is refused
// by the header change and the header edit alike, saying what it is, and
// kept byte for byte.
TEST_F(HeaderCommands, FilesOfOtherKindsTakeNoHeader) {
    write_grid_image(path("i.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40));
    std::string map;
    for (int i = 1; i <= 60; ++i) {
        map += '"';
        map += std::to_string(i);
        map += "\",\"\",2\r\n10.5,-20.25\r\n11.5,-21.25\r\n";
    }
    write_bytes(path("lines.bna"), map);
    ASSERT_TRUE(run("P E A", path("i.img") + ", " + path("g.asc"))) << error();
    ASSERT_TRUE(run("P E I", path("i.img") + ", " + path("g.rst"))) << error();
    ASSERT_TRUE(run("P E S", path("i.img") + ", " + path("g.grd"))) << error();
    ASSERT_TRUE(run("P E E", path("i.img") + ", " + path("g.lan"))) << error();
    ASSERT_TRUE(run("P E H", path("lines.bna") + ", " + path("o"))) << error();
    write_bytes(path("notes.txt"), not_images::text_lines());
    write_bytes(path("accents.txt"), std::string(600, 'a') + "caf\xe9 \xc3\xa9t\xc3\xa9\r\n");
    write_bytes(path("map.bna"), not_images::vector_map());
    write_bytes(path("grey.clr"), not_images::colour_table());
    const std::string workbook = not_images::workbook();
    ASSERT_FALSE(workbook.empty());
    write_bytes(path("table.xlsx"), workbook);
    write_bytes(path("g.trl"), "TRAIL74" + std::string(2041, '\0'));

    const auto is = [this](const char *file, const std::string &what) {
        return path(file) + " is " + what + ", not an ORB image.";
    };
    const struct {
        const char *file;
        std::string message;
        bool header_reader;  // refused by the header reader itself
    } cases[] = {
        {"g.asc", is("g.asc", "a text file"), false},
        {"g.rst", is("g.rst", "an IDRISI image (its documentation file is " + path("g.doc") + ")"), false},
        {"g.grd", is("g.grd", "a Surfer 6 binary grid"), false},
        {"g.lan", not_an_orb_image(path("g.lan"), "ERDAS 7.4"), true},
        {"g.trl", is("g.trl", "an ERDAS 7.4 trailer or statistics file"), false},
        {"o.shp", is("o.shp", "a shapefile"), false},
        {"o.shx", is("o.shx", "a shapefile"), false},
        {"o.dbf", is("o.dbf", "a dBase table"), false},
        {"notes.txt", is("notes.txt", "a text file"), false},
        {"accents.txt", is("accents.txt", "a text file"), false},
        {"map.bna", is("map.bna", "a text file"), false},
        {"grey.clr", is("grey.clr", "a text file"), false},
        {"table.xlsx", is("table.xlsx", "a zip package (a workbook)"), false},
    };
    const struct {
        const char *command, *values, *routine;
    } commands[] = {
        {"P H C", ", TITLE, changed", "toplevel.proc_header_change"},
        {"P H E", ", changed, 0, 3, 3, 4, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0", "toplevel.proc_header"},
    };
    for (const auto &command : commands) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(command.command) + " " + c.file);
            const std::string before = read_bytes(path(c.file));
            ASSERT_GE(before.size(), 512u);
            const auto names = entries();
            EXPECT_FALSE(run(command.command, path(c.file) + command.values));
            EXPECT_EQ(error(), c.message);
            EXPECT_EQ(routine(), c.header_reader ? "img_hdr.hdr_read" : command.routine);
            EXPECT_EQ(read_bytes(path(c.file)), before);
            EXPECT_EQ(entries(), names);
        }
    }
}

// What each command asks of a file that reads as a header: the change, a
// header of this system; the edit, any file but of another kind. Either
// writes only a header whose pixels the file holds after its first 512
// bytes; a file that does not take it is kept.
TEST_F(HeaderCommands, AHeaderIsWrittenOnlyWhereTheFileHoldsItsPixels) {
    const std::vector<uint8_t> pixels = counting_pixels(30 * 40);
    write_grid_image(path("i.img"), placed_header(30, 40, 0, 0), pixels);
    write_grid_image(path("short.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40 - 1));
    write_grid_image(path("deep.img"), placed_header(30, 40, 0, 0, 216), pixels);  // 16 bits: half its pixels
    write_grid_image(path("narrow.img"), placed_header(30, 0, 0, 0), pixels);
    write_grid_image(path("longer.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40 + 7));
    // 4 bits a pixel, two pixels a byte.
    write_grid_image(path("nibble.img"), placed_header(30, 40, 0, 0, 204), counting_pixels(30 * 40 / 2));
    write_grid_image(path("nibble_short.img"), placed_header(30, 40, 0, 0, 204), counting_pixels(30 * 40 / 2 - 1));
    write_bytes(path("small.bin"), std::string("\0\1\2", 3));

    // The refusal of a header of 30 rows of 40 pixels of `bits` bits by a
    // file that holds `held` bytes after its first 512.
    const auto no_room = [this](const char *file, int bits, int held) {
        return "Header not written: it would announce 30 rows of 40 pixels of " + std::to_string(bits) + " bits (" +
               std::to_string(30 * 40 * bits / 8) + " bytes), and " + path(file) + " holds " + std::to_string(held) +
               " after its first 512.";
    };
    const struct {
        const char *file;
        std::string change, edit;  // the messages; empty: the header is written
    } cases[] = {
        {"i.img", "", ""},
        {"longer.img", "", ""},
        {"nibble.img", "", no_room("nibble.img", 8, 600)},
        {"short.img", no_room("short.img", 8, 1199), no_room("short.img", 8, 1199)},
        {"deep.img", no_room("deep.img", 16, 1200), ""},
        {"narrow.img",
         "Image " + path("narrow.img") +
             " has 0 columns and 30 rows; a header is written only into an image with at least one of each",
         ""},
        {"nibble_short.img", no_room("nibble_short.img", 4, 599), no_room("nibble_short.img", 8, 599)},
        {"small.bin",
         "Unable to read file \"" + path("small.bin") + "\": Read beyond end of file.",
         "Unable to read file \"" + path("small.bin") + "\": Read beyond end of file."},
    };
    const struct {
        const char *command, *values, *routine;
    } commands[] = {
        {"P H C", ", TITLE, changed", "toplevel.proc_header_change"},
        {"P H E", ", changed, 0, 3, 30, 40, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0", "toplevel.proc_header"},
    };
    for (const auto &command : commands) {
        const bool edit = std::string(command.command) == "P H E";
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(command.command) + " " + c.file);
            const std::string &message = edit ? c.edit : c.change;
            const std::string before = read_bytes(path(c.file));
            const auto names = entries();
            const bool written = run(command.command, path(c.file) + command.values);
            EXPECT_EQ(entries(), names);
            if (message.empty()) {
                ASSERT_TRUE(written) << error();
                EXPECT_EQ(hdr_title(header_of(path(c.file))).substr(0, 8), "changed ");
                EXPECT_EQ(read_bytes(path(c.file)).substr(512), before.substr(512));
                write_bytes(path(c.file), before);
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error(), message);
            EXPECT_EQ(routine(), std::string(c.file) == "small.bin" ? "img_hdr.hdr_read" : command.routine);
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

// A change that would announce more pixels than the image holds (a HEIGHT
// typed wrong, a depth of 16 bits for an 8-bit image) is refused before
// anything is written, so the image stays as it was and takes the next
// change; one that announces no more is written.
TEST_F(HeaderCommands, AChangeThatWouldAnnounceMorePixelsIsRefused) {
    const struct {
        const char *field, *value;
        std::string announced;  // empty: written
    } cases[] = {
        {"HEIGHT", "60", "60 rows of 12 pixels of 8 bits (720 bytes)"},
        {"HEIGHT", "11", "11 rows of 12 pixels of 8 bits (132 bytes)"},
        {"WIDTH", "13", "10 rows of 13 pixels of 8 bits (130 bytes)"},
        {"IMAGE_TYPE", "216", "10 rows of 12 pixels of 16 bits (240 bytes)"},
        {"HEIGHT", "10", ""},
        {"HEIGHT", "9", ""},
        {"WIDTH", "6", ""},
        {"IMAGE_TYPE", "204", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        write_grid_image(path("i.img"), placed_header(10, 12, 0, 0), counting_pixels(120));
        const std::string before = read_bytes(path("i.img"));
        const bool written = run("P H C", path("i.img") + ", " + c.field + ", " + c.value);
        if (c.announced.empty()) {
            ASSERT_TRUE(written) << error();
            EXPECT_EQ(read_bytes(path("i.img")).substr(512), before.substr(512));
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error(),
                  "Header not written: it would announce " + c.announced + ", and " + path("i.img") +
                      " holds 120 after its first 512.");
        EXPECT_EQ(routine(), "toplevel.proc_header_change");
        EXPECT_EQ(read_bytes(path("i.img")), before);
        ASSERT_TRUE(run("P H C", path("i.img") + ", TITLE, next")) << error();
    }
}

// The header edit of a missing name makes the header alone, 512 bytes:
// the header change and the edit take it again (it holds no pixels by
// design), and the map burn, which needs pixels, refuses it. A file of 512
// bytes that was not written so is no header alone.
TEST_F(HeaderCommands, TheHeaderAloneTakesChangesAndEdits) {
    const std::string h = path("h.img");
    const std::string edit = ", made, 200, 3, 10, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0";
    ASSERT_TRUE(run("P H E", h + edit)) << error();
    ASSERT_TRUE(run("P H C", h + ", TITLE, changed")) << error();
    EXPECT_EQ(hdr_title(header_of(h)).substr(0, 8), "changed ");
    ASSERT_TRUE(run("P H C", h + ", HEIGHT, 60")) << error();
    EXPECT_EQ(header_of(h).HEIGHT, 60);
    ASSERT_TRUE(run("P H E", h + edit)) << error();
    EXPECT_EQ(header_of(h).HEIGHT, 10);
    EXPECT_EQ(read_bytes(h).size(), 512u);
    write_bytes(path("m.bna"), "\"17\",\"\",1\r\n0.5,-0.5\r\n");
    EXPECT_FALSE(run("P I M", path("m.bna") + ", " + h));
    EXPECT_EQ(error(), "Image " + h + " holds fewer pixels than its header announces.");

    // 512 bytes whose first bytes are not those of a header of this system.
    std::string preamble = read_bytes(h);
    preamble[0] = '\x7f';
    write_bytes(path("p.bin"), preamble);
    EXPECT_FALSE(run("P H C", path("p.bin") + ", TITLE, changed"));
    EXPECT_EQ(error(), "Image " + path("p.bin") + " holds fewer pixels than its header announces.");
    EXPECT_FALSE(run("P H E", path("p.bin") + edit));
    EXPECT_EQ(error(),
              "Header not written: it would announce 10 rows of 12 pixels of 8 bits (120 bytes), and " + path("p.bin") +
                  " holds 0 after its first 512.");
    EXPECT_EQ(read_bytes(path("p.bin")), preamble);
}

// The header edit keeps an existing file's bytes beyond the header: raw
// pixels behind a preamble of 512 bytes of their own take a header whose
// pixels they hold, as an image does, whatever lies beyond those pixels
// (a trailer, more rows); a header that announces more is refused.
TEST_F(HeaderCommands, TheEditGivesARawFileAHeader) {
    std::string preamble;
    for (int i = 0; i < 512; ++i) preamble += static_cast<char>(i % 256);
    const struct {
        int held;           // bytes after the preamble
        const char *sides;  // the edit's rows and columns
        bool written;
    } cases[] = {
        {120, "10, 12", true},
        {121, "10, 12", true},
        {130, "10, 12", true},
        {220, "10, 12", true},
        {120, "10, 11", true},
        {120, "1, 1", true},
        {119, "10, 12", false},
        {120, "11, 12", false},
        {120, "10, 13", false},
        {0, "10, 12", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " bytes, " + c.sides);
        const std::vector<uint8_t> pixels = counting_pixels(c.held, 7);
        const std::string raw = preamble + std::string(pixels.begin(), pixels.end());
        write_bytes(path("raw.img"), raw);
        const bool written = run(
            "P H E", path("raw.img") + ", made, 200, 3, " + c.sides + ", 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0");
        if (!c.written) {
            EXPECT_FALSE(written);
            EXPECT_NE(
                error().find(", and " + path("raw.img") + " holds " + std::to_string(c.held) + " after its first 512."),
                std::string::npos)
                << error();
            EXPECT_EQ(read_bytes(path("raw.img")), raw);
            continue;
        }
        ASSERT_TRUE(written) << error();
        EXPECT_EQ(read_bytes(path("raw.img")).substr(512), raw.substr(512));
        EXPECT_EQ(hdr_title(header_of(path("raw.img"))).substr(0, 5), "made ");
    }
}

// An image whose header announces more rows than the file holds (a cut
// copy, another program's, or a HEIGHT typed wrong before such a change was
// refused) is put right by the change that makes it fit its pixels, as by
// a whole header edit; a change that leaves it announcing more is refused,
// the file kept.
TEST_F(HeaderCommands, AShortImageIsPutRightByTheChangeThatMakesItFit) {
    const struct {
        const char *command, *values;
        int height;  // the rows announced afterwards; 60: refused
    } cases[] = {
        {"P H C", "TITLE, x", 60},
        {"P H C", "HEIGHT, 11", 60},
        {"P H C", "WIDTH, 6", 60},         // 60 rows of 6 pixels: 360 bytes
        {"P H C", "IMAGE_TYPE, 204", 60},  // 60 rows of 12 pixels of 4 bits: 360 bytes
        {"P H C", "HEIGHT, 10", 10},
        {"P H C", "HEIGHT, 5", 5},
        {"P H E", "made, 200, 3, 10, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0", 10},
        {"P H E", "made, 200, 3, 11, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0", 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.values);
        write_grid_image(path("tall.img"), placed_header(60, 12, 0, 0), counting_pixels(120));
        const std::string tall = read_bytes(path("tall.img"));
        const bool written = run(c.command, path("tall.img") + ", " + c.values);
        EXPECT_EQ(read_bytes(path("tall.img")).substr(512), tall.substr(512));
        EXPECT_EQ(header_of(path("tall.img")).HEIGHT, c.height);
        if (c.height != 60) {
            EXPECT_TRUE(written) << error();
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error().find(", and " + path("tall.img") + " holds 120 after its first 512."), std::string::npos)
            << error();
        EXPECT_EQ(read_bytes(path("tall.img")), tall);
    }
    // A map burn needs pixels: a short image stays refused there.
    write_grid_image(path("tall.img"), placed_header(60, 12, 0, 0), counting_pixels(120));
    write_bytes(path("m.bna"), "\"17\",\"\",1\r\n0.5,-0.5\r\n");
    EXPECT_FALSE(run("P I M", path("m.bna") + ", " + path("tall.img")));
    EXPECT_EQ(error(), "Image " + path("tall.img") + " holds fewer pixels than its header announces.");
}

// A changed header that cannot replace the old file says why, as every
// other command does, rather than only that the file was not closed.
TEST_F(HeaderCommands, AFailedReplacementKeepsItsReason) {
    const std::string p = image();
    FolderSyncSeam seam(EIO);
    EXPECT_FALSE(run("P H C", p + ", TITLE, changed"));
    EXPECT_EQ(error(), system_reason(EIO) + ".");
}

}  // namespace VELDRA_TEST_FILE
