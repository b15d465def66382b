// Drives libmvd5.so as the main program does: loaded with dlopen, every
// export bound by name, drawing into a canvas of the test's own pixels.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/grid_image.h"
#include "../engine/shape_bytes.h"
#include "image/orb_header.h"
#include "mvd5_library.h"
#include "vector/vector_formats.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kGrey = 0x808080;

// A picture and screen overlay of the test's own pixels.
struct Canvas {
    explicit Canvas(int width = 200, int height = 200)
        : picture(width * height, 0xFF000000u | kGrey), screen(width * height, 0) {
        canvas.picture = {reinterpret_cast<uint8_t *>(picture.data()), width, height, width * 4};
        canvas.screen = {reinterpret_cast<uint8_t *>(screen.data()), width, height, width * 4};
        canvas.context = &changes;
        canvas.changed = [](void *context) { ++*static_cast<int *>(context); };
    }
    uint32_t at(int x, int y) const { return picture[y * canvas.picture.width + x] & 0xFFFFFF; }
    std::vector<uint32_t> picture, screen;
    Mvd5Canvas canvas{};
    int changes = 0;
};

std::pair<std::string, std::string> take_error() {
    char message[MVD5_TEXT_SIZE], routine[MVD5_TEXT_SIZE];
    MVD5(mvdGetError)(message, sizeof message, routine, sizeof routine);
    return {message, routine};
}

class Mvd5 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mvd5_library(), nullptr) << dlerror();
        dir_ = fs::temp_directory_path() / ("veldra_mvd5_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // 4 columns, 3 rows: classes 0 and 5 in two blocks, class 9 (no
        // class of the table) in the last row.
        image_ = write_image("four.img", {0, 0, 5, 5, 0, 0, 5, 5, 9, 9, 9, 9});
        table_ = write_file("two.clr",
                            "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
                            "0\t4\t255\t0\t0\tlow\r\n"
                            "5\t8\t0\t0\t255\thigh\r\n");
        take_error();
    }
    void TearDown() override {
        if (id_ > 0) MVD5(DisplayWindowDump)(id_);
        MVD5(DisplayRunAwaySetup)(nullptr);
        fs::remove_all(dir_);
    }

    std::string write_file(const char *name, const std::string &bytes) {
        std::string p = (dir_ / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string slurp(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A user-defined 8-bit image (type 200 keeps its limits): LOWER 1,
    // UPPER 250, value 0.5 * C - 1, geographic with the centre of pixel
    // (0, 0) at latitude 10, longitude 20 and one degree per pixel.
    std::string write_image(const char *name, const std::vector<uint8_t> &pixels) {
        engine::OrbHeader h = grid_header(200, 3, 4, 3, 10, 20, 0, 0, 1, 1);
        h.LOWER = 1;
        h.UPPER = 250;
        h.M = 0.5;
        h.B = -1;
        return write_file(name, orb_file_bytes(h, pixels));
    }

    // Opens an engine window on the canvas and draws the image into it.
    int16_t draw(Canvas &c, int16_t window[4], const std::string &difference = " ", int16_t margin = 0,
                 int16_t legend = 0) {
        id_ = MVD5(mvdWindowInit)(&c.canvas, 1, margin, margin, margin, margin);
        EXPECT_GT(id_, 0);
        return MVD5(DisplayWindowImage2)(nullptr,
                                         nullptr,
                                         image_.c_str(),
                                         difference.c_str(),
                                         table_.c_str(),
                                         &window[0],
                                         &window[1],
                                         &window[2],
                                         &window[3],
                                         legend);
    }

    fs::path dir_;
    std::string image_, table_;
    int16_t id_ = 0;
};

}  // namespace

TEST_F(Mvd5, DrawsTheClassColoursAndWritesTheWholeWindowBack) {
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};  // Y1, X1, Y2, X2
    ASSERT_EQ(draw(c, window), 1) << take_error().first;
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
    EXPECT_EQ(window[0], 0);
    EXPECT_EQ(window[1], 0);
    EXPECT_EQ(window[2], 2);  // last row
    EXPECT_EQ(window[3], 3);  // last column
    // 50 picture pixels per image pixel: 200 x 150.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{25, 25, kRed},
                  {0, 0, kRed},
                  {99, 99, kRed},
                  {100, 0, kBlue},
                  {199, 99, kBlue},
                  {25, 125, kWhite},
                  {150, 149, kWhite},
                  {100, 150, kWhite},
                  {199, 199, kWhite}};
    for (const auto &p : probes) EXPECT_EQ(c.at(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_GT(c.changes, 0);
}

TEST_F(Mvd5, DrawsSixteenBitImagesWithClassesAboveTheTableAsBackground) {
    engine::OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.WIDTH = 2;
    h.HEIGHT = 1;
    image_ = write_file("wide.img", orb_file_bytes(h, std::string("\x05\x00\x2c\x01", 4)));  // classes 5 and 300
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};
    ASSERT_EQ(draw(c, window), 1) << take_error().first;
    EXPECT_EQ(window[3], 1);
    EXPECT_EQ(c.at(50, 50), kBlue);
    EXPECT_EQ(c.at(150, 50), kWhite);
    std::vector<int32_t> counts(256, 0);
    EXPECT_EQ(MVD5(GetImageHistogram)(image_.c_str(), "", counts.data(), counts.size()), 1);
    EXPECT_EQ(counts[5], 1);
    EXPECT_EQ(MVD5(GetImageInfo)(image_.c_str(), 150, 50), -9999);
}

