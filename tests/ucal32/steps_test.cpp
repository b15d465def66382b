// The three steps through the library's C exports, on small geographic
// backgrounds.
#include <cmath>
#include <numbers>
#include <sstream>

#include "cal_text.h"
#include "common/library_state.h"
#include "common/runaway.h"
#include "file_safety/file_hold.h"
#include "flock_holder.h"
#include "grid_step.h"
#include "hold_reporter_scope.h"
#include "image_step.h"
#include "ratio_step.h"
#include "ucal32_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

// Great-circle distance by the haversine formula (km).
double haversine_km(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = std::numbers::pi / 180;
    double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
               std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(a));
}

using RatioStepTest = Ucal32Test;
using GridStepTest = Ucal32Test;
using ImageStepTest = Ucal32Test;

// Around the centre pixel (3, 3) of a 7 x 7 image: the pixel 10, its four
// neighbours 20, the diagonals 30, the diamond's tips 40, the rest 50.
TEST_F(RatioStepTest, BackgroundValueIsTheMeanOfTheChosenNeighbourhood) {
    BackgroundImage background_image{.height = 7, .width = 7, .fill = 50, .m = 0.5, .b = 1};
    background_image.classes.assign(49, 50);
    auto at = [&](int r, int c) -> uint8_t & { return background_image.classes[static_cast<std::size_t>(r * 7 + c)]; };
    at(3, 3) = 10;
    at(2, 3) = at(4, 3) = at(3, 2) = at(3, 4) = 20;
    at(2, 2) = at(2, 4) = at(4, 2) = at(4, 4) = 30;
    at(1, 3) = at(5, 3) = at(3, 1) = at(3, 5) = 40;
    std::string bg = write_background("bg.img", background_image);
    std::string data = write_text("st.dat", "20.3,9.7,100\r\n");
    auto value = [](double c) { return 0.5 * c + 1; };
    struct Case {
        int pixels;
        double v;
    } cases[] = {
        {1, value(10)},
        {5, (value(10) + 4 * value(20)) / 5},
        {9, (value(10) + 4 * value(20) + 4 * value(30)) / 9},
        {13, (value(10) + 4 * value(20) + 4 * value(30) + 4 * value(40)) / 13},
    };
    for (const Case &c : cases) {
        for (const char *relation : {"P", "n"}) {
            ASSERT_EQ(ratio(data, path("r.dat"), bg, relation, c.pixels), 0);
            auto fields = fields_of(lines_of(read_bytes(path("r.dat")))[0]);
            ASSERT_EQ(fields.size(), 5u);
            double expected = relation[0] == 'P' ? 100 / c.v : 100 * c.v;
            EXPECT_NEAR(std::stod(fields[2]), expected, 1e-9 * expected) << c.pixels << relation;
            EXPECT_NEAR(std::stod(fields[4]), c.v, 1e-9) << c.pixels;
        }
    }
}

TEST_F(RatioStepTest, PixelsWithoutAValueAreLeftOutOfTheMean) {
    BackgroundImage background_image{.fill = 10};
    background_image.classes.assign(25, 10);
    background_image.classes[2 * 5 + 2] = 255;  // above UPPER
    background_image.classes[1 * 5 + 2] = 30;
    std::string bg = write_background("bg.img", background_image);
    ASSERT_EQ(ratio(write_text("st.dat", "20.2,9.8,100\n"), path("r.dat"), bg, "P", 5), 0);
    // (30 + 10 + 10 + 10) / 4
    EXPECT_EQ(read_bytes(path("r.dat")), "20.2,9.8,6.666666666666667,100,15\r\n");
}

