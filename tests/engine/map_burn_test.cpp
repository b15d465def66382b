/*
 * Tests the command that burns map features into an existing 8-bit image, and burn_class, which
 * turns a feature name into a class. The MapBurn fixture writes a 10 by 12 image of class 200,
 * keeps its header bytes and makes the temporary directory the working directory, so commands can
 * name files bare. Each test compares the whole pixel vector and the header bytes, so a burn
 * outside its shape or any header change fails it.
 */
#include "raster/map_burn.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/runaway.h"
#include "grid_image.h"
#include "raster_fixture.h"
#include "shape_bytes.h"

namespace VELDRA_TEST_FILE {

namespace {

// Worked cases: a leading space is skipped but a trailing space or letter is not, fractions drop
// to the whole number below (12.7 gives 12), exponent and plus forms parse, and a value outside 0
// to 255, even -0.5 or 255.9, burns 255.
TEST(BurnClass, TheFirstNameAsANumber) {
    struct Case {
        const char *name;
        int burnt;
    };
    const Case cases[] = {{"17", 17},
                          {" 17", 17},
                          {"12.7", 12},
                          {"0", 0},
                          {"255", 255},
                          {"1e2", 100},
                          {"+3", 3},
                          {"A17", 255},
                          {"300", 255},
                          {"-3", 255},
                          {"", 255},
                          {"17 ", 255},
                          {"256", 255},
                          {"-0.5", 255},
                          {"255.9", 255},
                          {"17a", 255}};
    // The name is printed in quotes so that a failing empty or space-padded case can be told
    // apart.
    for (const Case &c : cases) EXPECT_EQ(engine::burn_class(c.name), c.burnt) << "\"" << c.name << "\"";
}

// Maps burnt into a 10 x 12 image of class 200, on a grid where a map
// point (x, y) lies on column x and real row -y.
class MapBurn : public RasterCommandTest {
protected:
    static constexpr int kHeight = 10, kWidth = 12;

    void SetUp() override {
        RasterCommandTest::SetUp();
        engine::OrbHeader h = placed_header(kHeight, kWidth, 0, 0);
        hdr_set_title(h, "burnt into");
        write_grid_image(path("i.img"), h, std::vector<uint8_t>(kHeight * kWidth, 200));
        header_ = header_bytes(path("i.img"));
        // Commands below name files relative to this directory, as in "m.bna, i.img"; TearDown
        // steps back out before the base teardown runs.
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(dir_.parent_path());
        RasterCommandTest::TearDown();
    }
    // A polygon over rows and columns r0..r1, c0..c1.
    static std::string bna_box(const std::string &name, int r0, int r1, int c0, int c1) {
        // Corners sit at column + 0.2 and row + 0.3, off whole grid lines, with rows passed as r -
        // 1; bna_box("17", 1, 3, 1, 4) starts with the line "17","",5 and the point 1.2,-0.3, and
        // repeats that point to close the five-point ring.
        auto p = [](int c, int r) { return std::to_string(c) + ".2,-" + std::to_string(r) + ".3\r\n"; };
        return "\"" + name + "\",\"\",5\r\n" + p(c0, r0 - 1) + p(c1, r0 - 1) + p(c1, r1 - 1) + p(c0, r1 - 1) +
               p(c0, r0 - 1);
    }
    static std::vector<engine::MapPoint> shape_box(int r0, int r1, int c0, int c1) {
        // The same five corners as bna_box, given as map points for shapefile records.
        auto p = [](int c, int r) { return engine::MapPoint{c + 0.2, -(r - 1 + 0.3)}; };
        return {p(c0, r0), p(c1, r0), p(c1, r1), p(c0, r1), p(c0, r0)};
    }
    // Bounds are inclusive and pixels are row-major, so (r, c) is index r * kWidth + c.
    static void fill(std::vector<uint8_t> &pixels, int r0, int r1, int c0, int c1, uint8_t value) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) pixels[static_cast<std::size_t>(r * kWidth + c)] = value;
    }
    std::string header_;
};

// Features burn in map order with the classes of their first names; lines
// burn nothing, a point its one pixel; the header and every other pixel
// stay as they were.
TEST_F(MapBurn, BnaFeaturesBurnTheirFirstNames) {
    // The point " 21" at 10,-8 lies on column 10, row 8, hence expected[8 * kWidth + 10]; the line
    // record, with count -2, changes no pixel.
    write_bytes(path("m.bna"),
                bna_box("17", 1, 3, 1, 4) + bna_box("A17", 3, 5, 3, 6) + "\"9\",\"line\",-2\r\n0,0\r\n5,-5\r\n" +
                    "\" 21\",\"\",1,10,-8\r\n");
    ASSERT_TRUE(run("P I M", "m.bna, i.img")) << error();
    std::vector<uint8_t> expected(kHeight * kWidth, 200);
    fill(expected, 1, 3, 1, 4, 17);
    // A17 is no number, so its box burns 255 and, coming later, overwrites the first box on row 3,
    // columns 3 and 4.
    fill(expected, 3, 5, 3, 6, 255);
    expected[8 * kWidth + 10] = 21;
    EXPECT_EQ(pixels_of(path("i.img")), expected);
    EXPECT_EQ(header_bytes(path("i.img")), header_);
    EXPECT_EQ(entries(), (std::vector<std::string>{"i.img", "m.bna"}));
}