TEST_F(Mvd5, KeepsMarginsAndLegendFreeAndDrawsAZoomedWindow) {
    Canvas c;
    int16_t window[4] = {0, 2, 1, 3};  // rows 0..1, columns 2..3
    ASSERT_EQ(draw(c, window, "", 10, 20), 1);
    // Area 150 x 180 from (10, 10): 75 picture pixels per image pixel.
    EXPECT_EQ(c.at(5, 5), kGrey);
    EXPECT_EQ(c.at(12, 12), kBlue);
    EXPECT_EQ(c.at(159, 159), kBlue);
    EXPECT_EQ(c.at(175, 50), kGrey);  // legend column untouched
    EXPECT_EQ(c.at(50, 175), kWhite);
    int16_t column = -1, row = -1;
    EXPECT_EQ(MVD5(GetImageCoords)(90, 90, &column, &row), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(window[1], 2);
    EXPECT_EQ(window[3], 3);
}

TEST_F(Mvd5, EveryPictureAndOnlyThePictureWhoseCentreFallsOnTheWindowIsDrawn) {
    // Sizes where the fitted scale times the columns falls a hair short of
    // the area in floating point, and partial image pixels at the far edge.
    struct Case {
        int canvas_width, canvas_height, columns, rows;
        int16_t window[4];  // Y1, X1, Y2, X2
    } cases[] = {
        {109, 60, 11, 3, {0, 0, 0, 0}},
        {60, 109, 3, 11, {0, 0, 0, 0}},
        {101, 80, 49, 5, {0, 0, 0, 0}},
        {107, 90, 13, 4, {-1, -2, 2, 10}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.canvas_width) + "x" + std::to_string(k.canvas_height));
        engine::OrbHeader h;
        h.IMAGE_TYPE = 200;
        h.WIDTH = k.columns;
        h.HEIGHT = k.rows;
        std::string data = orb_file_bytes(h);
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.columns; ++c) data += static_cast<char>((c + r) % 2 ? 5 : 0);
        image_ = write_file("checks.img", data);
        Canvas canvas(k.canvas_width, k.canvas_height);
        int16_t window[4] = {k.window[0], k.window[1], k.window[2], k.window[3]};
        ASSERT_EQ(draw(canvas, window), 1) << take_error().first;
        int mismatches = 0;
        for (int y = 0; y < k.canvas_height; ++y) {
            for (int x = 0; x < k.canvas_width; ++x) {
                int16_t column = -1, row = -1;
                bool on = MVD5(GetImageCoords)(x, y, &column, &row) == 1;
                uint32_t expected = !on ? kWhite : (column + row) % 2 ? kBlue : kRed;
                if (canvas.at(x, y) != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " column " << column << " row " << row;
            }
        }
        EXPECT_EQ(mismatches, 0);
        MVD5(DisplayWindowDump)(id_);
        id_ = 0;
    }
}

TEST_F(Mvd5, QueriesAnswerOnTheImageAndFailOutside) {
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};
    ASSERT_EQ(draw(c, window), 1);
    int16_t column = -1, row = -1;
    EXPECT_EQ(MVD5(GetImageCoords)(175, 75, &column, &row), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(MVD5(GetImageCoords)(100, 175, &column, &row), 0);

    float value = 0;
    EXPECT_EQ(MVD5(GetImageValue)(175, 75, &value), 1);
    EXPECT_FLOAT_EQ(value, 1.5f);                         // 0.5 * 5 - 1
    EXPECT_EQ(MVD5(GetImageValue)(25, 25, &value), 0);    // class 0 is below LOWER
    EXPECT_EQ(MVD5(GetImageValue)(100, 175, &value), 0);  // below the image

    float latitude = 0, longitude = 0;
    EXPECT_EQ(MVD5(GetImageLatLong)(75, 125, &latitude, &longitude), 1);
    EXPECT_NEAR(latitude, 8, 0.02);  // the pointer lies 0.01 pixel past the centre of (1, 2)
    EXPECT_NEAR(longitude, 21, 0.02);
    EXPECT_EQ(MVD5(GetImageLatLong)(75, 175, &latitude, &longitude), 0);
    EXPECT_EQ(MVD5(GetLatLongImage)(9, 22, &column, &row), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);

    EXPECT_EQ(MVD5(GetImageInfo)(image_.c_str(), 175, 75), 5);
    EXPECT_EQ(MVD5(GetImageInfo)(image_.c_str(), 100, 175), -9999);

    int16_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    EXPECT_EQ(MVD5(GetImageLinePixel)(image_.c_str(), "", &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 3);
    EXPECT_EQ(y2, 2);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
}

TEST_F(Mvd5, LatLongOfAnImageWithoutProjectionFailsWithAnError) {
    Canvas c;
    std::string bytes = slurp(image_);
    bytes[engine::orb_offset::PROJECTION] = 0;
    image_ = write_file("plain.img", bytes);
    int16_t window[4] = {0, 0, 0, 0};
    ASSERT_EQ(draw(c, window), 1);
    float latitude = 0, longitude = 0;
    EXPECT_EQ(MVD5(GetImageLatLong)(25, 25, &latitude, &longitude), 0);
    int16_t column = 0, row = 0;
    EXPECT_EQ(MVD5(GetLatLongImage)(10, 20, &column, &row), 0);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 0);
    EXPECT_EQ(take_error().second, "mvd5.GetLatLongImage");
}

TEST_F(Mvd5, PositionsOfAProjectedImageRoundTrip) {
    Canvas c;
    std::string bytes = slurp(image_);
    engine::OrbHeader h = engine::hdr_decode([&] {
        engine::OrbHeaderBytes b{};
        std::copy_n(bytes.begin(), b.size(), b.begin());
        return b;
    }());
    h.PROJECTION = 6;  // Lambert azimuthal, metres
    h.LAT_CENTER = 45;
    h.LONG_CENTER = 10;
    h.X_CENTER = 1.5;
    h.Y_CENTER = 1;
    h.DX = 100000;
    h.DY = 100000;
    auto header = engine::hdr_encode(h);
    std::copy(header.begin(), header.end(), bytes.begin());
    image_ = write_file("lambert.img", bytes);
    int16_t window[4] = {0, 0, 0, 0};
    ASSERT_EQ(draw(c, window), 1);
    float latitude = 0, longitude = 0;
    ASSERT_EQ(MVD5(GetImageLatLong)(175, 125, &latitude, &longitude), 1);
    EXPECT_LT(latitude, 45);
    EXPECT_GT(longitude, 10);
    int16_t column = -1, row = -1;
    ASSERT_EQ(MVD5(GetLatLongImage)(latitude, longitude, &column, &row), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 2);
}

