/*
 * Runs the Surfer export and import commands end to end on 8-bit images. Commands are given in
 * full or as initials, such as "P E S" for PROCESS EXPORT SURFER, and "P M S" is used alongside
 * PROCESS IMPORT SURFER. The fixture writes images from an OrbHeader and reads grids back with
 * read_surfer_grid. Export turns classes into calibrated values, blanking classes outside LOWER to
 * UPPER, and puts the image's bottom row first. Import rounds values back to classes and places
 * grid row 0 at the bottom.
 */
#include "formats/surfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class Surfer : public RasterCommandTest {
protected:
    // An 8-bit image with its header as given (a user type keeps LOWER,
    // UPPER, M and B as they are).
    void write_header_image(const std::string &name, OrbHeader h, const std::vector<uint8_t> &pixels) {
        // An IMAGE_TYPE of 0 is replaced with 200. Any other type, such as 216 in the refusal
        // test, is kept.
        if (h.IMAGE_TYPE == 0) h.IMAGE_TYPE = 200;
        write_bytes(path(name), orb_file_bytes(h, pixels));
    }
    SurferGrid read_grid(const std::string &name) {
        BinaryFile f;
        SurferGrid g;
        EXPECT_TRUE(OpenFile(f, path(name), kRead));
        EXPECT_TRUE(read_surfer_grid(f, g)) << dll_error_message();
        return g;
    }
    void write_grid(const std::string &name, const SurferGrid &g) {
        BinaryFile f;
        ASSERT_TRUE(OpenFile(f, path(name), kCreate));
        ASSERT_TRUE(write_surfer_grid(f, g)) << dll_error_message();
    }
};

}  // namespace

// Without G the coordinates count pixels from 1: columns 1 to 3 across, and rows 1 to 2 up from
// the bottom. That is why the bottom image row 4, 5, 6 comes first.
TEST_F(Surfer, ExportInPixelUnitsFromTheBottomRow) {
    OrbHeader h;
    h.HEIGHT = 2;
    h.WIDTH = 3;
    write_header_image("a.img", h, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(run("PROCESS EXPORT SURFER", path("a.img") + ", " + path("a.grd"))) << error();
    const SurferGrid g = read_grid("a.grd");
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.xlo, 1);
    EXPECT_EQ(g.xhi, 3);
    EXPECT_EQ(g.ylo, 1);
    EXPECT_EQ(g.yhi, 2);
    EXPECT_EQ(g.values, (std::vector<float>{4, 5, 6, 1, 2, 3}));
}

// Image rows are {9, 10} and {200, 201}. The bottom row goes first: 200 gives 200 * 0.5 - 3 = 97,
// and 201 is above UPPER, so it is blank. Then 9 is below LOWER, so blank, and 10 gives 2.
TEST_F(Surfer, ExportCalibratesAndBlanksMissingClasses) {
    OrbHeader h;
    h.HEIGHT = 2;
    h.WIDTH = 2;
    h.LOWER = 10;
    h.UPPER = 200;
    h.M = 0.5;
    h.B = -3;
    write_header_image("c.img", h, {9, 10, 200, 201});
    ASSERT_TRUE(run("P E S", path("c.img") + ", " + path("c.grd"))) << error();
    const SurferGrid g = read_grid("c.grd");
    EXPECT_EQ(g.zlo, 2);   // 10 * 0.5 - 3, not the data's extremes
    EXPECT_EQ(g.zhi, 97);  // 200 * 0.5 - 3
    EXPECT_EQ(g.values, (std::vector<float>{97, kSurferBlank, kSurferBlank, 2}));
}

// Longitude is LONG_CENTER + (column - X_CENTER) * DX: column 0 gives 30 - 1.5 * 0.5 = 29.25 and
// column 3 gives 30.75. Latitude is LAT_CENTER + (Y_CENTER - row) * DY: row 2 gives -2.25 and row
// 0 gives -1.75.
TEST_F(Surfer, GeographicExportPutsNodesAtPixelCentres) {
    OrbHeader h;
    h.PROJECTION = 3;
    h.HEIGHT = 3;
    h.WIDTH = 4;
    h.X_CENTER = 1.5;
    h.Y_CENTER = 1;
    h.LONG_CENTER = 30;
    h.LAT_CENTER = -2;
    h.DX = 0.5;
    h.DY = 0.25;
    write_header_image("g.img", h, std::vector<uint8_t>(12, 1));
    ASSERT_TRUE(run("P E S G", path("g.img") + ", " + path("g.grd"))) << error();
    const SurferGrid g = read_grid("g.grd");
    EXPECT_DOUBLE_EQ(g.xlo, 29.25);
    EXPECT_DOUBLE_EQ(g.xhi, 30.75);
    EXPECT_DOUBLE_EQ(g.ylo, -2.25);
    EXPECT_DOUBLE_EQ(g.yhi, -1.75);
}

TEST_F(Surfer, ExportRefusals) {
    OrbHeader one_row;
    one_row.HEIGHT = 1;
    one_row.WIDTH = 5;
    write_header_image("row.img", one_row, std::vector<uint8_t>(5, 1));
    // A one-row image is refused with the same message that the grid writer gives.
    EXPECT_FALSE(run("P E S", path("row.img") + ", " + path("o.grd")));
    EXPECT_NE(error().find("has 5 columns and 1 rows"), std::string::npos) << error();
    OrbHeader wide;
    wide.IMAGE_TYPE = 216;
    wide.HEIGHT = wide.WIDTH = 2;
    write_header_image("w.img", wide, std::vector<uint8_t>(8, 1));
    // Here 8 bytes are given for a 2 by 2 image whose type is 216.
    EXPECT_FALSE(run("P E S", path("w.img") + ", " + path("o.grd")));
    EXPECT_EQ(error(), "Only 8-bit images can be exported to Surfer grids");
    EXPECT_FALSE(std::filesystem::exists(path("o.grd")));
}

