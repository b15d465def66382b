/*
 * Tests the import of ERDAS 7.4 LAN and GIS images, their export, and the conversion of trailer
 * files to colour table text, all by running the engine's commands on files built here. lan_bytes
 * writes a header in either of the two layouts and appends the pixels, and sta_bytes writes
 * statistics records. Each test then checks the pixels and header of out.img, or the error text,
 * the routine() that raised it, and that no output was left behind. Imports of three bands become
 * colour cube classes, while one-band and GIS images are copied as a single band.
 */
#include "formats/erdas_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/byte_order.h"
#include "grid_image.h"
#include "image/projections.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// An ERDAS image in either header layout, built by the test.
struct LanImage {
    // Chooses which header lan_bytes writes: 128 bytes with 16-bit counts, or 144 bytes with
    // 32-bit counts.
    ErdasLayout layout = ErdasLayout::Published128;
    int pack_type = 0;
    int bands = 1;
    int columns = 0;
    int rows = 0;
    float map_x = 0;  // centre (published) or corner (older) of the upper-left pixel
    float map_y = 0;
    float cell_width = 0;
    float cell_height = 0;
    // Copied without its terminator, so a six-character mark fills exactly the first six bytes;
    // the refusal tests swap in another mark to fail the check.
    const char *magic = "HEAD74";
};

// Builds a whole image file as the header followed directly by `data`, with nothing between them
// and no padding added. The header starts as zeros, so any field not set here stays 0. The
// published layout stores pack type and bands as 16-bit values at 6 and 8, the sizes as 32-bit
// values at 16 and 20, and the map fields from 112. The older layout uses 32-bit values
// throughout, at 8, 12, 24 and 28, with the map fields from 128.
std::string lan_bytes(const LanImage &s, const std::vector<uint8_t> &data) {
    const bool published = s.layout == ErdasLayout::Published128;
    std::string h(published ? 128 : 144, '\0');
    auto *b = reinterpret_cast<uint8_t *>(h.data());
    std::memcpy(b, s.magic, std::strlen(s.magic));
    if (published) {
        store_i16le(b + 6, static_cast<int16_t>(s.pack_type));
        store_i16le(b + 8, static_cast<int16_t>(s.bands));
        store_i32le(b + 16, s.columns);
        store_i32le(b + 20, s.rows);
        store_i16le(b + 88, 99);
        store_f32le(b + 112, s.map_x);
        store_f32le(b + 116, s.map_y);
        store_f32le(b + 120, s.cell_width);
        store_f32le(b + 124, s.cell_height);
    } else {
        store_i32le(b + 8, s.pack_type);
        store_i32le(b + 12, s.bands);
        store_i32le(b + 24, s.columns);
        store_i32le(b + 28, s.rows);
        store_i32le(b + 96, 99);
        store_f32le(b + 128, s.map_x);
        store_f32le(b + 132, s.map_y);
        store_f32le(b + 136, s.cell_width);
        store_f32le(b + 140, s.cell_height);
    }
    return h + std::string(data.begin(), data.end());
}

// A statistics file of one record per (mean, deviation).
std::string sta_bytes(const std::vector<std::pair<float, float>> &bands) {
    // Each record is 1152 bytes of zeros holding the mark, the mean at offset 12 and the deviation
    // at 24; records follow in band order.
    std::string all;
    for (const auto &[mean, deviation] : bands) {
        std::string r(1152, '\0');
        auto *b = reinterpret_cast<uint8_t *>(r.data());
        std::memcpy(b, "TRAIL74", 7);
        store_f32le(b + 12, mean);
        store_f32le(b + 24, deviation);
        all += r;
    }
    return all;
}

class Erdas : public RasterCommandTest {
protected:
    // The band list names the bands for red, green and blue, in that order; the output always goes
    // to out.img.
    bool import(const std::string &lan, const std::string &bands = "1, 1, 1") {
        return run("PROCESS IMPORT ERDAS", path(lan) + ", " + path("out.img") + ", " + bands);
    }
    std::vector<uint8_t> imported() { return pixels_of(path("out.img")); }
};

}  // namespace