TEST_F(Mvd5, HistogramCountsTheClassesOfAnImageAndOfADifferencePair) {
    std::vector<int32_t> counts(256, 0);
    EXPECT_EQ(MVD5(GetImageHistogram)(image_.c_str(), " ", counts.data(), counts.size()), 1);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[5], 4);
    EXPECT_EQ(counts[9], 4);

    // Against an image one class higher where valid: (a - b + 256) / 2, the
    // first image's MISSING (0) where a class lies outside 1..250.
    std::string other = write_image("other.img", {1, 1, 4, 4, 1, 1, 4, 4, 8, 8, 8, 8});
    std::vector<int32_t> pair(256, 0);
    EXPECT_EQ(MVD5(GetImageHistogram)(image_.c_str(), other.c_str(), pair.data(), pair.size()), 1);
    EXPECT_EQ(pair[0], 4);    // class 0 of the first image is missing
    EXPECT_EQ(pair[128], 8);  // (5 - 4 + 256) / 2 and (9 - 8 + 256) / 2
    int32_t total = 0;
    for (int32_t n : pair) total += n;
    EXPECT_EQ(total, 12);

    std::vector<int32_t> small(255, 0);
    EXPECT_EQ(MVD5(GetImageHistogram)(image_.c_str(), " ", small.data(), small.size()), 0);
    EXPECT_EQ(take_error().second, "mvd5.GetImageHistogram");
}

TEST_F(Mvd5, HistogramFillsTheCountsOnlyWhenTheWholeImageWasRead) {
    // Counts the caller left are replaced, not added to.
    std::vector<int32_t> counts(256, 7);
    EXPECT_EQ(MVD5(GetImageHistogram)(image_.c_str(), " ", counts.data(), counts.size()), 1);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 0);

    // An image cut short in its last row: nothing is counted.
    std::string bytes = slurp(image_);
    std::string cut = write_file("cut.img", bytes.substr(0, bytes.size() - 2));
    std::vector<int32_t> none(256, 0);
    EXPECT_EQ(MVD5(GetImageHistogram)(cut.c_str(), " ", none.data(), none.size()), 0);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), 256);
    EXPECT_EQ(take_error().second, "mvd5.GetImageHistogram");
}

TEST_F(Mvd5, DrawsADifferencePair) {
    std::string other = write_image("other.img", {1, 1, 4, 4, 1, 1, 4, 4, 8, 8, 8, 8});
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};
    ASSERT_EQ(draw(c, window, other), 1);
    EXPECT_EQ(c.at(25, 25), kRed);     // missing class 0 lies in 0..4
    EXPECT_EQ(c.at(175, 25), kWhite);  // class 128: no class of the table
    float value = 0;
    EXPECT_EQ(MVD5(GetImageValue)(175, 25, &value), 1);
    EXPECT_FLOAT_EQ(value, 0.5f);  // (0.5 * 5 - 1) - (0.5 * 4 - 1)
}

TEST_F(Mvd5, FailedDrawingsSetTheErrorFlag) {
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};
    table_ = (dir_ / "absent.clr").string();
    EXPECT_EQ(draw(c, window), 0);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 0);
    auto [first_message, first_routine] = take_error();
    EXPECT_EQ(first_message, table_ + " color table does not exist");
    EXPECT_EQ(first_routine, "mvd5.DisplayWindowImage2");
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
    EXPECT_EQ(window[2], 0);  // nothing written back

    // A colour table with a line longer than a text's longest line.
    table_ = write_file("endless.clr", "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n" + std::string((1 << 20) + 1, '1'));
    EXPECT_EQ(draw(c, window), 0);
    EXPECT_EQ(take_error().first, "Line 2 of " + table_ + " is longer than 1048576 bytes");

    // A GeoTIFF given for an image is refused as what it is, once named,
    // not drawn as an image of no pixels.
    const std::string image = image_;
    table_ = (dir_ / "two.clr").string();
    image_ = write_file("g.tif", std::string("II*\0\x08\0\0\0", 8) + std::string(600, '\0'));
    EXPECT_EQ(draw(c, window), 0);
    EXPECT_EQ(take_error().first.rfind(image_ + " is in the TIFF format, not an ORB image.", 0), 0u);
    image_ = image;

    std::string other = (dir_ / "absent.img").string();
    int16_t w2[4] = {0, 0, 0, 0};
    table_ = (dir_ / "two.clr").string();
    EXPECT_EQ(MVD5(DisplayWindowImage2)(
                  nullptr, nullptr, other.c_str(), "", table_.c_str(), &w2[0], &w2[1], &w2[2], &w2[3], 0),
              0);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 0);

    int16_t y1 = 5, x1 = 6, y2 = 7, x2 = 8;
    const std::string missing = (dir_ / "x").string();
    EXPECT_EQ(MVD5(DisplayWindowIdrisi)(&c.canvas, missing.c_str(), &y1, &x1, &y2, &x2, 0), 0);
    char message[12], routine[8];
    std::memset(message, 'X', sizeof message);
    MVD5(mvdGetError)(message, 8, routine, sizeof routine);
    EXPECT_EQ(std::string(message), "Unable ");  // "Unable to open file <missing>.doc: ..."
    EXPECT_EQ(message[8], 'X');
    EXPECT_STREQ(routine, "mvd5.Di");
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(x2, 8);
}

TEST_F(Mvd5, WindowsAreCreatedSelectedResetAndFreed) {
    Canvas a, b;
    int16_t first = MVD5(mvdWindowInit)(&a.canvas, 1, 0, 0, 0, 0);
    int16_t second = MVD5(mvdWindowInit)(&b.canvas, 1, 0, 0, 0, 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(MVD5(DisplayWindowSelect)(first), first);
    EXPECT_EQ(MVD5(DisplayWindowInitFeatures)(), 1);
    EXPECT_EQ(MVD5(mvdWindowInit)(&b.canvas, 0, 5, 5, 5, 5), second);
    EXPECT_EQ(MVD5(DisplayWindowClearScale)(), 1);
    EXPECT_EQ(MVD5(DisplayWindowDump)(first), 1);
    EXPECT_EQ(MVD5(DisplayWindowDump)(second), 1);
    EXPECT_EQ(MVD5(DisplayWindowSelect)(first), 0);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 0);
    take_error();
    int16_t column = 0, row = 0;
    EXPECT_EQ(MVD5(GetImageCoords)(1, 1, &column, &row), 0);
}