// A shapefile burns each record with its position; a null record makes no
// mask and keeps its position.
TEST_F(MapBurn, ShapefileRecordsBurnTheirPositions) {
    using namespace shape_bytes;
    // Type 5 is the shapefile polygon type; the records sit at positions 1 to 4, so the null at 2
    // leaves classes 1, 3 and 4.
    write_bytes(path("m.SHP"),
                main_file(5,
                          {parts_record(5, {0}, shape_box(0, 1, 0, 1)),
                           null_record(),
                           parts_record(5, {0}, shape_box(4, 5, 4, 5)),
                           parts_record(5, {0}, shape_box(8, 9, 9, 11))}));
    ASSERT_TRUE(run("PROCESS IMAGES MAP", "m.SHP, i.img")) << error();
    std::vector<uint8_t> expected(kHeight * kWidth, 200);
    fill(expected, 0, 1, 0, 1, 1);
    fill(expected, 4, 5, 4, 5, 3);
    fill(expected, 8, 9, 9, 11, 4);
    EXPECT_EQ(pixels_of(path("i.img")), expected);
    EXPECT_EQ(header_bytes(path("i.img")), header_);
}

// Failures and stops leave the image as it was.
TEST_F(MapBurn, TheImageChangesWholeOrNotAtAll) {
    write_bytes(path("m.bna"), bna_box("17", 1, 3, 1, 4) + bna_box("18", 3, 5, 3, 6));
    write_grid_image(path("deep.img"), placed_header(2, 2, 0, 0, 216), std::vector<uint8_t>(8, 1));
    // 600 bytes is fewer than the 512-byte header plus the 120 pixels of i.img.
    write_bytes(path("short.img"), read_bytes(path("i.img")).substr(0, 600));
    write_bytes(path("bad.bna"), "\"17\",\"\",abc\r\n");
    // Headers that say the image has no column, or no row.
    write_grid_image(path("narrow.img"), placed_header(10, 0, 0, 0), {});
    write_grid_image(path("flat.img"), placed_header(0, 12, 0, 0), {});
    struct Case {
        const char *parameters;
        const char *message;
    };
    // An empty message checks only that the run fails; none.img does not exist.
    const Case cases[] = {
        {"m.bna, deep.img", "Image deep.img is not an 8-bit image."},
        {"m.bna, short.img", "Image short.img holds fewer pixels than its header announces."},
        {"m.bna, narrow.img",
         "Image narrow.img has 0 columns and 10 rows; a map is burnt only into an image with at least one of each"},
        {"m.bna, flat.img",
         "Image flat.img has 12 columns and 0 rows; a map is burnt only into an image with at least one of each"},
        {"bad.bna, i.img", "Unreadable point count in line 1 of bad.bna"},
        {"m.bna, m.bna", "Output file \"m.bna\" is also an input of the command."},
        {"m.bna, none.img", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameters);
        // A failed run must leave the directory listing, i.img and narrow.img exactly as they were
        // before it.
        const auto before = entries();
        const std::string image = read_bytes(path("i.img"));
        const std::string narrow = read_bytes(path("narrow.img"));
        EXPECT_FALSE(run("P I M", c.parameters));
        if (*c.message) {
            EXPECT_EQ(error(), c.message);
        }
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(read_bytes(path("i.img")), image);
        EXPECT_EQ(read_bytes(path("narrow.img")), narrow);
    }
    // A stop at the second feature.
    Mvp5ProgressSink sink{};
    // Cancels when the second feature, named 18, is announced, after the first has been drawn.
    sink.status = [](void *, const Mvp5StatusDraw *draw) {
        if (std::string(draw->text) == "Processing 18") engine::run_away_cancel();
    };
    engine::run_away_setup(&sink);
    const std::string image = read_bytes(path("i.img"));
    // The cancelled run still returns true; the unchanged bytes show that the first feature's burn
    // was not kept.
    EXPECT_TRUE(run("P I M", "m.bna, i.img"));
    EXPECT_TRUE(engine::run_away_called());
    // Clears the sink so the cancel callback does not reach later tests.
    engine::run_away_setup(nullptr);
    EXPECT_EQ(read_bytes(path("i.img")), image);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