TEST_F(Erdas, BothHeaderLayoutsImportToTheSamePlace) {
    // A 4 x 3 image of 0.5-degree pixels whose upper-left corner lies at
    // 10 E, 50 N: the published layout holds the pixel centre, the older
    // one the corner.
    const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The published pixel centre is the corner plus half a cell: 10 + 0.25 = 10.25 and 50 - 0.25 =
    // 49.75. The older copy below keeps the corner, 10 and 50.
    LanImage published{
        .columns = 4, .rows = 3, .map_x = 10.25f, .map_y = 49.75f, .cell_width = 0.5f, .cell_height = 0.5f};
    LanImage older = published;
    older.layout = ErdasLayout::Older144;
    older.map_x = 10;
    older.map_y = 50;
    // Both layouts must give identical results, which shows the half-cell shift is applied only to
    // the older corner form.
    for (const LanImage &lan_image : {published, older}) {
        write_bytes(path("a.lan"), lan_bytes(lan_image, px));
        ASSERT_TRUE(import("a.lan")) << error();
        EXPECT_EQ(imported(), px);
        const OrbHeader h = header_of(path("out.img"));
        EXPECT_EQ(h.PROJECTION, 3);
        EXPECT_EQ(h.WIDTH, 4);
        EXPECT_EQ(h.HEIGHT, 3);
        EXPECT_DOUBLE_EQ(h.DX, 0.5);
        EXPECT_DOUBLE_EQ(h.DY, 0.5);
        // Worked: centre column 1.0 and row 0.5 from the upper-left centre give 10.25 + 1.0 * 0.5
        // = 10.75 E and 49.75 - 0.5 * 0.5 = 49.5 N, the values checked below.
        EXPECT_DOUBLE_EQ(h.X_CENTER, 1.0);
        EXPECT_DOUBLE_EQ(h.Y_CENTER, 0.5);
        EXPECT_DOUBLE_EQ(h.LONG_CENTER, 10.75);
        EXPECT_DOUBLE_EQ(h.LAT_CENTER, 49.5);
        EXPECT_EQ(hdr_title(h).substr(0, 21), "Process Import Erdas ");
    }
}