TEST_F(Mvd5, StoreKeepsTheScreenDrawing) {
    Canvas c(4, 4);
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    c.screen[5] = 0xFF00FF00u;
    EXPECT_EQ(MVD5(DisplayWindowStore)(&c.canvas, nullptr), 1);
    EXPECT_EQ(c.at(1, 1), 0x00FF00u);
    EXPECT_EQ(c.at(0, 0), kGrey);
    EXPECT_EQ(c.screen[5], 0u);
}

TEST_F(Mvd5, ACancelRaisedThroughTheSinkStopsTheDrawing) {
    struct State {
        bool armed = false;
        bool cancelled = false;
    } state;
    Mvp5ProgressSink sink{};
    sink.context = &state;
    sink.pump = [](void *context) {
        auto *s = static_cast<State *>(context);
        if (s->armed && !s->cancelled) {
            s->cancelled = true;
            MVD5(DisplayRunAwayCancel)();
        }
    };
    MVD5(DisplayRunAwaySetup)(&sink);
    EXPECT_EQ(MVD5(DisplayRunAwayCalled)(), 0);
    state.armed = true;
    Canvas c;
    int16_t window[4] = {0, 0, 0, 0};
    EXPECT_EQ(draw(c, window), 1);
    EXPECT_TRUE(state.cancelled);
    EXPECT_EQ(c.at(25, 25), kWhite);  // stopped before the first row
    EXPECT_NE(MVD5(DisplayRunAwayCalled)(), 0);
    EXPECT_NE(MVD5(DisplayRunAwayCalled)(), 0);  // reading keeps it
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);            // a stop is no error

    ASSERT_EQ(draw(c, window), 1);  // a new drawing starts afresh
    EXPECT_EQ(c.at(25, 25), kRed);
    EXPECT_EQ(MVD5(DisplayRunAwayCalled)(), 0);

    // A stop that no drawing took stands until the host withdraws it, as
    // the command it was asked of ends.
    state.armed = false;
    MVD5(DisplayRunAwayCancel)();
    EXPECT_NE(MVD5(DisplayRunAwayCalled)(), 0);
    EXPECT_EQ(MVD5(DisplayRunAwayClear)(), 1);
    EXPECT_EQ(MVD5(DisplayRunAwayCalled)(), 0);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
}

TEST(Mvd5Expressions, EvaluatesArithmeticAndComparisons) {
    ASSERT_NE(mvd5_library(), nullptr) << dlerror();
    struct Case {
        const char *text;
        float value;
    } good[] = {{"10-2-3", 5},
                {"2=2", 1},
                {"2+3", 5},
                {"2+3*4", 14},
                {"8/4/2", 1},
                {"-5+2", -3},
                {"2-(-3)", 5},
                {"(2+3)*2", 10},
                {"2<>2", 0},
                {"1<2", 1},
                {"3>=3", 1},
                {"3<=2", 0},
                {"2>1", 1},
                {" 1.5 * 2 ", 3},
                {"1>0 & 2>3", 0},
                {"1>0 | 2>3", 1},
                {".5", 0.5f},
                {"--2", 2}};
    for (const auto &c : good) {
        float result = -1;
        EXPECT_NE(MVD5(ExpressionStr)(c.text, &result) & 0xFFFF, 0) << c.text;
        EXPECT_FLOAT_EQ(result, c.value) << c.text;
    }
    const char *bad[] = {"", "2+", "abc", "2==2", "1/0", "(1+2", "1 2", "2=<1", "."};
    for (const char *text : bad) {
        float result = 7;
        EXPECT_EQ(MVD5(ExpressionStr)(text, &result), 0) << text;
        EXPECT_EQ(result, 7) << text;
    }
}

