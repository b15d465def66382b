// The raster commands that work on the thread pool write the same bytes on
// one thread, on two and on many (counts that divide neither the pixels
// nor the rows evenly); a Cancel during a threaded run stops at the next
// block with progress in order and leaves no output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/runaway.h"
#include "common/thread_pool.h"
#include "grid_image.h"
#include "raster/reproject.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

constexpr int kThreadCounts[] = {1, 2, 3, 7, 16};

class ThreadedCommands : public RasterCommandTest {
protected:
    void TearDown() override {
        run_away_setup(nullptr);
        RasterCommandTest::TearDown();
    }

    // Classes of every kind: mostly valid ones, some below the valid range
    // (0 and 1) and some 255s.
    static std::vector<uint8_t> noise(std::size_t n, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> p(n);
        for (uint8_t &v : p) {
            const unsigned r = random() % 1000;
            v = static_cast<uint8_t>(r < 30 ? r % 2 : r < 40 ? 255 : 2 + random() % 250);
        }
        return p;
    }

    // Writes the list file naming the images.
    std::string list_of(const std::vector<std::string> &images) {
        std::string list;
        for (const std::string &image : images) list += image + "\r\n";
        const std::string p = path("list" + std::to_string(lists_++) + ".txt");
        write_bytes(p, list);
        return p;
    }

    // Runs `command` once per thread count (after `before`, if any) and
    // expects the file `output` to hold the same bytes each time.
    void expect_same_on_any_threads(const std::string &command, const std::string &parameters,
                                    const std::string &output, const std::function<void()> &before = {}) {
        std::string first;
        for (int threads : kThreadCounts) {
            SCOPED_TRACE(command + " " + parameters + " on " + std::to_string(threads) + " threads");
            ScopedThreadCount count(threads);
            if (before) before();
            ASSERT_TRUE(run(command, parameters)) << error();
            const std::string bytes = read_bytes(output);
            ASSERT_GT(bytes.size(), 512u);
            if (threads == 1)
                first = bytes;
            else
                EXPECT_TRUE(bytes == first);
        }
    }

    // s0.img, s1.img, ...
    static std::string image_name(int k) { return std::string("s").append(std::to_string(k)).append(".img"); }

    int lists_ = 0;
};

// Records the progress texts a host is shown and asks for a stop at the
// n-th time the engine hands it its events.
struct CancellingHost {
    int cancel_at = 0;
    int pumps = 0;
    std::vector<int> percents;

    Mvp5ProgressSink sink() {
        Mvp5ProgressSink s{};
        s.context = this;
        s.client = {0, 0, 200, 20};
        s.pump = [](void *context) {
            auto *host = static_cast<CancellingHost *>(context);
            if (++host->pumps == host->cancel_at) run_away_cancel();
        };
        s.progress = [](void *context, const Mvp5ProgressDraw *draw) {
            static_cast<CancellingHost *>(context)->percents.push_back(std::atoi(draw->text));
        };
        return s;
    }
    bool in_order() const {
        for (std::size_t i = 1; i < percents.size(); ++i)
            if (percents[i] < percents[i - 1]) return false;
        return true;
    }
};

// Images of 157 x 263 pixels: 41291, a prime.
constexpr int kHeight = 157, kWidth = 263;
constexpr std::size_t kPixels = std::size_t{kHeight} * kWidth;

}  // namespace

TEST_F(ThreadedCommands, SeriesAndDifference) {
    std::vector<std::string> images;
    for (int k = 0; k < 7; ++k)
        images.push_back(write_image(image_name(k), 12, kHeight, kWidth, noise(kPixels, 10 + k)));
    const std::string list = list_of(images), five = list_of({images.begin(), images.begin() + 5});
    const std::string out = path("out.img");
    for (const char *command : {"P S X", "P S M", "P S A", "P S I", "P S R", "P S C", "P S V", "P S T", "P S E"})
        expect_same_on_any_threads(command, list + ", " + out, out);
    expect_same_on_any_threads("P S S", list + ", " + out + ", 0.25", out);
    expect_same_on_any_threads("P S L", list + ", " + out + ", 3", out);
    expect_same_on_any_threads("P S D", five + ", " + out + ", 4", out);
    expect_same_on_any_threads("P I D", images[0] + ", " + images[1] + ", " + out, out);
}

// A season of many images, each block reading tens of kilobytes of every
// image (more than the second level cache holds), the last block shorter.
TEST_F(ThreadedCommands, SeriesOverManyImagesInLongBlocks) {
    constexpr int kRows = 613, kColumns = 811;  // 497143 pixels: 64 Ki-pixel blocks and a short last one
    constexpr std::size_t kMany = std::size_t{kRows} * kColumns;
    std::vector<std::string> images;
    for (int k = 0; k < 37; ++k)
        images.push_back(write_image(image_name(k), 12, kRows, kColumns, noise(kMany, 40 + k)));
    const std::string list = list_of(images), out = path("out.img");
    for (const char *command : {"P S A", "P S I"}) expect_same_on_any_threads(command, list + ", " + out, out);
    expect_same_on_any_threads("P S L", list + ", " + out + ", 3", out);
    EXPECT_EQ(read_bytes(out).size(), 512u + kMany);
}