TEST_F(Erdas, FourBitRowsHoldTwoPixelsPerByteAndOddRowsARoundedUpByte) {
    // Two bands of 3 columns and 2 rows: each band row takes 2 bytes.
    LanImage s{.pack_type = 1, .bands = 2, .columns = 3, .rows = 2};
    // The band rows alternate within each image row, high nibble first, and the trailing nibble of
    // each 2-byte band row is dropped. So band 1 reads 0x12 0x30 as 1, 2, 3, and band 2 reads 0xAB
    // 0xC0 as 10, 11, 12.
    write_bytes(path("f.lan"),
                lan_bytes(s,
                          {0x12,
                           0x30,
                           0xAB,
                           0xC0,  // row 0: band 1, band 2
                           0x45,
                           0x60,
                           0xDE,
                           0xF0}));  // row 1
    ASSERT_TRUE(import("f.lan", "1, 1, 1")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(import("f.lan", "2, 2, 2")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));

    // Four columns fill two bytes exactly, so no nibble is dropped here.
    s = LanImage{.pack_type = 1, .columns = 4, .rows = 1};
    write_bytes(path("g.lan"), lan_bytes(s, {0x12, 0x34}));
    ASSERT_TRUE(import("g.lan")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Erdas, GisImagesAndOneBandImagesIgnoreTheBandNumbers) {
    // A GIS file is one band of classes whatever its header says.
    LanImage gis{.bands = 3, .columns = 2, .rows = 2};
    // The header claims three bands, but only the first four bytes are read as the image; the
    // bytes of 9 must not appear.
    write_bytes(path("scene.gis"), lan_bytes(gis, {1, 2, 3, 4, 9, 9, 9, 9}));
    ASSERT_TRUE(import("scene.gis", "3, 2, 1")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{1, 2, 3, 4}));
    // So is a 4-bit GIS file, of rows rounded up to whole bytes.
    gis = LanImage{.pack_type = 1, .columns = 3, .rows = 2};
    // An upper-case extension is recognised as GIS too.
    write_bytes(path("SCENE4.GIS"), lan_bytes(gis, {0x12, 0x30, 0x45, 0x60}));
    ASSERT_TRUE(import("SCENE4.GIS")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // A one-band LAN image is band 1 whatever the parameters.
    write_bytes(path("one.lan"), lan_bytes(LanImage{.columns = 2, .rows = 1}, {7, 8}));
    ASSERT_TRUE(import("one.lan", "4, 4, 4")) << error();
    EXPECT_EQ(imported(), (std::vector<uint8_t>{7, 8}));
}

TEST_F(Erdas, ThreeBandsBecomeColourCubeClasses) {
    // Three bands of one row of three pixels; red, green and blue are
    // bands 3, 2 and 1.
    const LanImage s{.bands = 3, .columns = 3, .rows = 1};
    write_bytes(path("c.lan"),
                lan_bytes(s,
                          {0,
                           255,
                           128,  // band 1 (blue)
                           0,
                           255,
                           51,  // band 2 (green)
                           128,
                           255,
                           0}));  // band 3 (red)
    // Classes are red + 6 * green + 36 * blue, each level from 0 to 5 taken as round(value * 5 /
    // 255). Pixel 1 is red 128 only, giving 3; pixel 2 is all 255, giving 215; pixel 3 is green 51
    // and blue 128.
    ASSERT_TRUE(import("c.lan", "3, 2, 1")) << error();
    // 128 of 0..255 is level round(2.5098) = 3; 51 is round(1.0) = 1.
    EXPECT_EQ(imported(), (std::vector<uint8_t>{3, 5 + 30 + 180, 0 + 6 * 1 + 36 * 3}));

    // Ranges from the statistics file (found in any case): band 3 from mean
    // 100 and deviation 60 is 0 to 220; band 2 of deviation 0 meets at 51;
    // band 1 from 128 +- 50 is 28 to 228.
    write_bytes(path("c.sta"), sta_bytes({{128, 50}, {51, 0}, {100, 60}}));
    // The stated ranges match mean plus or minus two deviations: 128 +- 100 gives 28..228, and 100
    // +- 120 gives -20..220, whose low end is held at 0. Pixel 1's blue 0 lies below 28 and
    // becomes level 0.
    ASSERT_TRUE(import("c.lan", "3, 2, 1")) << error();
    // red 128 of 0..220: round(2.909) = 3; green at or below the meeting
    // bounds: 0, above them: 5; blue 128 of 28..228: round(2.5) = 2 (halves
    // to even).
    EXPECT_EQ(imported(), (std::vector<uint8_t>{3, 5 + 30 + 180, 36 * 2}));
}

TEST_F(Erdas, BrokenStatisticsFailTheImport) {
    const LanImage s{.bands = 3, .columns = 1, .rows = 1};
    write_bytes(path("c.lan"), lan_bytes(s, {1, 2, 3}));
    // Every case fails in the routine that sets the colour ranges, after the image header itself
    // has been accepted.
    const struct {
        std::string sta;
        const char *error;
    } cases[] = {
        {sta_bytes({{10, 1}, {10, 1}}), "Error while reading in stats from "},  // two records of three
        {"TRAIL74", "Error while reading in stats from "},
        {std::string(3 * 1152, 'x'), "Error while reading in stats from "},
        {sta_bytes({{400, 10}, {10, 1}, {10, 1}}), "a class range that a byte cannot hold"},
        {sta_bytes({{-50, 10}, {10, 1}, {10, 1}}), "a class range that a byte cannot hold"},
    };
    // The file is named c.STA in upper case, so it is still found as the statistics of c.lan; each
    // case overwrites the previous one.
    for (const auto &c : cases) {
        write_bytes(path("c.STA"), c.sta);
        EXPECT_FALSE(import("c.lan", "1, 2, 3"));
        EXPECT_NE(error().find(c.error), std::string::npos) << error();
        EXPECT_EQ(routine(), "erdas.lan_to_orb.SetErdasColorRanges");
        EXPECT_FALSE(std::filesystem::exists(path("out.img")));
    }
}

// A header of the older layout may announce up to 2147483647 bands: the
// statistics are read no further than the records the file holds, so the
// import ends at once with the first missing record.
TEST_F(Erdas, StatisticsOfAHeaderWithCountlessBandsEndAtTheFileEnd) {
    const LanImage s{.layout = ErdasLayout::Older144, .bands = 2147483647, .columns = 30, .rows = 20};
    // Only three bands of pixels follow the header. The failure asked for is the statistics
    // running out at band 4, not the pixel read.
    write_bytes(path("h.lan"), lan_bytes(s, std::vector<uint8_t>(30 * 20 * 3, 7)));
    write_bytes(path("h.sta"), sta_bytes({{10, 1}, {10, 1}, {10, 1}}));
    EXPECT_FALSE(import("h.lan", "1, 2, 3"));
    EXPECT_NE(error().find("Error while reading in stats from "), std::string::npos) << error();
    EXPECT_NE(error().find(" for band 4"), std::string::npos) << error();
    EXPECT_EQ(routine(), "erdas.lan_to_orb.SetErdasColorRanges");
    EXPECT_FALSE(std::filesystem::exists(path("out.img")));
}

// The routine named in each case shows how far the import got: the header reader, the band and
// size checks, or one of the two pixel readers.
TEST_F(Erdas, ImportRefusals) {
    const struct {
        std::string bytes;
        const char *bands;
        const char *error;
        const char *routine;
    } cases[] = {
        {lan_bytes(LanImage{.columns = 1, .rows = 1, .magic = "HEADER"}, {0}),
         "1, 1, 1",
         "READ_ERDAS_HDR: Apparently not an ERDAS 7.4 image",
         "erd_hdr.READ_ERDAS_HDR"},
        {"HEAD74", "1, 1, 1", "Error reading in ERDAS header", "erd_hdr.READ_ERDAS_HDR"},
        {lan_bytes(LanImage{.pack_type = 2, .columns = 1, .rows = 1}, {0, 0}),
         "1, 1, 1",
         "Only 4- and 8-bit ERDAS 7.4 LAN and GIS images supported",
         "erdas.erdas_to_orb"},
        {lan_bytes(LanImage{.bands = 2, .columns = 1, .rows = 1}, {0, 0}),
         "3, 3, 3",
         "Band 3 is not among the bands 1 to 2 of ",
         "erdas.erdas_to_orb"},
        {lan_bytes(LanImage{.bands = 2, .columns = 1, .rows = 1}, {0, 0}),
         "1, 2, 0",
         "Band 0 is not among the bands 1 to 2 of ",
         "erdas.erdas_to_orb"},
        {lan_bytes(LanImage{.bands = 0, .columns = 1, .rows = 1}, {}),
         "1, 1, 1",
         " has no bands",
         "erdas.erdas_to_orb"},
        {lan_bytes(LanImage{.columns = 40000, .rows = 1}, {}),
         "1, 1, 1",
         " has 40000 columns and 1 rows",
         "erdas.erdas_to_orb"},
        {lan_bytes(LanImage{.columns = 2, .rows = 2}, {1, 2, 3}),
         "1, 1, 1",
         "Error reading ERDAS lan image",
         "erdas.OneBandLanToOrb"},
        {lan_bytes(LanImage{.bands = 3, .columns = 2, .rows = 1}, {1, 2, 3, 4, 5}),
         "1, 2, 3",
         "Error reading ERDAS lan image",
         "erdas.lan_to_orb"},
    };
    // After any refusal, out.img must not exist, so a half-written result is never left in place.
    for (const auto &c : cases) {
        write_bytes(path("bad.lan"), c.bytes);
        EXPECT_FALSE(import("bad.lan", c.bands)) << c.error;
        EXPECT_NE(error().find(c.error), std::string::npos) << error();
        EXPECT_EQ(routine(), c.routine);
        EXPECT_FALSE(std::filesystem::exists(path("out.img"))) << c.error;
    }
}

TEST_F(Erdas, ExportWritesThePublishedHeaderAndThePixels) {
    // A geographic image of 3 x 2 pixels of 0.25 degrees whose upper-left
    // pixel centre lies at 20 E, 10 N.
    const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6};
    write_image("g.img", 0, 2, 3, px);
    OrbHeader h = header_of(path("g.img"));
    h.PROJECTION = 3;
    h.X_CENTER = 1;
    h.Y_CENTER = 0.5;
    h.LONG_CENTER = 20.25;
    h.LAT_CENTER = 9.875;
    h.DX = h.DY = 0.25;
    write_bytes(path("g.img"), orb_file_bytes(h, px));

    // The command runs with the input and output paths only; the export writes the published
    // layout, whose map fields hold the upper-left pixel centre.
    ASSERT_TRUE(run("P E E", path("g.img") + ", " + path("g.lan"))) << error();
    const std::string lan = read_bytes(path("g.lan"));
    ASSERT_EQ(lan.size(), 128u + 6);
    const auto *b = reinterpret_cast<const uint8_t *>(lan.data());
    EXPECT_EQ(lan.substr(0, 6), "HEAD74");
    EXPECT_EQ(load_i16le(b + 6), 0);
    EXPECT_EQ(load_i16le(b + 8), 1);
    EXPECT_EQ(load_i32le(b + 16), 3);
    EXPECT_EQ(load_i32le(b + 20), 2);
    EXPECT_EQ(load_i16le(b + 88), 99);
    // Worked: 20.25 - 1 * 0.25 = 20.0 and 9.875 + 0.5 * 0.25 = 10.0.
    EXPECT_EQ(load_f32le(b + 112), 20.0f);
    EXPECT_EQ(load_f32le(b + 116), 10.0f);
    EXPECT_EQ(load_f32le(b + 120), 0.25f);
    EXPECT_EQ(load_f32le(b + 124), 0.25f);
    EXPECT_EQ(lan.substr(128), std::string(px.begin(), px.end()));

    // Back again: the same pixel centres.
    ASSERT_TRUE(import("g.lan")) << error();
    const OrbHeader back = header_of(path("out.img"));
    double lat = 0, lon = 0, lat_back = 0, lon_back = 0;
    // The round trip is checked by the map position of the first and last pixel centres, not by
    // the raw header values, within 1e-5 degrees.
    for (const auto &[row, col] : {std::pair{0.0, 0.0}, std::pair{1.0, 2.0}}) {
        ASSERT_TRUE(rowcol_to_latlon(map_grid(h), row, col, lat, lon));
        ASSERT_TRUE(rowcol_to_latlon(map_grid(back), row, col, lat_back, lon_back));
        EXPECT_NEAR(lat_back, lat, 1e-5);
        EXPECT_NEAR(lon_back, lon, 1e-5);
    }
    EXPECT_EQ(imported(), px);
}