TEST(Mvd5Expressions, FindsTheVariablesOfAFormulaInTurn) {
    ASSERT_NE(mvd5_library(), nullptr) << dlerror();
    struct Case {
        const char *formula;
        std::vector<std::string> names;
    } cases[] = {
        {"(A+B+C)/3", {"A", "B", "C"}},
        {"@IF(NDVI>100,NDVI,0)", {"NDVI", "NDVI"}},
        {"@file(\"x.img\")+b_2*\"AB\"", {"b_2"}},
        {"2*x1 + 3", {"x1"}},
        {"A + \"open", {"A"}},
        {"A $ B", {"A"}},
        // The algebra's own scanner decides: no blank between @IF and its
        // parenthesis, @FILE closed by its parenthesis, numbers end at a
        // second point.
        {"@IF (A>1,B,C)", {}},
        {"@if(a1>2, b_ ,@IF(c,3,D))", {"a1", "b_", "c", "D"}},
        {"@FILE(\"x\" B", {}},
        {"x.5y+1.2.3z", {"x", "y", "z"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> found;
        int32_t position = 1;
        for (;;) {
            char name[40] = {};
            MVD5(ParseStringForVariable)(c.formula, &position, name, sizeof name);
            if (!*name) break;
            found.push_back(name);
        }
        EXPECT_EQ(found, c.names) << c.formula;
    }
    char small[4];
    int32_t position = 1;
    EXPECT_EQ(MVD5(ParseStringForVariable)("LONGNAME+B", &position, small, sizeof small), 1);
    EXPECT_STREQ(small, "LON");
    EXPECT_EQ(position, 9);
}

TEST_F(Mvd5, ConvertsALookUpTableIntoAColourTable) {
    std::string lut = write_file("plain.lut", "# class red green blue\r\n0 255 0 0\r\n1, 255, 0, 0\n\n2\t0\t0\t255\n");
    std::string out = (dir_ / "out.clr").string();
    ASSERT_EQ(MVD5(OptionConvertColors)(lut.c_str(), " ", out.c_str()), 1) << take_error().first;
    EXPECT_EQ(slurp(out), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t1\t255\t0\t0\t\r\n2\t2\t0\t0\t255\t\r\n");

    std::string indexed = write_file("indexed.lut", "0 1\n1 1\n5 2\n");
    std::string palette = write_file("colours.pal", "1 10 20 30\n2 40 50 60\n");
    ASSERT_EQ(MVD5(OptionConvertColors)(indexed.c_str(), palette.c_str(), out.c_str()), 1);
    EXPECT_EQ(slurp(out), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t1\t10\t20\t30\t\r\n5\t5\t40\t50\t60\t\r\n");

    std::string bad = write_file("bad.lut", "0 300 0 0\n");
    std::string untouched = (dir_ / "untouched.clr").string();
    EXPECT_EQ(MVD5(OptionConvertColors)(bad.c_str(), " ", untouched.c_str()), 0);
    EXPECT_FALSE(fs::exists(untouched));
    EXPECT_EQ(take_error().second, "mvd5.OptionConvertColors");
    std::string missing = write_file("gap.lut", "0 3\n");
    EXPECT_EQ(MVD5(OptionConvertColors)(missing.c_str(), palette.c_str(), untouched.c_str()), 0);
    EXPECT_FALSE(fs::exists(untouched));
}

// ---- Maps ----

namespace {

constexpr int32_t kRedNumber = 255;  // red + 256 green + 65536 blue
constexpr int32_t kBlueNumber = 255 * 65536;
constexpr int32_t kGreenNumber = 255 * 256;

// The same rectangle, columns 0.5 to 2.5 and rows 0.5 to 1.5 of the
// fixture's image (longitude 20.5 to 22.5, latitude 9.5 to 8.5), in each
// map format; drawn over the image it runs along picture x 50 to 150 and y
// 50 to 100.
std::string box_bna() { return "\"Box\",\"\",5\r\n20.5,9.5\r\n22.5,9.5\r\n22.5,8.5\r\n20.5,8.5\r\n20.5,9.5\r\n"; }
std::string box_gen() { return "4\n20.5,9.5\n22.5,9.5\n22.5,8.5\n20.5,8.5\n20.5,9.5\nEND\nEND\n"; }
std::string box_vec() {
    return "         4         5\n  20.50000   9.50000\n  22.50000   9.50000\n  22.50000   8.50000\n"
           "  20.50000   8.50000\n  20.50000   9.50000\n         0         0\n";
}

}  // namespace

class Mvd5Maps : public Mvd5 {
protected:
    int16_t load(const std::string &file, const char *type, int16_t fill_style = -1, int32_t fill = kBlueNumber,
                 int16_t line_style = 0) {
        return MVD5(DisplayWindowLoadFeatures)(
            nullptr, nullptr, file.c_str(), kRedNumber, line_style, fill, fill_style, 0, type);
    }
    // Counts the picture pixels of a colour.
    static int count(const Canvas &c, uint32_t colour) {
        return int(std::count_if(
            c.picture.begin(), c.picture.end(), [colour](uint32_t p) { return (p & 0xFFFFFF) == colour; }));
    }
    // Draws the image with an empty colour table so that only the map shows.
    void draw_blank_image(Canvas &c) {
        table_ = write_file("none.clr", "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n300\t300\t0\t0\t0\t\r\n");
        int16_t window[4] = {0, 0, 0, 0};
        ASSERT_EQ(draw(c, window), 1) << take_error().first;
    }
};

TEST_F(Mvd5Maps, EveryFormatDrawsTheRectangleWhereTheImagesProjectionPutsIt) {
    const std::string shp = write_file(
        "box.shp",
        shape_bytes::main_file(
            5, {shape_bytes::parts_record(5, {0}, {{20.5, 9.5}, {22.5, 9.5}, {22.5, 8.5}, {20.5, 8.5}, {20.5, 9.5}})}));
    const struct {
        std::string file;
        const char *type;
    } maps[] = {{write_file("box.bna", box_bna()), "BNA"},
                {shp, "SHP"},
                {write_file("box.gen", box_gen()), "gen"},
                {write_file("box.vec", box_vec()), "VEC"}};
    for (const auto &m : maps) {
        Canvas c;
        draw_blank_image(c);
        ASSERT_EQ(load(m.file, m.type), 1) << m.type << ": " << take_error().first;
        // The outline, within a pixel of its place, and nothing else red.
        for (int x = 52; x < 148; x += 8) {
            EXPECT_EQ(c.at(x, 50), kRed) << m.type << " top at " << x;
            EXPECT_EQ(c.at(x, 100), kRed) << m.type << " bottom at " << x;
        }
        for (int y = 52; y < 98; y += 8) {
            EXPECT_EQ(c.at(50, y), kRed) << m.type << " left at " << y;
            EXPECT_EQ(c.at(150, y), kRed) << m.type << " right at " << y;
        }
        EXPECT_EQ(c.at(100, 75), kWhite) << m.type << ": a fill style of -1 leaves the inside";
        EXPECT_LE(count(c, kRed), 2 * (101 + 51)) << m.type;
        MVD5(DisplayWindowDump)(id_);
        id_ = 0;
    }
}

// The display reads each format of the engine's format table by the
// row's type word, and every format draws the pixels the BNA map draws.
// A new format of the table needs its rectangle here.
TEST_F(Mvd5Maps, EveryFormatOfTheTableDrawsTheSamePixels) {
    const std::map<std::string, std::string> boxes = {
        {"BNA", box_bna()},
        {"SHP",
         shape_bytes::main_file(
             5,
             {shape_bytes::parts_record(5, {0}, {{20.5, 9.5}, {22.5, 9.5}, {22.5, 8.5}, {20.5, 8.5}, {20.5, 9.5}})})},
        {"GEN", box_gen()},
        {"VEC", box_vec()}};
    std::vector<uint32_t> bna_picture;
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        const auto box = boxes.find(f.kind);
        ASSERT_NE(box, boxes.end()) << "no rectangle is written for " << f.kind;
        Canvas c;
        draw_blank_image(c);
        const std::string file =
            write_file((std::string("table.") + (f.ending ? f.ending : "bna")).c_str(), box->second);
        ASSERT_EQ(load(file, f.kind, 0), 1) << take_error().first;
        if (bna_picture.empty())
            bna_picture = c.picture;
        else
            EXPECT_TRUE(c.picture == bna_picture);
        EXPECT_EQ(c.at(100, 75), kBlue);
        MVD5(DisplayWindowDump)(id_);
        id_ = 0;
    }
}

TEST_F(Mvd5Maps, FeaturesAreFilledSelectedMarkedAndFound) {
    Canvas c;
    draw_blank_image(c);
    const std::string map = write_file("two.bna",
                                       box_bna() +
                                           "\"road\",\"A1\",-2\r\n20,10\r\n23,10\r\n"
                                           "\"Town\",\"\",1,23,8\r\n");
    ASSERT_EQ(load(map, "BNA"), 1) << take_error().first;
    EXPECT_EQ(c.at(175, 125), kRed);  // the town, a point at the centre of pixel (3, 2)

    // Names are compared trimmed, in any letter case; -1 leaves it unfilled.
    EXPECT_EQ(MVD5(DisplayWindowFillFeature)(nullptr, " box ", 0, -1), 1);
    EXPECT_EQ(c.at(100, 75), kWhite);
    EXPECT_EQ(MVD5(DisplayWindowFillFeature)(nullptr, " BOX ", 0, kBlueNumber), 1);
    EXPECT_EQ(c.at(100, 75), kBlue);
    EXPECT_EQ(c.at(50, 75), kRed);  // the outline drawn again over the fill
    EXPECT_EQ(MVD5(DisplayWindowFillFeature)(nullptr, "road", 0, kBlueNumber), 1);
    EXPECT_EQ(c.at(100, 12), kWhite);  // lines are never filled

    char names[80];
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(100, 75, names, sizeof names), 1);
    EXPECT_STREQ(names, "Box");
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(50, 25, names, sizeof names), 1);  // the road runs along y 25
    EXPECT_STREQ(names, "road");
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(10, 190, names, sizeof names), 0);
    EXPECT_STREQ(names, "");
    // A list that does not fit is cut after its last whole name.
    const std::string over = write_file("over.bna",
                                        "\"Lake\",\"\",5\r\n20.5,9.5\r\n22.5,9.5\r\n22.5,8.5\r\n"
                                        "20.5,8.5\r\n20.5,9.5\r\n");
    ASSERT_EQ(load(over, "BNA"), 1);
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(100, 75, names, sizeof names), 1);
    EXPECT_STREQ(names, "Box,Lake");
    char small[8];
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(100, 75, small, sizeof small), 1);
    EXPECT_STREQ(small, "Box");

    EXPECT_EQ(MVD5(DisplayWindowMarkFeature)(nullptr, "box", kGreenNumber), 1);
    EXPECT_EQ(c.screen[75 * 200 + 50] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c.at(50, 75), kRed);  // marks stay on the screen overlay
    EXPECT_EQ(MVD5(DisplayWindowMarkFeature)(nullptr, "box", -1), 1);
    EXPECT_EQ(c.screen[75 * 200 + 50], 0u);

    float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    EXPECT_EQ(MVD5(GetLatLongFeature)("BOX", &lat1, &lon1, &lat2, &lon2), 1);
    EXPECT_FLOAT_EQ(lat1, 8.5f);
    EXPECT_FLOAT_EQ(lon1, 20.5f);
    EXPECT_FLOAT_EQ(lat2, 9.5f);
    EXPECT_FLOAT_EQ(lon2, 22.5f);
    EXPECT_EQ(MVD5(GetLatLongFeature)("nowhere", &lat1, &lon1, &lat2, &lon2), 0);
    int16_t x = 0, y = 0;
    EXPECT_EQ(MVD5(GetFileFeatureCenter)(map.c_str(), "Box", &x, &y), 1);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 75, 1);

    // Dropping the features forgets them.
    MVD5(DisplayWindowDumpFeatures)();
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(100, 75, names, sizeof names), 0);
}