// Stations without a ratio: a missing value, off the image, on a pixel
// without a value, on a background of 0 under "P".
TEST_F(RatioStepTest, KeepMissingWritesStationsWithoutARatioWithTheMissingValue) {
    BackgroundImage background_image{.fill = 5};
    background_image.classes.assign(25, 5);
    background_image.classes[0] = 255;
    background_image.classes[24] = 0;
    std::string bg = write_background("bg.img", background_image);
    std::string data = write_text("st.dat",
                                  "lon,lat,rain\n"
                                  "20.2,9.8,10\n"
                                  "20.2,9.8,-9999\n"
                                  "30,30,12\n"
                                  "20,10,7\n"
                                  "20.4,9.6,8\n");
    ASSERT_EQ(ratio(data, path("y.dat"), bg, "P", 1, ",", "y"), 0);
    EXPECT_EQ(read_bytes(path("y.dat")),
              "20.2,9.8,2,10,5\r\n"
              "20.2,9.8,-9999,-9999,5\r\n"
              "30,30,-9999,12,-9999\r\n"
              "20,10,-9999,7,-9999\r\n"
              "20.4,9.6,-9999,8,0\r\n");
    for (const char *keep : {"N", "F"}) {
        ASSERT_EQ(ratio(data, path("n.dat"), bg, "P", 1, ",", keep), 0);
        EXPECT_EQ(read_bytes(path("n.dat")), "20.2,9.8,2,10,5\r\n") << keep;
    }
    // A background of 0 gives a ratio of 0 under "N".
    ASSERT_EQ(ratio(data, path("n.dat"), bg, "N", 1, ",", "N"), 0);
    EXPECT_EQ(read_bytes(path("n.dat")), "20.2,9.8,50,10,5\r\n20.4,9.6,0,8,0\r\n");
}

TEST_F(RatioStepTest, TheDelimiterIsACommaOrABlank) {
    std::string bg = write_background("bg.img", {});
    std::string commas = write_text("c.dat", "20.2,9.8,10\n");
    std::string blanks = write_text("b.dat", "20.2  9.8\t10\n");
    EXPECT_EQ(ratio(commas, path("r.dat"), bg, "P", 1, ","), 0);
    EXPECT_EQ(ratio(blanks, path("r.dat"), bg, "P", 1, " "), 0);
    for (const char *bad : {";", "", "COMMA", ",,", "\t"}) {
        EXPECT_EQ(ratio(commas, path("bad.dat"), bg, "P", 1, bad), UCAL32_BAD_DELIMITER) << bad;
        EXPECT_FALSE(exists(path("bad.dat")));
    }
}

TEST_F(GridStepTest, CoversTheBackgroundWithNodesTheDistanceApart) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});  // lat 8..10, lon 20..23
    std::string ratios = write_text("r.dat", "21,9,2.5,10,4\n");
    ASSERT_EQ(grid(ratios, path("g.grd"), bg, "50"), 0);
    engine::SurferGrid g = read_grid(path("g.grd"));
    double dlat = 50 / (6371 * std::numbers::pi / 180);
    double dlon = dlat / std::cos(9 * std::numbers::pi / 180);
    EXPECT_EQ(g.nx, static_cast<int>(std::ceil(3 / dlon)) + 1);
    EXPECT_EQ(g.ny, static_cast<int>(std::ceil(2 / dlat)) + 1);
    EXPECT_NEAR(g.xlo, 20, 1e-9);
    EXPECT_NEAR(g.ylo, 8, 1e-9);
    EXPECT_NEAR(g.xhi, 20 + (g.nx - 1) * dlon, 1e-9);
    EXPECT_NEAR(g.yhi, 8 + (g.ny - 1) * dlat, 1e-9);
    // One station in reach of every node gives its ratio everywhere.
    for (float v : g.values) EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(g.zlo), 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(g.zhi), 2.5f);
}

TEST_F(GridStepTest, NodesAreTheInverseDistanceSquaredMeanOfTheNearestStationsInReach) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    // Two ratios, one missing; the third station only counts without a
    // limit on the number of stations.
    std::string ratios = write_text("r.dat",
                                    "20.5,9.5,1,1,1\n"
                                    "22.5,8.5,3,3,1\n"
                                    "21,9,-9999,-9999,1\n"
                                    "23,10,5,5,1\n");
    ASSERT_EQ(grid(ratios, path("g.grd"), bg, "40", "10000", 2), 0);
    engine::SurferGrid g = read_grid(path("g.grd"));
    double dx = (g.xhi - g.xlo) / (g.nx - 1), dy = (g.yhi - g.ylo) / (g.ny - 1);
    struct Station {
        double lon, lat, ratio;
    } stations[] = {{20.5, 9.5, 1}, {22.5, 8.5, 3}, {23, 10, 5}};
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            double lon = g.xlo + i * dx, lat = g.ylo + j * dy;
            std::vector<std::pair<double, double>> by_distance;
            for (const Station &s : stations) by_distance.push_back({haversine_km(lat, lon, s.lat, s.lon), s.ratio});
            std::sort(by_distance.begin(), by_distance.end());
            double sum = 0, weights = 0;
            for (int k = 0; k < 2; ++k) {
                sum += by_distance[static_cast<std::size_t>(k)].second /
                       std::pow(by_distance[static_cast<std::size_t>(k)].first, 2);
                weights += 1 / std::pow(by_distance[static_cast<std::size_t>(k)].first, 2);
            }
            EXPECT_NEAR(g.at(j, i), sum / weights, 1e-5) << j << "," << i;
        }
}