// With cells of 2, the upper-left centre is the centre value minus the centre offset times 2. For
// width 4 that is 5 - 1.5 * 2 = 2; for width 1 the offset is 0, so 5 stays. The y value likewise
// rises by height - 1 from -5.
TEST_F(Erdas, ExportOfOneColumnOrRowTakesTheOuterEdges) {
    for (const auto &[height, width] : {std::pair{1, 4}, std::pair{4, 1}, std::pair{1, 1}}) {
        const OrbHeader h = grid_header(0, height, width, 3, -5, 5, (width - 1) / 2.0, (height - 1) / 2.0, 2, 2);
        write_bytes(path("o.img"), orb_file_bytes(h, std::string(height * width, '\x07')));
        ASSERT_TRUE(run("P E E I", path("o.img") + ", " + path("o.lan"))) << error();
        const std::string lan = read_bytes(path("o.lan"));
        const auto *b = reinterpret_cast<const uint8_t *>(lan.data());
        EXPECT_EQ(load_f32le(b + 120), 2.0f);
        EXPECT_EQ(load_f32le(b + 124), 2.0f);
        EXPECT_EQ(load_f32le(b + 112), 5.0f - (width - 1));
        EXPECT_EQ(load_f32le(b + 116), -5.0f + (height - 1));
    }
}