TEST_F(Mvd5Maps, AMapWindowPlacesByItsExtentOrByItsFirstMap) {
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    // 200 x 200 picture for 10 x 5 degrees: 20 pixels a degree from (0, 10).
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(5, 0, 10, 10, 0), 1);
    const std::string line = write_file("line.bna", "\"L\",\"\",-2\r\n1,9\r\n9,9\r\n");
    ASSERT_EQ(load(line, "BNA"), 1) << take_error().first;
    EXPECT_EQ(c.at(100, 20), kRed);
    EXPECT_EQ(c.at(100, 30), kGrey);

    // Without an extent the first map fills the picture.
    Canvas d;
    MVD5(DisplayWindowDump)(id_);
    id_ = MVD5(mvdWindowInit)(&d.canvas, 1, 0, 0, 0, 0);
    const std::string square = write_file("sq.bna", "\"S\",\"\",5\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n0,0\r\n");
    ASSERT_EQ(load(square, "BNA", 0, kBlueNumber), 1) << take_error().first;
    EXPECT_EQ(d.at(100, 100), kBlue);
    EXPECT_EQ(d.at(0, 100), kRed);
    EXPECT_EQ(MVD5(DisplayWindowSetMapExtent)(1, 1, 1, 1, 0), 0);
    EXPECT_EQ(take_error().second, "mvd5.DisplayWindowSetMapExtent");
}