TEST_F(GridStepTest, NodesOutOfReachOfEveryStationAreBlank) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string ratios = write_text("r.dat", "20,8,2,2,1\n");
    ASSERT_EQ(grid(ratios, path("g.grd"), bg, "20", "110"), 0);
    engine::SurferGrid g = read_grid(path("g.grd"));
    double dx = (g.xhi - g.xlo) / (g.nx - 1), dy = (g.yhi - g.ylo) / (g.ny - 1);
    int blanks = 0;
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            bool in_reach = haversine_km(g.ylo + j * dy, g.xlo + i * dx, 8, 20) <= 110;
            if (in_reach)
                EXPECT_FLOAT_EQ(g.at(j, i), 2.0f);
            else
                EXPECT_TRUE(engine::is_surfer_blank(g.at(j, i)));
            blanks += !in_reach;
        }
    EXPECT_GT(blanks, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(g.zhi), 2.0f);
}

// A grid of 2 x 2 nodes over the 5 x 5 background: ratio 0.4 t + 0.8 u,
// where t runs from 0 to 1 across and u from 0 to 1 up.
engine::SurferGrid square_grid() {
    engine::SurferGrid g;
    g.nx = 2;
    g.ny = 2;
    g.xlo = 20;
    g.xhi = 20.4;
    g.ylo = 9.6;
    g.yhi = 10;
    g.values = {0, 0.4f, 0.8f, 1.2f};
    return g;
}

TEST_F(ImageStepTest, RatiosAreBilinearFromTheFourNodesAround) {
    std::string bg = write_background("bg.img", {.fill = 100, .m = 0.02});  // v = 2
    std::string g = write_grid("g.grd", square_grid());
    ASSERT_EQ(image(g, path("out.img"), bg, "P", 200, "0.02"), 0);
    std::vector<uint8_t> pixels = pixels_of(path("out.img"));
    ASSERT_EQ(pixels.size(), 25u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            double ratio = 0.4 * c / 4 + 0.8 * (4 - r) / 4;
            EXPECT_EQ(pixels[static_cast<std::size_t>(r * 5 + c)], std::lround(ratio * 2 / 0.02)) << r << "," << c;
        }
    engine::OrbHeader h = header_of(path("out.img"));
    EXPECT_EQ(h.IMAGE_TYPE, 200);
    EXPECT_EQ(h.PROJECTION, 3);
    EXPECT_EQ(h.WIDTH, 5);
    EXPECT_EQ(h.HEIGHT, 5);
    EXPECT_DOUBLE_EQ(h.LAT_CENTER, 10);
    EXPECT_DOUBLE_EQ(h.DX, header_of(bg).DX);
    EXPECT_EQ(h.LOWER, 0);
    EXPECT_EQ(h.UPPER, 254);
    EXPECT_EQ(h.MISSING, 255);
    EXPECT_NEAR(h.M, 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(h.B, 0);
}

TEST_F(ImageStepTest, ClassesRoundHalvesToEvenAndStayWithinTheTypesLimits) {
    std::string bg = write_background("bg.img", {});  // v = 1
    struct Case {
        float ratio;
        int type;
        uint8_t expected;
    } cases[] = {
        {12.5f, 200, 12},
        {13.5f, 200, 14},
        {-3, 200, 0},
        {300, 200, 254},
        {300, 10, 253},
        {300, 0, 255},
    };
    for (const Case &c : cases) {
        engine::SurferGrid flat = square_grid();
        flat.values.assign(4, c.ratio);
        ASSERT_EQ(image(write_grid("g.grd", flat), path("out.img"), bg, "P", c.type), 0);
        for (uint8_t p : pixels_of(path("out.img"))) ASSERT_EQ(p, c.expected) << c.ratio << " " << c.type;
    }
}

TEST_F(ImageStepTest, RelationNDividesByTheBackground) {
    std::string bg = write_background("bg.img", {.fill = 4});
    engine::SurferGrid flat = square_grid();
    flat.values = {20, 20, 20, 20};
    ASSERT_EQ(image(write_grid("g.grd", flat), path("out.img"), bg, "N", 200, "0.5", "-1"), 0);
    for (uint8_t p : pixels_of(path("out.img"))) EXPECT_EQ(p, 12);  // (20 / 4 + 1) / 0.5
}

TEST_F(ImageStepTest, PixelsWithoutAValueGetTheTypesMissingClass) {
    BackgroundImage background_image{.fill = 1};
    background_image.classes.assign(25, 1);
    background_image.classes[12] = 255;  // no background value
    std::string bg = write_background("bg.img", background_image);
    engine::SurferGrid g = square_grid();
    g.values = {300, 300, 300, engine::kSurferBlank};  // top right blank
    std::string grid_file = write_grid("g.grd", g);
    struct Case {
        int type;
        uint8_t top, missing;
    } cases[] = {{200, 254, 255}, {10, 253, 254}, {0, 255, 0}};
    for (const Case &c : cases) {
        ASSERT_EQ(image(grid_file, path("out.img"), bg, "P", c.type), 0) << c.type;
        std::vector<uint8_t> pixels = pixels_of(path("out.img"));
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) {
                // Next to the blank node: every pixel but the bottom row and the left column.
                bool missing = (r == 2 && col == 2) || (r < 4 && col > 0);
                EXPECT_EQ(pixels[static_cast<std::size_t>(r * 5 + col)], missing ? c.missing : c.top)
                    << c.type << " " << r << "," << col;
            }
        EXPECT_EQ(header_of(path("out.img")).IMAGE_TYPE, c.type);
    }
}