// Image type 216 with two bytes for its one pixel must be refused before any output file is
// created.
TEST_F(Erdas, ExportRefusesSixteenBitImages) {
    OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.HEIGHT = 1;
    h.WIDTH = 1;
    write_bytes(path("w.img"), orb_file_bytes(h, std::string(2, '\0')));
    EXPECT_FALSE(run("P E E", path("w.img") + ", " + path("w.lan")));
    EXPECT_EQ(error(), "Only 8-bit images can be exported to ERDAS 7.4 LAN images");
    EXPECT_FALSE(std::filesystem::exists(path("w.lan")));
}

// An image whose header says it has no columns or no rows is refused, and
// an older export is left as it was.
TEST_F(Erdas, ExportRefusesAnImageWithoutColumnsOrRows) {
    // The file holds 4 bytes whatever the sizes say, so only the header sizes decide the refusal;
    // a negative height is covered as well.
    for (const auto &[height, width] : {std::pair{2, 0}, std::pair{0, 2}, std::pair{-1, 2}}) {
        SCOPED_TRACE(std::to_string(height) + " x " + std::to_string(width));
        OrbHeader h;
        h.HEIGHT = static_cast<int16_t>(height);
        h.WIDTH = static_cast<int16_t>(width);
        write_bytes(path("z.img"), orb_file_bytes(h, std::string(4, '\0')));
        // Writing an older export first shows that the refusal leaves an existing output untouched
        // instead of truncating it.
        write_bytes(path("z.lan"), "older export");
        EXPECT_FALSE(run("P E E", path("z.img") + ", " + path("z.lan")));
        EXPECT_NE(error().find(" columns and "), std::string::npos) << error();
        EXPECT_EQ(routine(), "erdas.orb_to_erdas");
        EXPECT_EQ(read_bytes(path("z.lan")), "older export");
    }
}