TEST_F(Mvd5Maps, PositionsOfAMapOrABitmapComeFromItsPlacement) {
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 10, 5, 0, 0);
    float latitude = 0, longitude = 0;
    // Neither an image nor a placement: no position.
    EXPECT_EQ(MVD5(GetImageLatLong)(50, 50, &latitude, &longitude), 0);

    // A bitmap of 200 x 100 pixels drawn from the margins (10, 5): its box
    // corners are the georeference's corners.
    ASSERT_EQ(MVD5(DisplayWindowInitBitmap)(0, 0, 199, 99, 200, 100, 300.f, 60.f, 500.f, 40.f), 1);
    const struct {
        int16_t x, y;
        float latitude, longitude;
    } corners[] = {{10, 5, 60, 300}, {210, 105, 40, 500}, {110, 55, 50, 400}, {210, 5, 60, 500}};
    for (const auto &k : corners) {
        ASSERT_EQ(MVD5(GetImageLatLong)(k.x, k.y, &latitude, &longitude), 1) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(latitude, k.latitude) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(longitude, k.longitude) << k.x << "," << k.y;
    }

    // A map extent: its north-west corner at the margins.
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(5, 0, 10, 10, 0), 1);
    ASSERT_EQ(MVD5(GetImageLatLong)(10, 5, &latitude, &longitude), 1);
    EXPECT_NEAR(latitude, 10, 1e-4);
    EXPECT_NEAR(longitude, 0, 1e-4);
}

TEST_F(Mvd5Maps, ShapefilesAreNamedByTheFirstCharacterFieldOfTheirTable) {
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(0, 0, 10, 10, 0), 1);
    auto square = [](double x0) {
        return shape_bytes::parts_record(5, {0}, {{x0, 1}, {x0 + 2, 1}, {x0 + 2, 3}, {x0, 3}, {x0, 1}});
    };
    const std::string shp = write_file("named.shp", shape_bytes::main_file(5, {square(1), square(5)}));
    write_file("named.dbf",
               shape_bytes::dbf_file({{"VAL", 'N', 5, 0}, {"NAME", 'C', 10, 0}}, {{"1", "  Alpha"}, {"2", ""}}));
    ASSERT_EQ(load(shp, "SHP"), 1) << take_error().first;
    char names[80];
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(40, 160, names, sizeof names), 1);
    EXPECT_STREQ(names, "Alpha");
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(120, 160, names, sizeof names), 1);
    EXPECT_STREQ(names, "2");  // an empty name: the record number
}

// Names read as Latin-1 (a map or table of an older tool) reach the
// program as UTF-8, which it hands back to find, fill and mark a feature;
// names in UTF-8 stay as they are.
TEST_F(Mvd5Maps, NamesInAnyEncodingAreFoundByTheirUtf8) {
    const std::string utf8 = "R\xc3\xa9gion C\xc3\xb4te";
    const auto bna = [](const std::string &name) {
        return "\"" + name + "\",\"\",5\r\n20.5,9.5\r\n22.5,9.5\r\n22.5,8.5\r\n20.5,8.5\r\n20.5,9.5\r\n";
    };
    const auto shapefile = [this](const std::string &base, const std::string &name) {
        write_file((base + ".dbf").c_str(), shape_bytes::dbf_file({{"NAME", 'C', 20, 0}}, {{name}}));
        return write_file(
            (base + ".shp").c_str(),
            shape_bytes::main_file(5,
                                   {shape_bytes::parts_record(
                                       5, {0}, {{20.5, 9.5}, {22.5, 9.5}, {22.5, 8.5}, {20.5, 8.5}, {20.5, 9.5}})}));
    };
    const struct {
        const char *what;
        std::string file;
        const char *type;
    } maps[] = {
        {"Latin-1 BNA", write_file("latin.bna", bna("R\xe9gion C\xf4te")), "BNA"},
        {"UTF-8 BNA", write_file("utf8.bna", bna(utf8)), "BNA"},
        {"Latin-1 dBase table", shapefile("latin", "R\xe9gion C\xf4te"), "SHP"},
        {"UTF-8 dBase table", shapefile("utf8", utf8), "SHP"},
    };
    for (const auto &m : maps) {
        SCOPED_TRACE(m.what);
        Canvas c;
        draw_blank_image(c);
        ASSERT_EQ(load(m.file, m.type), 1) << take_error().first;
        char names[80];
        EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(100, 75, names, sizeof names), 1);
        EXPECT_EQ(std::string(names), utf8);
        EXPECT_EQ(MVD5(DisplayWindowFillFeature)(nullptr, utf8.c_str(), 0, kBlueNumber), 1);
        EXPECT_EQ(c.at(100, 75), kBlue);
        float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        EXPECT_EQ(MVD5(GetLatLongFeature)(utf8.c_str(), &lat1, &lon1, &lat2, &lon2), 1);
        MVD5(DisplayWindowDump)(id_);
        id_ = 0;
    }
}

TEST_F(Mvd5Maps, UnreadableMapsAndStylesFailOrDraw) {
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    const std::string bad = write_file("bad.bna", "\"A\",\"\",x\r\n");
    EXPECT_EQ(load(bad, "BNA"), 0);
    auto [message, routine] = take_error();
    EXPECT_EQ(routine, "mvd5.DisplayWindowLoadFeatures");
    EXPECT_NE(message.find("Unreadable point count"), std::string::npos) << message;
    EXPECT_EQ(load((dir_ / "none.bna").string(), "BNA"), 0);
    // A map with a line longer than a text's longest line.
    const std::string endless = write_file("endless.gen", "4\n20.5,9.5\n" + std::string((1 << 20) + 1, '7'));
    EXPECT_EQ(load(endless, "GEN"), 0);
    EXPECT_EQ(take_error().first, "Line 3 of " + endless + " is longer than 1048576 bytes");
    EXPECT_EQ(load(bad, "XYZ"), 0);
    EXPECT_NE(take_error().first.find("Unknown map type"), std::string::npos);

    // A thick line (style 7: width 4) and a hatched fill.
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(0, 0, 10, 10, 0), 1);
    const std::string square = write_file("sq.bna", "\"S\",\"\",5\r\n1,1\r\n9,1\r\n9,9\r\n1,9\r\n1,1\r\n");
    ASSERT_EQ(load(square, "BNA", 6, kBlueNumber, 7), 1);
    EXPECT_EQ(c.at(20, 100), kRed);
    EXPECT_EQ(c.at(21, 100), kRed);
    const int blue = count(c, kBlue);
    EXPECT_GT(blue, 0);
    EXPECT_LT(blue, 160 * 160 / 2);  // a cross hatch, not a solid fill
}