TEST_F(ThreadedCommands, AlgebraOverOneTwoAndThreeImages) {
    const std::string a = write_image("a.img", 1, kHeight, kWidth, noise(kPixels, 1));
    const std::string b = write_image("b.img", 1, kHeight, kWidth, noise(kPixels, 2));
    const std::string c = write_image("c.img", 1, kHeight, kWidth, noise(kPixels, 3));
    const std::string out = path("out.img");
    expect_same_on_any_threads("P I A", "A*2-7, " + out + ", A, " + a, out);
    expect_same_on_any_threads("P I A", "(A-B)/(A+B)*100+100, " + out + ", A, " + a + ", B, " + b, out);
    expect_same_on_any_threads(
        "P I A", "@IF(A>B,(A-C)/3,B+C/2), " + out + ", A, " + a + ", B, " + b + ", C, " + c, out);
}

// An output of several megabytes is put on the disk by a thread of its own
// while the workers still write it, and its blocks are held in memory taken
// in huge pages: the same bytes on any thread count, through the class
// table (two images) and through the formula itself (three).
TEST_F(ThreadedCommands, AlgebraLargeEnoughToBeSyncedWhileWritten) {
    constexpr int kRows = 1031, kColumns = 4099;  // 4.2 million pixels: a sync during the run
    constexpr std::size_t kMany = std::size_t{kRows} * kColumns;
    const std::string a = write_image("a.img", 1, kRows, kColumns, noise(kMany, 4));
    const std::string b = write_image("b.img", 1, kRows, kColumns, noise(kMany, 5));
    const std::string c = write_image("c.img", 1, kRows, kColumns, noise(kMany, 6));
    const std::string out = path("out.img");
    expect_same_on_any_threads("P I A", "(A-B)/(A+B)*100+100, " + out + ", A, " + a + ", B, " + b, out);
    expect_same_on_any_threads("P I A", "(A+B+C)/3, " + out + ", A, " + a + ", B, " + b + ", C, " + c, out);
    EXPECT_EQ(read_bytes(out).size(), 512u + kMany);
}

TEST_F(ThreadedCommands, FilterOfEveryKind) {
    const std::string in = write_image("in.img", 1, kHeight, kWidth, noise(kPixels, 4));
    const std::string out = path("out.img");
    for (const char *width_and_type : {"3, 4", "5, 4", "5, 3", "7, 1", "3, 2"})
        expect_same_on_any_threads("P I F", in + ", " + out + ", " + width_and_type, out);
}

// The input rows held whole or, with a small row budget, a few at a time.
TEST_F(ThreadedCommands, Reprojection) {
    const OrbHeader in = grid_header(200, 180, 240, 3, 40, 10, 119.5, 89.5, 0.05, 0.05);
    write_grid_image(path("in.img"), in, noise(180 * 240, 5));
    write_grid_image(path("ref.img"), grid_header(0, 211, 307, 6, 40, 10, 153, 105, 3000, 3000), {});
    const std::string out = path("out.img");
    expect_same_on_any_threads("P R", path("in.img") + ", " + path("ref.img") + ", " + out, out);
    const std::string whole = read_bytes(out);
    std::string first;
    for (int threads : kThreadCounts) {
        ScopedThreadCount count(threads);
        BinaryFile input, reference, output;
        ASSERT_TRUE(OpenFile(input, path("in.img"), kRead));
        ASSERT_TRUE(OpenFile(reference, path("ref.img"), kRead));
        ASSERT_TRUE(OpenFile(output, path("few.img"), kCreate));
        pix_project(input, reference, output, 10 * 240);
        ASSERT_TRUE(CloseFile(output));
        EXPECT_EQ(dll_status(), 1) << error();
        EXPECT_TRUE(read_bytes(path("few.img")) == whole) << threads;
    }
}

TEST_F(ThreadedCommands, PasteAndMosaic) {
    write_grid_image(path("dest.img"), placed_header(400, 300, 0, 0, 200), noise(400 * 300, 6));
    write_grid_image(path("src.img"), placed_header(301, 177, 37, 53, 200), noise(301 * 177, 7));
    write_grid_image(path("wide.img"), placed_header(211, 300, 101, 0, 200), noise(211 * 300, 8));
    const std::string destination = read_bytes(path("dest.img"));
    for (const char *source : {"src.img", "wide.img"})
        expect_same_on_any_threads("P I P", path(source) + ", " + path("dest.img"), path("dest.img"), [&] {
            write_bytes(path("dest.img"), destination);
        });
    const std::string list = list_of({path("dest.img"), path("src.img"), path("wide.img")});
    expect_same_on_any_threads("P I O", list + ", " + path("out.img"), path("out.img"));
}