// The library holds files in the process's one table of holds: a grid
// that the program holds (as the main program holds a file it saves) is
// the library's to write at once, not after waiting for a hold of its own
// process until the wait's limit.
TEST_F(GridStepTest, AGridTheProgramHoldsIsWrittenWithoutAWait) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string ratios = write_text("r.dat", "21,9,2.5,10,4\n");
    write_text("g.grd", "an earlier grid");
    engine::FileHold hold;
    ASSERT_EQ(hold.take(path("g.grd")), engine::HoldOutcome::kHeld);
    ASSERT_TRUE(hold.holds());
    ASSERT_EQ(grid(ratios, path("g.grd"), bg), UCAL32_OK);
    for (float v : read_grid(path("g.grd")).values) EXPECT_FLOAT_EQ(v, 2.5f);
}

// A stop asked of the command that called the library (a TORVA command of
// the processing library, here a call of a library state of its own) ends
// the step's wait for its output, though no sink passes it on: the step
// answers 1 and the grid stays as it was.
TEST_F(GridStepTest, AStopOfTheCallingCommandEndsTheWaitForTheGrid) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string ratios = write_text("r.dat", "21,9,2.5,10,4\n");
    write_text("g.grd", "an earlier grid");
    FlockHolder holder(path("g.grd"));
    ASSERT_TRUE(holder.held());
    // Long enough not to end a wait that the stop should end.
    const engine::HoldWaitLimitScope limit(std::chrono::seconds(10));
    static engine::LibraryState command;
    // The host's Stop, clicked in its events while the step waits.
    const HoldReporterScope reporter({.pump = [] {
        const engine::LibraryCall call(command);
        engine::run_away_cancel();
        return false;
    }});
    {
        const engine::LibraryCall call(command);
        EXPECT_EQ(grid(ratios, path("g.grd"), bg), UCAL32_ABORTED);
        engine::run_away_called();
    }
    EXPECT_EQ(read_bytes(path("g.grd")), "an earlier grid");
}

// The sink's events ask for a stop: the step answers 1 and leaves no
// output; an output of the same name stays as it was.
TEST_F(Ucal32Test, AStopRequestEndsEveryStepWithoutOutput) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string data = write_text("st.dat", "21,9,10\n22,8.5,20\n");
    ASSERT_EQ(ratio(data, path("r.dat"), bg), 0);
    ASSERT_EQ(grid(path("r.dat"), path("g.grd"), bg), 0);

    struct Events {
        int pumps = 0;
        int drawn = 0;
    } events;
    Mvp5ProgressSink sink{};
    sink.context = &events;
    sink.client = {0, 0, 100, 10};
    sink.progress = [](void *context, const Mvp5ProgressDraw *) { ++static_cast<Events *>(context)->drawn; };
    sink.pump = [](void *context) {
        if (++static_cast<Events *>(context)->pumps == 2) CalRunAwayCancel();
    };
    struct Unregister {
        ~Unregister() { CalRunAwaySetup(nullptr); }
    } unregister;

    const std::string before = "an earlier output";
    for (const char *name : {"r2.dat", "g2.grd", "out.img"}) write_text(name, before);
    auto stopped = [&](auto step) {
        events.pumps = 0;
        CalRunAwaySetup(&sink);
        return step();
    };
    EXPECT_EQ(stopped([&] { return ratio(data, path("r2.dat"), bg); }), UCAL32_ABORTED);
    EXPECT_EQ(stopped([&] { return grid(path("r.dat"), path("g2.grd"), bg); }), UCAL32_ABORTED);
    EXPECT_EQ(stopped([&] { return image(path("g.grd"), path("out.img"), bg); }), UCAL32_ABORTED);
    for (const char *name : {"r2.dat", "g2.grd", "out.img"}) EXPECT_EQ(read_bytes(path(name)), before) << name;
    EXPECT_GT(events.drawn, 0);
    // The next call starts without the stop request.
    CalRunAwaySetup(nullptr);
    EXPECT_EQ(image(path("g.grd"), path("out.img"), bg), 0);
}