// Grid row 0 becomes the bottom image row. 12.5 and 13.5 round to the even 12 and 14. 300, -1, the
// blank and NaN all become 0, and 0.49 becomes 0.
TEST_F(Surfer, ImportRoundsValuesToClasses) {
    SurferGrid g;
    g.nx = 4;
    g.ny = 2;
    g.xlo = 0;
    g.xhi = 3;
    g.ylo = 0;
    g.yhi = 1;
    g.values = {12.5f,
                13.5f,
                300.0f,
                -1.0f,  // first row: the bottom image row
                kSurferBlank,
                std::numeric_limits<float>::quiet_NaN(),
                255.0f,
                0.49f};
    write_grid("v.grd", g);
    ASSERT_TRUE(run("PROCESS IMPORT SURFER", path("v.grd") + ", " + path("v.img"))) << error();
    EXPECT_EQ(pixels_of(path("v.img")), (std::vector<uint8_t>{0, 0, 255, 0, 12, 14, 0, 0}));
    // The title is padded with spaces to 80 characters: 26 of text plus 54.
    EXPECT_EQ(hdr_title(header_of(path("v.img"))), "Process Import Surfer Grid" + std::string(54, ' '));
}

// DX is (40 - 30) / 100 = 0.1 and DY is (5 - 0) / 50 = 0.1. The centre is at column 50.5 and row
// 25.5, so LONG_CENTER is 30 + 50.5 * 0.1 = 35.05. PROJECTION stays 0 even though the G form of
// the command is used.
TEST_F(Surfer, ImportedHeaderPutsTheFirstRowAtYlo) {
    SurferGrid g;
    g.nx = 101;
    g.ny = 51;
    g.xlo = 30;
    g.xhi = 40;
    g.ylo = 0;
    g.yhi = 5;
    g.values.assign(101 * 51, 1.0f);
    write_grid("big.grd", g);
    ASSERT_TRUE(run("P M S G", path("big.grd") + ", " + path("big.img"))) << error();
    const OrbHeader h = header_of(path("big.img"));
    EXPECT_EQ(h.PROJECTION, 0);
    EXPECT_EQ(h.WIDTH, 101);
    EXPECT_EQ(h.HEIGHT, 51);
    EXPECT_NEAR(h.DX, 0.1, 1e-11);
    EXPECT_NEAR(h.DY, 0.1, 1e-11);
    EXPECT_DOUBLE_EQ(h.X_CENTER, 50.5);
    EXPECT_DOUBLE_EQ(h.Y_CENTER, 25.5);
    EXPECT_NEAR(h.LONG_CENTER, 35.05, 1e-10);
    // Row 50 (the first grid row) lies at ylo, row 0 at yhi.
    EXPECT_NEAR(h.LAT_CENTER + (h.Y_CENTER - 50) * h.DY, 0, 1e-10);
    EXPECT_NEAR(h.LAT_CENTER + h.Y_CENTER * h.DY, 5, 1e-10);
    EXPECT_NEAR(h.LONG_CENTER + (100 - h.X_CENTER) * h.DX, 40, 1e-10);
}

TEST_F(Surfer, ImportRefusesWhatIsNotASurfer6Grid) {
    write_bytes(path("s7.grd"), "DSRB" + std::string(100, '\0'));
    EXPECT_FALSE(run("P M S", path("s7.grd") + ", " + path("o.img")));
    EXPECT_NE(error().find("is not a Surfer 6 binary grid"), std::string::npos) << error();
    std::string one(56 + 4 * 3, '\0');
    one.replace(0, 4, "DSBB");
    // Bytes 4 and 6 are the low bytes of the little-endian sides, giving 3 columns and 1 row.
    one[4] = 3;
    one[6] = 1;
    write_bytes(path("one.grd"), one);
    EXPECT_FALSE(run("P M S", path("one.grd") + ", " + path("o.img")));
    EXPECT_NE(error().find("has 3 columns and 1 rows"), std::string::npos) << error();
    one[6] = 2;
    // With 2 rows the grid needs 56 + 24 = 80 bytes, so a 60-byte file ends inside its values.
    write_bytes(path("cut.grd"), one.substr(0, 60));
    EXPECT_FALSE(run("P M S", path("cut.grd") + ", " + path("o.img")));
    EXPECT_FALSE(std::filesystem::exists(path("o.img")));
}

TEST_F(Surfer, ExportThenImportKeepsTheClasses) {
    std::vector<uint8_t> px(7 * 5);
    // Multiplying by 37 spreads the 35 pixels over 0 to 255, so some lie above UPPER: for example
    // i = 7 gives 259 % 256 = 3.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 % 256);
    OrbHeader h;
    h.HEIGHT = 5;
    h.WIDTH = 7;
    h.UPPER = 250;
    write_header_image("r.img", h, px);
    ASSERT_TRUE(run("P E S", path("r.img") + ", " + path("r.grd"))) << error();
    ASSERT_TRUE(run("P M S", path("r.grd") + ", " + path("back.img"))) << error();
    // Only classes above UPPER 250 are blanked on export, so they are the only pixels that change
    // on the way back.
    for (uint8_t &p : px)
        if (p > 250) p = 0;  // blanks come back as class 0
    EXPECT_EQ(pixels_of(path("back.img")), px);
}

}  // namespace VELDRA_TEST_FILE