// The interpolation library runs on a pool of its own, which the thread
// count of the environment reaches.
class ThreadsOfTheEnvironment {
public:
    explicit ThreadsOfTheEnvironment(int n) { ::setenv("VELDRA_THREADS", std::to_string(n).c_str(), 1); }
    ~ThreadsOfTheEnvironment() { ::unsetenv("VELDRA_THREADS"); }
    ThreadsOfTheEnvironment(const ThreadsOfTheEnvironment &) = delete;
    ThreadsOfTheEnvironment &operator=(const ThreadsOfTheEnvironment &) = delete;
};

// Ratios of a few hundred stations, their grid and the image from it: rows
// and stations in blocks that the thread counts divide unevenly.
TEST_F(ThreadedCommands, TorvaRatioGridAndImage) {
    write_image("bg.img", 200, kHeight, kWidth, noise(kPixels, 5));
    ASSERT_TRUE(run("PROCESS HEADER EDIT",
                    path("bg.img") + ", bg, 200, 3, " + std::to_string(kHeight) + ", " + std::to_string(kWidth) +
                        ", 10, 20, 131, 78, 0.01, 0.01, 0, 0, 2, "
                        "254, 255, 0.02, 0, 2"))
        << error();
    std::mt19937 random(77);
    std::string stations = "lon,lat,rain\n";
    for (int k = 0; k < 333; ++k) {
        const double lon = 18.6 + 2.8 * static_cast<double>(random() % 10000) / 10000;
        const double lat = 9.2 + 1.6 * static_cast<double>(random() % 10000) / 10000;
        const unsigned rain = random() % 60;
        stations += std::to_string(lon) + "," + std::to_string(lat) + "," +
                    (rain == 0 ? std::string("-9999") : std::to_string(rain)) + "\n";
    }
    write_bytes(path("st.dat"), stations);
    const std::string ratio = path("st.dat") + ", " + path("r.dat") + ", " + path("bg.img") + ", P, 9, COMMA, -9999, Y";
    const std::string grid = path("r.dat") + ", " + path("g.grd") + ", " + path("bg.img") + ", 1.5, 40, 7, -9999";
    const std::string image = path("g.grd") + ", " + path("o.img") + ", " + path("bg.img") + ", P, 200, 1, 0";
    std::string first[3];
    for (int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ThreadsOfTheEnvironment count(threads);
        ASSERT_TRUE(run("P D R", ratio)) << error();
        ASSERT_TRUE(run("P D G", grid)) << error();
        ASSERT_TRUE(run("P D I", image)) << error();
        const std::string bytes[3] = {read_bytes(path("r.dat")), read_bytes(path("g.grd")), read_bytes(path("o.img"))};
        ASSERT_GT(bytes[2].size(), 512u + kPixels - 1);
        for (int k = 0; k < 3; ++k) {
            if (threads == 1)
                first[k] = bytes[k];
            else
                EXPECT_TRUE(bytes[k] == first[k]) << k;
        }
    }
}

// A Cancel arriving while the third progress report handles the host's
// events: nothing is reported after it, what was reported climbs, no output
// is left and no error is set.
TEST_F(ThreadedCommands, CancelStopsAtTheNextBlockAndLeavesNoOutput) {
    std::vector<std::string> images;
    for (int k = 0; k < 4; ++k) images.push_back(write_image(image_name(k), 1, 300, 300, noise(90000, 20 + k)));
    write_grid_image(
        path("in.img"), grid_header(200, 180, 240, 3, 40, 10, 119.5, 89.5, 0.05, 0.05), noise(180 * 240, 5));
    write_grid_image(path("ref.img"), grid_header(0, 211, 307, 6, 40, 10, 153, 105, 3000, 3000), {});
    const std::string out = path("out.img");
    const struct {
        const char *command;
        std::string parameters;
    } cases[] = {
        {"P S A", list_of(images) + ", " + out},
        {"P S I", list_of(images) + ", " + out},
        {"P R", path("in.img") + ", " + path("ref.img") + ", " + out},
    };
    ScopedThreadCount count(8);
    const std::vector<std::string> before = entries();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        CancellingHost full;
        const Mvp5ProgressSink full_sink = full.sink();
        run_away_setup(&full_sink);
        ASSERT_TRUE(run(c.command, c.parameters)) << error();
        EXPECT_TRUE(full.in_order());
        ASSERT_FALSE(full.percents.empty());
        EXPECT_EQ(full.percents.back(), 100);
        ASSERT_GT(full.pumps, 5);  // several blocks
        std::filesystem::remove(out);

        CancellingHost host;
        host.cancel_at = 3;
        const Mvp5ProgressSink sink = host.sink();
        run_away_setup(&sink);
        host.pumps = 0;
        EXPECT_TRUE(run(c.command, c.parameters)) << error();  // a stop is not an error
        run_away_setup(nullptr);
        EXPECT_EQ(host.pumps, 3);  // no report after the stop
        EXPECT_TRUE(host.in_order());
        EXPECT_EQ(entries(), before);  // no output, no temporary file
    }
}

}  // namespace VELDRA_TEST_FILE