// CalAll refuses the settings of its later steps before the first writes.
TEST_F(Ucal32Test, AutomaticChecksEverySettingBeforeWriting) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string data = write_text("st.dat", "21,9,10\n");
    std::string temp = path("");
    auto all = [&](const char *distance, const char *slope) {
        return all_steps(temp, data, bg, path("out.img"), 200, distance, slope);
    };
    EXPECT_EQ(all("0", "1"), UCAL32_BAD_DISTANCE);
    EXPECT_EQ(all("50", "0"), UCAL32_BAD_SLOPE);
    EXPECT_FALSE(exists(path("torva_ratio.dat")));
    EXPECT_FALSE(exists(path("out.img")));
    // Only the low 8 bits of the image type count.
    EXPECT_EQ(all_steps(temp, data, bg, path("out.img"), 256 + 200), 0);
    EXPECT_EQ(header_of(path("out.img")).IMAGE_TYPE, 200);
}

// An output that another command holds is waited for as long as the
// process's host allows: a wait past the limit answers "in use" (26), a
// stop meanwhile answers 1; the file stays as it was either way. (The steps
// run in this process here, under its wait limit.)
TEST_F(Ucal32Test, AHeldOutputIsInUseAfterTheLimitOrStopped) {
    std::string bg = write_background("bg.img", {.height = 21, .width = 31});
    std::string data = write_text("st.dat", "21,9,10\n22,8.5,20\n");
    ASSERT_EQ(ratio(data, path("r.dat"), bg), 0);
    ASSERT_EQ(grid(path("r.dat"), path("g.grd"), bg), 0);
    const std::string before = "an earlier output";
    for (const char *name : {"r2.dat", "g2.grd", "out.img"}) write_text(name, before);
    const auto steps = [&] {
        return std::vector<int>{
            ucal32::run_ratio_step({.data_file = data,
                                    .ratio_file = path("r2.dat"),
                                    .background = bg,
                                    .relation = "P",
                                    .pixels = 1,
                                    .delimiter = ",",
                                    .missing = "-9999",
                                    .keep_missing = "Y"}),
            ucal32::run_grid_step({.ratio_file = path("r.dat"),
                                   .grid_file = path("g2.grd"),
                                   .background = bg,
                                   .distance = "50",
                                   .radius = "10000",
                                   .stations = 10,
                                   .missing = "-9999"}),
            ucal32::run_image_step({.grid_file = path("g.grd"),
                                    .output_image = path("out.img"),
                                    .background = bg,
                                    .relation = "P",
                                    .image_type = 200,
                                    .slope = "1",
                                    .intercept = "0"}),
        };
    };
    FlockHolder r2(path("r2.dat")), g2(path("g2.grd")), out(path("out.img"));
    ASSERT_TRUE(r2.held() && g2.held() && out.held());
    {
        const engine::HoldWaitLimitScope limit(std::chrono::milliseconds(30));
        EXPECT_EQ(steps(), std::vector<int>(3, UCAL32_IN_USE));
    }
    {
        Mvp5ProgressSink sink{};
        sink.pump = [](void *) { engine::run_away_cancel(); };
        engine::run_away_setup(&sink);
        EXPECT_EQ(steps(), std::vector<int>(3, UCAL32_ABORTED));
        engine::run_away_setup(nullptr);
    }
    EXPECT_EQ(engine::dll_status(), 1);
    for (const char *name : {"r2.dat", "g2.grd", "out.img"}) EXPECT_EQ(read_bytes(path(name)), before) << name;
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