TEST_F(Erdas, TrailerBecomesColourTableText) {
    std::string t(2048, '\0');
    auto *b = reinterpret_cast<uint8_t *>(t.data());
    std::memcpy(b, "TRAIL74", 7);
    // Written before any entry is set, so this file holds only the mark followed by zeros.
    write_bytes(path("empty.trl"), t);
    // Class 7: red 255, green 128, blue 0, 1520 pixels; class 200: 3.5.
    b[128 + 7] = 128;
    b[384 + 7] = 255;
    b[640 + 7] = 0;
    store_f32le(b + 1024 + 4 * 7, 1520);
    b[128 + 200] = 1;
    b[384 + 200] = 2;
    b[640 + 200] = 30;
    store_f32le(b + 1024 + 4 * 200, 3.5f);
    write_bytes(path("a.trl"), t);
    ASSERT_TRUE(run("P M T", path("a.trl") + ", " + path("a.clr"))) << error();
    // Rows list class, class, red, green, blue and the count in parentheses, tab separated with
    // CRLF endings. The count 3.5 appears as 4, and values are padded to three characters.
    EXPECT_EQ(read_bytes(path("a.clr")),
              "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
              "  7\t  7\t255\t128\t  0\t(1520)\r\n"
              "200\t200\t  2\t  1\t 30\t(  4)\r\n");

    // The all-zero trailer yields only the heading line.
    ASSERT_TRUE(run("PROCESS IMPORT ERDAS TRAILER", path("empty.trl") + ", " + path("e.clr"))) << error();
    EXPECT_EQ(read_bytes(path("e.clr")), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n");

    // This file is full length, but its seventh mark byte is zero, so it fails the mark check
    // rather than the length check.
    write_bytes(path("bad.trl"), "TRAIL7" + std::string(2042, '\0'));
    EXPECT_FALSE(run("P M T", path("bad.trl") + ", " + path("b.clr")));
    EXPECT_EQ(error(), "READ_ERDAS_TRL: Apparently not an ERDAS 7.4 trailer");
    // Here the mark alone passes, and the short file then fails the read. Neither failure creates
    // b.clr.
    write_bytes(path("short.trl"), "TRAIL74");
    EXPECT_FALSE(run("P M T", path("short.trl") + ", " + path("b.clr")));
    EXPECT_EQ(error(), "READ_ERDAS_TRL: Error reading in ERDAS trailer file");
    EXPECT_FALSE(std::filesystem::exists(path("b.clr")));
}

}  // namespace VELDRA_TEST_FILE