TEST_F(Mvd5Maps, AStopRequestEndsTheDrawingAfterTheCurrentFeature) {
    struct State {
        int pumps = 0;
    } state;
    Mvp5ProgressSink sink{};
    sink.context = &state;
    sink.pump = [](void *context) {
        // The first pump comes with the set-up, the second as the map's read
        // starts, the third as its drawing starts.
        if (++static_cast<State *>(context)->pumps == 3) MVD5(DisplayRunAwayCancel)();
    };
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(0, 0, 10, 10, 0), 1);
    std::string many;
    for (int i = 0; i < 50; ++i) many += "\"P" + std::to_string(i) + "\",\"\",1," + std::to_string(i % 10) + ".5,5\r\n";
    const std::string map = write_file("many.bna", many);
    MVD5(DisplayRunAwaySetup)(&sink);
    ASSERT_EQ(load(map, "BNA"), 1);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
    char names[80];
    // Features after the stop were neither drawn nor stored.
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(30, 100, names, sizeof names), 0) << names;
    EXPECT_NE(MVD5(DisplayRunAwayCalled)(), 0);
}

// A map of many kReadStepBytes: 120 features of 300 points, about 600 KB.
std::string many_steps_bna() {
    std::ostringstream map;
    for (int k = 0; k < 120; ++k) {
        map << "\"F" << k << "\",\"\",301\r\n";
        for (int i = 0; i <= 300; ++i)
            map << 1 + k % 8 << '.' << 100000 + i << ',' << 1 + k / 8 << '.' << 500000 + i << "\r\n";
    }
    return map.str();
}

// The read of a large map hands the host its events and shows progress in
// steps, as the drawing does: not once for the whole file.
TEST_F(Mvd5Maps, TheReadOfALargeMapPumpsAndShowsProgressInSteps) {
    struct State {
        bool armed = false;
        int pumps = 0;
        std::vector<std::string> texts;
    } state;
    Mvp5ProgressSink sink{};
    sink.context = &state;
    sink.client = {0, 0, 100, 20};
    sink.pump = [](void *context) {
        auto *s = static_cast<State *>(context);
        if (s->armed) ++s->pumps;
    };
    sink.progress = [](void *context, const Mvp5ProgressDraw *draw) {
        static_cast<State *>(context)->texts.emplace_back(draw->text);
    };
    Canvas c;
    id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
    ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(0, 0, 10, 10, 0), 1);
    const std::string map = write_file("large.bna", many_steps_bna());
    const auto steps = int(fs::file_size(map) / (64 * 1024));
    ASSERT_GE(steps, 5);
    MVD5(DisplayRunAwaySetup)(&sink);
    state.armed = true;
    state.texts.clear();
    ASSERT_EQ(load(map, "BNA"), 1) << take_error().first;
    EXPECT_EQ(MVD5(DisplayRunAwayCalled)(), 0);
    EXPECT_GE(state.pumps, steps);
    // The read's percentages rise from "  0%" before the drawing starts
    // again at "  0%" and ends at "100%".
    const auto drawing = std::find(state.texts.begin() + 1, state.texts.end(), std::string("  0%"));
    ASSERT_NE(drawing, state.texts.end());
    EXPECT_GE(drawing - state.texts.begin(), 4) << "the read showed too few steps";
    EXPECT_EQ(state.texts.front(), "  0%");
    EXPECT_EQ(state.texts.back(), "100%");
    char names[80];
    EXPECT_EQ(MVD5(DisplayWindowSelectFeature)(22, 170, names, sizeof names), 1);
    EXPECT_EQ(std::string(names), "F0");
}

// A stop during the read ends the call as a stopped drawing ends: no
// error, the stop standing for the host; and nothing of the map is drawn,
// kept or placed.
TEST_F(Mvd5Maps, AStopDuringTheReadEndsItWithNothingDrawn) {
    struct State {
        bool armed = false;
        int pumps = 0;
    } state;
    Mvp5ProgressSink sink{};
    sink.context = &state;
    sink.pump = [](void *context) {
        auto *s = static_cast<State *>(context);
        if (s->armed && ++s->pumps == 1) MVD5(DisplayRunAwayCancel)();
    };
    const std::string map = write_file("large.bna", many_steps_bna());
    // A map window of its own extent and one placed by a set extent.
    for (const bool extent : {false, true}) {
        SCOPED_TRACE(extent ? "set extent" : "own extent");
        Canvas c;
        id_ = MVD5(mvdWindowInit)(&c.canvas, 1, 0, 0, 0, 0);
        if (extent) {
            ASSERT_EQ(MVD5(DisplayWindowSetMapExtent)(0, 0, 10, 10, 0), 1);
        }
        const std::vector<uint32_t> before = c.picture;
        MVD5(DisplayRunAwaySetup)(&sink);
        state = {.armed = true, .pumps = 0};
        ASSERT_EQ(load(map, "BNA"), 1);
        EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
        EXPECT_EQ(state.pumps, 1);
        EXPECT_NE(MVD5(DisplayRunAwayCalled)(), 0);
        EXPECT_TRUE(c.picture == before) << "the stopped read drew";
        float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        EXPECT_EQ(MVD5(GetLatLongFeature)("F0", &lat1, &lon1, &lat2, &lon2), 0);
        float latitude = 0, longitude = 0;
        // Without a set extent the window stays unplaced.
        EXPECT_EQ(MVD5(GetImageLatLong)(10, 10, &latitude, &longitude), extent ? 1 : 0);
        MVD5(DisplayRunAwaySetup)(nullptr);
        MVD5(DisplayWindowDump)(id_);
        id_ = 0;
    }
}

}  // namespace VELDRA_TEST_FILE
