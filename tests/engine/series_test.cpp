/*
 * Tests the per-pixel series statistics and the difference of two images, first through the
 * kernels on single pixels and then through the "P S …", "P I D" and "P E B" commands run by the
 * interpreter. run_one wraps a SeriesKernel call over one pixel taken from several one-byte
 * images. The reference function restates each statistic plainly so that whole command runs, with
 * or without chunking, can be checked pixel by pixel. The Series fixture writes one-row images and
 * their list file, and resets the global thresholds and chunk budget before and after each test;
 * the tests then check valid ranges, output headers, refusals, stop requests and failed writes.
 */
#include "raster/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/engine_error.h"
#include "common/runaway.h"
#include "image/image_types.h"
#include "orb_fixture.h"
#include "raster/series_kernels.h"
#include "toplevel/interpreter.h"
#include "toplevel/thresholds.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// `selector` picks the statistic; `factor` is read by sum, slope and decloud, where it is the
// allowed drop.
struct KernelCase {
    const char *what;
    char selector;
    std::vector<int> values;  // pixel value in each image, in list order
    int lower, upper;         // valid range
    bool flag_types;
    double factor;
    int expected;
};

// A value distinct from the test values, so a missing result cannot be mistaken for a computed
// one.
constexpr int kMissingClass = 7;

int run_one(const KernelCase &c) {
    // Each image is a pointer to one byte in `pixels`, which outlives the kernel call.
    std::vector<uint8_t> pixels(c.values.begin(), c.values.end());
    std::vector<const uint8_t *> images;
    for (const uint8_t &p : pixels) images.push_back(&p);
    SeriesKernelInput in;
    in.images = images.data();
    in.image_count = static_cast<int>(images.size());
    in.pixels = 1;
    in.valid_lower = c.lower;
    in.valid_upper = c.upper;
    in.missing_class = kMissingClass;
    in.flag_types = c.flag_types;
    in.factor = c.factor;
    SeriesKernel kernel;
    // prepare takes the image count and is called before run.
    EXPECT_TRUE(kernel.prepare(in.image_count));
    uint8_t out = 0;
    kernel.run(c.selector, in, &out);
    return out;
}

}  // namespace

TEST(SeriesKernels, Statistics) {
    // The cases pin the rounding: halves go to even (2.5 to 2, 3.5 to 4, sum 0.5 * 201 to 100).
    // The median takes the lower middle value. Slope is reported plus 100, over the 1-based
    // positions of the valid images, then clamped. Maxdate and mindate give the 1-based position
    // of the first extreme value. Decloud replaces the middle value by the mean of its neighbours
    // when it lies more than the factor below both: {100, 50, 100} with 20 gives 100.
    const KernelCase cases[] = {
        {"max", 'X', {10, 0, 30}, 2, 255, false, 0, 30},
        {"max without valid value", 'X', {0, 1, 1}, 2, 255, false, 0, kMissingClass},
        {"max of 255 when valid", 'X', {255, 3}, 0, 255, false, 0, 255},
        {"min", 'M', {10, 0, 30}, 2, 255, false, 0, 10},
        {"min of 0 when valid", 'M', {10, 0, 30}, 0, 255, false, 0, 0},
        {"min without valid value", 'M', {0}, 2, 255, false, 0, kMissingClass},
        {"range", 'R', {10, 0, 30}, 2, 255, false, 0, 20},
        {"avg 2.5 to 2", 'A', {2, 3}, 0, 255, false, 0, 2},
        {"avg 3.5 to 4", 'A', {3, 4}, 0, 255, false, 0, 4},
        {"avg of many", 'A', {255, 255, 255, 254}, 0, 255, false, 0, 255},
        {"avg without valid value", 'A', {0, 1}, 2, 255, false, 0, kMissingClass},
        {"median of two is the lower", 'I', {5, 9}, 0, 255, false, 0, 5},
        {"median of four", 'I', {9, 1, 7, 5}, 0, 255, false, 0, 5},
        {"median of three", 'I', {9, 1, 7}, 0, 255, false, 0, 7},
        {"median skips invalid", 'I', {9, 0, 1, 7, 0}, 1, 255, false, 0, 7},
        {"median 255", 'I', {255, 255, 1}, 0, 255, false, 0, 255},
        {"median 0", 'I', {0, 0, 5}, 0, 255, false, 0, 0},
        {"median 254 beside invalid 255", 'I', {254, 255, 255}, 0, 254, false, 0, 254},
        {"median without valid value", 'I', {0, 1}, 2, 255, false, 0, kMissingClass},
        {"sum 100.5 to 100", 'S', {100, 101}, 0, 255, false, 0.5, 100},
        {"sum 101.5 to 102", 'S', {101, 102}, 0, 255, false, 0.5, 102},
        {"sum above upper", 'S', {200, 200, 200}, 0, 255, false, 1, 255},
        {"sum above a lower upper", 'S', {100, 100}, 0, 150, false, 1, 150},
        {"sum without valid value", 'S', {0}, 2, 255, false, 1, kMissingClass},
        {"count all", 'C', {1, 2, 3, 4, 5, 6}, 0, 255, false, 0, 6},
        {"count stops at upper", 'C', {1, 2, 3, 1, 2, 3}, 0, 3, false, 0, 3},
        {"count none is 0", 'C', {9, 9}, 0, 3, false, 0, 0},
        {"stddev sqrt 2 to 1", 'V', {2, 4}, 0, 255, false, 0, 1},
        {"stddev", 'V', {10, 20, 30, 40}, 0, 255, false, 0, 13},
        {"stddev of one value", 'V', {2, 0}, 1, 255, false, 0, kMissingClass},
        {"slope 10 per image", 'L', {10, 20, 30}, 0, 255, false, 1, 110},
        {"slope times 10 clamps to upper", 'L', {10, 20, 30}, 0, 180, false, 10, 180},
        {"falling slope clamps to lower", 'L', {30, 20, 10}, 5, 255, false, 10, 5},
        {"slope over the valid positions", 'L', {10, 0, 30}, 1, 255, false, 1, 110},
        {"slope 0 is 100", 'L', {40, 40}, 0, 255, false, 1, 100},
        {"slope 2.5 to 102", 'L', {10, 15}, 0, 255, false, 0.5, 102},
        {"slope of one value", 'L', {10, 0}, 1, 255, false, 1, kMissingClass},
        {"maxdate first of equals", 'W', {7, 9, 9}, 0, 255, false, 0, 2},
        {"mindate first of equals", 'H', {7, 3, 3}, 0, 255, false, 0, 2},
        {"maxdate skips invalid", 'W', {7, 250, 9}, 0, 200, false, 0, 3},
        {"maxdate without valid value", 'W', {0, 0}, 1, 255, false, 0, kMissingClass},
        {"decloud 3 fills a drop", 'Z', {100, 50, 100}, 0, 255, false, 20, 100},
        {"decloud 3 keeps a small drop", 'Z', {100, 50, 100}, 0, 255, false, 50, 50},
        {"decloud 3 ignores the valid range", 'Z', {100, 0, 90}, 200, 255, false, 0, 95},
        {"decloud 5 uses the neighbours", 'Z', {100, 0, 40, 120, 90}, 2, 255, false, 10, 110},
        {"decloud 5 falls back to 0", 'Z', {0, 0, 40, 120, 90}, 2, 255, false, 10, 40},
        {"decloud 5 keeps", 'Z', {100, 90, 85, 120, 90}, 2, 255, false, 10, 85},
    };
    for (const KernelCase &c : cases) EXPECT_EQ(run_one(c), c.expected) << c.what;
}

// The upper bound of 253 makes 255 invalid anyway, so the flag_types=false run shows that 255 is
// forced only by flagging.
TEST(SeriesKernels, FlagClassOfFlagTypes) {
    // One image holding 255 flags the pixel: 255 in every statistic, the
    // missing class in MAXDATE and MINDATE.
    for (char selector : std::string("XMAIRSCVLZWH")) {
        std::vector<int> values = {40, 255, 60};
        // Decloud needs exactly three or five images, so it gets a longer series.
        if (selector == 'Z') values = {40, 255, 60, 20, 30};
        KernelCase c{"flag", selector, values, 0, 253, true, 1, 0};
        int expected = (selector == 'W' || selector == 'H') ? kMissingClass : 255;
        EXPECT_EQ(run_one(c), expected) << selector;
        c.flag_types = false;
        EXPECT_NE(run_one(c), 255) << selector;
    }
}

TEST(SeriesKernels, RefusedInputsRaiseRangeErrors) {
    EXPECT_THROW(run_one({"negative sum", 'S', {10}, 0, 255, false, -1, 0}), RangeError);
    EXPECT_THROW(run_one({"four images", 'Z', {1, 2, 3, 4}, 0, 255, false, 1, 0}), RangeError);
    EXPECT_THROW(run_one({"deviation 256", 'Z', {1, 2, 3}, 0, 255, false, 256, 0}), RangeError);
    // A sum of 0 is not refused, even with a negative factor.
    EXPECT_EQ(run_one({"sum 0 with a negative factor", 'S', {0}, 0, 255, false, -1, 0}), 0);
}

// The mean from the single precision quotient equals the mean by integer
// division, rounded half to even, for every sum a pixel's accumulator can
// hold and every count from 1 to 255.
TEST(SeriesKernels, RoundedMeanEqualsTheIntegerDivisionEverywhere) {
    long mismatches = 0;
    // Covers 255 counts times 65536 sums, about 16.7 million cases.
    for (uint32_t count = 1; count <= 255; ++count)
        for (uint32_t sum = 0; sum <= 0xFFFF; ++sum) {
            uint32_t q = sum / count;
            const uint32_t r = sum % count;
            // Rounds halves to even from the integer quotient: 5/2 has q 2, r 1 and stays 2; 7/2
            // has q 3 and rises to 4.
            if (2 * r > count || (2 * r == count && (q & 1))) ++q;
            const uint32_t mean = rounded_mean(static_cast<uint16_t>(sum), static_cast<uint8_t>(count));
            // Only the first ten mismatches are reported, so the log stays bounded.
            if (mean != q && ++mismatches <= 10) ADD_FAILURE() << sum << " / " << count << ": " << mean << " not " << q;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(SeriesKernels, Difference) {
    struct Case {
        int a, b, lower, upper;
        bool flags;
        int expected;
    } cases[] = {
        {200, 100, 0, 255, false, 178},
        {50, 50, 0, 255, false, 128},
        {0, 255, 0, 255, false, 0},
        {255, 0, 0, 255, false, 255},
        {1, 50, 2, 255, false, kMissingClass},
        {255, 10, 0, 253, true, 255},
        {10, 255, 0, 253, true, 255},
        {10, 254, 0, 253, true, kMissingClass},
    };
    for (const Case &c : cases) {
        uint8_t a = static_cast<uint8_t>(c.a), b = static_cast<uint8_t>(c.b), out = 0;
        difference_kernel(&a, &b, 1, c.lower, c.upper, kMissingClass, c.flags, &out);
        EXPECT_EQ(out, c.expected) << c.a << " - " << c.b;
    }
}

namespace {

// The statistics as the per-pixel rules state them, computed plainly (a
// sort for the median, floating point for the rest).
int reference(char selector, const std::vector<int> &v, int lo, int hi, int missing, bool flags, double factor) {
    // Flagging is checked before validity, matching the kernel case FlagClassOfFlagTypes.
    bool flagged = flags && std::count(v.begin(), v.end(), 255) > 0;
    if (flagged) return (selector == 'W' || selector == 'H') ? missing : 255;
    std::vector<int> valid;
    std::vector<int> positions;
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] >= lo && v[k] <= hi) {
            valid.push_back(v[k]);
            // Positions are 1-based and count skipped images, so the slope's x values keep the
            // gaps.
            positions.push_back(static_cast<int>(k) + 1);
        }
    const int n = static_cast<int>(valid.size());
    // Checked before the empty test, so a pixel with no valid value counts 0 rather than missing;
    // the count is capped at `hi`.
    if (selector == 'C') return std::min(n, hi);
    if (selector == 'Z') {
        int d = static_cast<int>(factor);
        // With three images the valid range is ignored altogether.
        if (v.size() == 3) return (v[0] > v[1] + d && v[2] > v[1] + d) ? (v[0] + v[2]) / 2 : v[1];
        auto ok = [&](int x) { return x >= lo && x <= hi; };
        // With five images, each neighbour is the nearest valid one on its side, else 0: {0, 0,
        // 40, 120, 90} with lower 2 gives before 0, so 40 is kept.
        int before = ok(v[1]) ? v[1] : ok(v[0]) ? v[0] : 0;
        int after = ok(v[3]) ? v[3] : ok(v[4]) ? v[4] : 0;
        return (v[2] + d < before && v[2] + d < after) ? (before + after) / 2 : v[2];
    }
    if (n == 0) return missing;
    // Sums for the mean, the sample variance, and the least-squares slope with positions as x.
    double sum = 0, sq = 0, sx = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sum += valid[i];
        sq += double(valid[i]) * valid[i];
        sx += positions[i];
        sxx += double(positions[i]) * positions[i];
        sxy += double(positions[i]) * valid[i];
    }
    std::vector<int> sorted = valid;
    std::sort(sorted.begin(), sorted.end());
    switch (selector) {
        case 'X':
            return sorted.back();
        case 'M':
            return sorted.front();
        case 'R':
            return sorted.back() - sorted.front();
        case 'A':
            return static_cast<int>(std::nearbyint(sum / n));
        case 'I':
            // The lower middle value: n 4 picks index 1 and n 3 picks index 1.
            return sorted[(n + 1) / 2 - 1];
        case 'S':
            // Only the upper end is clamped.
            return std::min<int>(static_cast<int>(std::nearbyint(factor * sum)), hi);
        case 'V':
            // Sample standard deviation with n - 1; {10, 20, 30, 40} gives sqrt(2000/12) ≈ 12.9,
            // which rounds to 13.
            return n <= 1 ? missing
                          : static_cast<int>(std::nearbyint(std::sqrt((n * sq - sum * sum) / (n * (n - 1.0)))));
        case 'L': {
            // The slope is a ratio of integers; with a whole factor it is
            // rounded exactly (halves to even), here by integer division.
            if (n <= 1) return missing;
            auto num = static_cast<int64_t>(factor) * static_cast<int64_t>(n * sxy - sx * sum);
            auto den = static_cast<int64_t>(n * sxx - sx * sx);
            int64_t q = num / den, r = num % den;
            // C++ division truncates toward zero; this step turns it into a floor with 0 ≤ r <
            // den. For -7/2: q -3, r -1 becomes q -4, r 1, then the tie stays on even -4.
            if (r < 0) {
                q -= 1;
                r += den;
            }
            if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
            // The reported slope is offset by 100 and kept within the valid range.
            return std::clamp(static_cast<int>(q) + 100, lo, hi);
        }
        case 'W':
        case 'H': {
            // The target is a valid value, so the first image holding it is also a valid one.
            int target = selector == 'W' ? sorted.back() : sorted.front();
            for (std::size_t k = 0; k < v.size(); ++k)
                if (v[k] == target) return static_cast<int>(k) + 1;
        }
    }
    // Reached only for a selector that is not handled.
    return -1;
}

class Series : public TempDirTest {
protected:
    // Thresholds and the chunk budget are globals that the commands read, so each test starts from
    // their defaults.
    void SetUp() override {
        TempDirTest::SetUp();
        thresholds() = Thresholds{};
        set_series_chunk_budget(0);
    }
    void TearDown() override {
        thresholds() = Thresholds{};
        set_series_chunk_budget(0);
        // Reading clears any stop request left by a test, so it does not end the next one.
        run_away_called();
        TempDirTest::TearDown();
    }
    // Images of one pixel row each, one per value vector; returns the list.
    std::string series(const std::vector<std::vector<uint8_t>> &images, int type = 0, int height = 1) {
        std::string list;
        for (std::size_t k = 0; k < images.size(); ++k) {
            int width = static_cast<int>(images[k].size()) / height;
            list +=
                write_image(std::string("s").append(std::to_string(k)).append(".img"), type, height, width, images[k]) +
                "\r\n";
        }
        std::string p = path("list.txt");
        write_bytes(p, list);
        return p;
    }
    void run(const std::string &command, const std::string &parameters) { interpretfunction(command, parameters); }
};

}  // namespace

TEST_F(Series, ChunksAndTilesDoNotChangeTheResult) {
    // 9 random images of 61 x 173 pixels with a few flag and invalid classes;
    // every statistic in one chunk and in chunks of 101 bytes, against the
    // plain per-pixel rules.
    const int height = 61, width = 173, count = 9;
    // A fixed seed keeps the images, and any failure, reproducible.
    std::mt19937 random(42);
    std::vector<std::vector<uint8_t>> images(count, std::vector<uint8_t>(height * width));
    for (auto &image : images)
        for (auto &p : image) {
            int r = static_cast<int>(random() % 300);
            // Draws of 256 to 299 turn into 255 or 0 alternately, so each of these two values
            // comes up about 23 times as often as any other class.
            p = static_cast<uint8_t>(r < 256 ? r : (r % 2 ? 255 : 0));
        }
    struct Setup {
        int type;
        uint8_t lower, upper;
    } setups[] = {{12, 0, 0}, {0, 20, 230}};
    for (const Setup &setup : setups) {
        std::string list = series(images, setup.type, height);
        thresholds().lower = setup.lower;
        thresholds().upper = setup.upper;
        OrbHeader first = header_of(path("s0.img"));
        // The range comes from valid_range, so the reference judges validity with the same classes
        // as the command.
        ClassRange range = valid_range(first.LOWER, first.UPPER);
        for (char selector : std::string("XMAIRSCVLWH")) {
            // The slope's factor is whole because the reference's exact slope truncates the factor
            // to an integer.
            double factor = selector == 'S' ? 0.25 : selector == 'L' ? 3.0 : 0;
            std::vector<uint8_t> outputs[2];
            for (int pass = 0; pass < 2; ++pass) {
                // 101 bytes for each of the 9 inputs and the output, so the second pass works in
                // chunks of 101 pixels that do not line up with the 173-pixel rows.
                set_series_chunk_budget(pass == 0 ? 0 : 101 * (count + 1));
                std::string out = path(std::string("out_") + selector + ".img");
                std::string name =
                    std::string("P S ") + std::string(1, "XMAIRSCVLTE"[std::string("XMAIRSCVLWH").find(selector)]);
                std::string parameters = list + "," + out;
                // The factor is appended only when it is not zero.
                if (factor) parameters.append(",").append(std::to_string(factor));
                run(name, parameters);
                ASSERT_EQ(dll_status(), 1) << selector << ": " << dll_error_message();
                outputs[pass] = pixels_of(out);
            }
            // Chunked and whole runs must match byte for byte before either is checked against the
            // reference.
            ASSERT_EQ(outputs[0], outputs[1]) << selector;
            ASSERT_EQ(outputs[0].size(), images[0].size());
            int mismatches = 0;
            for (std::size_t i = 0; i < outputs[0].size(); ++i) {
                std::vector<int> v;
                for (const auto &image : images) v.push_back(image[i]);
                int want = reference(
                    selector, v, range.lower, range.upper, first.MISSING, is_flag_type(first.IMAGE_TYPE), factor);
                // At most four mismatches are reported.
                if (outputs[0][i] != want && ++mismatches < 5)
                    ADD_FAILURE() << selector << " pixel " << i << ": " << int(outputs[0][i]) << " != " << want;
            }
            EXPECT_EQ(mismatches, 0) << selector << " type " << setup.type;
        }
    }
}

TEST_F(Series, DecloudOfThreeAndFiveImages) {
    std::vector<std::vector<uint8_t>> three = {{100, 100}, {50, 50}, {100, 90}};
    run("P S D", series(three) + "," + path("d3.img") + ",20");
    ASSERT_EQ(dll_status(), 1) << dll_error_message();
    // Pixel 1 holds {100, 50, 90}: 50 lies more than 20 below both neighbours, so it becomes (100
    // + 90) / 2 = 95.
    EXPECT_EQ(pixels_of(path("d3.img")), (std::vector<uint8_t>{100, 95}));
    std::vector<std::vector<uint8_t>> five = {{100}, {0}, {40}, {120}, {90}};
    run("PROCESS SERIES DECLOUD", series(five, 1) + "," + path("d5.img") + ",10");  // type 1: 0 not valid
    ASSERT_EQ(dll_status(), 1) << dll_error_message();
    EXPECT_EQ(pixels_of(path("d5.img")), (std::vector<uint8_t>{110}));
}

TEST_F(Series, DecloudOfOtherCountsIsRefused) {
    for (std::size_t n : {1u, 2u, 4u, 6u}) {
        std::vector<std::vector<uint8_t>> images(n, std::vector<uint8_t>{10, 20});
        std::string out = path("d.img");
        run("P S D", series(images) + "," + out + ",5");
        EXPECT_EQ(dll_status(), 0) << n;
        EXPECT_EQ(dll_error_message(),
                  "Decloud needs a series of exactly 3 or 5 images; the list names " + std::to_string(n) + ".");
        EXPECT_EQ(dll_error_routine(), "pix_proc.process_images");
        // Reading back gives no bytes, so nothing was written.
        EXPECT_EQ(read_bytes(out).size(), 0u) << "nothing uncomputed is written";
        clear_dll_error();
    }
}

TEST_F(Series, ValidRangeFromThresholdsOrHeader) {
    // A type-1 series: LOWER 2, UPPER 255, MISSING 0.
    std::vector<std::vector<uint8_t>> images = {{0, 1, 5, 201, 9}, {1, 1, 250, 10, 200}};
    std::string list = series(images, 1);
    struct Case {
        uint8_t lower, upper;
        std::vector<uint8_t> count, max;
    } cases[] = {
        {0, 0, {0, 0, 2, 2, 2}, {0, 0, 250, 201, 200}},     // header range 2..255
        {10, 200, {0, 0, 0, 1, 1}, {0, 0, 0, 10, 200}},     // thresholds 10..200
        {5, 5, {0, 0, 2, 2, 2}, {0, 0, 250, 201, 200}},     // equal thresholds: header
        {200, 10, {0, 0, 2, 2, 2}, {0, 0, 250, 201, 200}},  // upper below lower: header
    };
    for (const Case &c : cases) {
        run("P T", std::to_string(c.lower) + "," + std::to_string(c.upper) + ",50");
        run("P S C", list + "," + path("c.img"));
        run("P S X", list + "," + path("x.img"));
        ASSERT_EQ(dll_status(), 1) << dll_error_message();
        EXPECT_EQ(pixels_of(path("c.img")), c.count) << int(c.lower) << "," << int(c.upper);
        EXPECT_EQ(pixels_of(path("x.img")), c.max) << int(c.lower) << "," << int(c.upper);
    }
    // A header range of 0 to 0 falls back to every class.
    OrbHeader h;
    h.IMAGE_TYPE = 200;
    // With the range 0 to 0, both 0 and 255 are valid, so each pixel counts its two images.
    h.UPPER = 0;
    h.HEIGHT = 1;
    h.WIDTH = 2;
    write_bytes(path("u.img"), orb_file_bytes(h, std::string("\x00\xFF", 2)));
    write_bytes(path("u.txt"), path("u.img") + "\n" + path("u.img") + "\n");
    run("P T", "0,0,50");
    run("P S C", path("u.txt") + "," + path("uc.img"));
    EXPECT_EQ(pixels_of(path("uc.img")), (std::vector<uint8_t>{2, 2}));
}

TEST_F(Series, OutputHeaderIsTheFirstImagesWithABlankTitle) {
    OrbHeader h;
    h.IMAGE_TYPE = 12;
    h.PROJECTION = 4;
    h.HEIGHT = 1;
    h.WIDTH = 3;
    h.LAT_CENTER = 10.5;
    h.DX = 0.25;
    hdr_set_title(h, "first");
    std::string img = path("t.img");
    write_bytes(img, orb_file_bytes(h, "abc"));
    write_bytes(path("t.txt"), img + "\n" + img + "\n");
    run("P S X", path("t.txt") + "," + path("x.img"));
    run("P S T", path("t.txt") + "," + path("w.img"));
    ASSERT_EQ(dll_status(), 1) << dll_error_message();
    OrbHeader x = header_of(path("x.img")), w = header_of(path("w.img"));
    EXPECT_EQ(x.IMAGE_TYPE, 12);
    // The max keeps the input's type 12, while the maxdate output ("P S T") gets type 0.
    EXPECT_EQ(w.IMAGE_TYPE, 0);
    for (const OrbHeader *o : {&x, &w}) {
        EXPECT_EQ(o->PROJECTION, 4);
        EXPECT_EQ(o->HEIGHT, 1);
        EXPECT_EQ(o->WIDTH, 3);
        EXPECT_EQ(o->LAT_CENTER, 10.5);
        EXPECT_EQ(o->DX, 0.25);
        EXPECT_EQ(hdr_title(*o), std::string(80, ' '));
    }
    // 512 header bytes plus 3 pixels.
    EXPECT_EQ(read_bytes(path("x.img")).size(), 515u);
}

TEST_F(Series, ImagesOfDifferentSizesAreRefused) {
    // Both images hold 6 pixels, but 2 x 3 and 3 x 2 differ in shape, and that is refused.
    write_image("a.img", 0, 2, 3, std::vector<uint8_t>(6, 1));
    write_image("b.img", 0, 3, 2, std::vector<uint8_t>(6, 1));
    write_bytes(path("l.txt"), path("a.img") + "\n" + path("b.img") + "\n");
    run("P S A", path("l.txt") + "," + path("o.img"));
    EXPECT_EQ(dll_error_message(), "Images are not the same size.");
    EXPECT_EQ(dll_error_routine(), "pix_proc.process_images");
    EXPECT_FALSE(std::filesystem::exists(path("o.img")));
}

TEST_F(Series, ATruncatedImageIsAReadError) {
    write_image("a.img", 0, 2, 3, std::vector<uint8_t>(6, 1));
    write_image("b.img", 0, 2, 3, std::vector<uint8_t>(5, 1));  // one pixel short
    write_bytes(path("l.txt"), path("a.img") + "\n" + path("b.img") + "\n");
    run("P S A", path("l.txt") + "," + path("o.img"));
    EXPECT_EQ(dll_error_message(), "Unable to read from input file");
    EXPECT_EQ(dll_error_routine(), "pix_proc.process_images.read_in_data");
}

TEST_F(Series, MissingImageOrListIsReported) {
    write_bytes(path("l.txt"), path("nothere.img") + "\n");
    run("P S X", path("l.txt") + "," + path("o.img"));
    EXPECT_EQ(dll_error_routine(), "Common.OpenFile");
    clear_dll_error();
    write_bytes(path("empty.txt"), "");
    // An empty list file is refused with its own message.
    run("P S X", path("empty.txt") + "," + path("o.img"));
    EXPECT_EQ(dll_error_message(), "No file specified.");
    clear_dll_error();
    run("P S X", path("nolist.txt") + "," + path("o2.img"));
    EXPECT_EQ(dll_error_routine(), "Common.OpenText");
    EXPECT_FALSE(std::filesystem::exists(path("o2.img")));
}

TEST_F(Series, ADirectoryAsInputLeavesTheOutputAlone) {
    // The input fails to open, so the output named after it is neither
    // created nor truncated.
    write_image("a.img", 0, 1, 2, {1, 2});
    std::filesystem::create_directories(path("folder"));
    write_bytes(path("l.txt"), path("a.img") + "\n");
    const std::string kept = "existing output";
    struct Case {
        const char *command;
        std::string parameters;
        const char *routine;
    } cases[] = {
        {"P S X", path("folder") + "," + path("out"), "Common.OpenText"},
        {"P E B", path("folder") + "," + path("out"), "Common.OpenFile"},
        {"P I D", path("folder") + "," + path("a.img") + "," + path("out"), "Common.OpenFile"},
        {"P I D", path("a.img") + "," + path("folder") + "," + path("out"), "Common.OpenFile"},
    };
    for (const Case &c : cases) {
        clear_dll_error();
        write_bytes(path("out"), kept);
        run(c.command, c.parameters);
        EXPECT_EQ(dll_status(), 0) << c.command;
        EXPECT_EQ(dll_error_routine(), c.routine) << c.command;
        // The old bytes of the output are still there, so the failed open did not truncate it.
        EXPECT_EQ(read_bytes(path("out")), kept) << c.command;
    }
}

TEST_F(Series, AnOutputNameLongerThan255IsRefused) {
    // Cut to 255 characters the name would name another file, which the
    // command would create and fill.
    std::string list = series({{1, 2}, {3, 4}});
    std::filesystem::path deep = path("d");
    while (deep.string().size() < 300) deep /= std::string(50, 'd');
    std::filesystem::create_directories(deep);
    const std::string out = (deep / "out.img").string();
    struct Case {
        const char *command;
        std::string parameters;
    } cases[] = {
        {"P S X", list + "," + out},
        {"P I D", path("s0.img") + "," + path("s1.img") + "," + out},
        {"P E B", path("s0.img") + "," + out},
    };
    for (const Case &c : cases) {
        clear_dll_error();
        run(c.command, c.parameters);
        EXPECT_EQ(dll_status(), 0) << c.command;
        EXPECT_EQ(dll_error_routine(), "toplevel.getstring") << c.command;
        // Neither the full name nor the name cut to 255 characters exists.
        EXPECT_FALSE(std::filesystem::exists(out.substr(0, 255))) << c.command;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.command;
    }
}

TEST_F(Series, ParametersAreReadInOrder) {
    std::string list = series({{1, 2}, {3, 4}});
    // The sum needs a factor; the missing third parameter fails to convert before any output is
    // created.
    run("P S S", list + "," + path("s.img"));
    EXPECT_EQ(dll_error_message(), "Unable to convert parameter string to real");
    EXPECT_FALSE(std::filesystem::exists(path("s.img")));
    clear_dll_error();
    run("P S X", list + "," + path("x.img") + ",extra");  // the third is left unread
    EXPECT_EQ(dll_status(), 1);
    EXPECT_EQ(pixels_of(path("x.img")), (std::vector<uint8_t>{3, 4}));
}

TEST_F(Series, AStopRequestEndsWithoutError) {
    std::string list = series({{1, 2, 3}, {3, 4, 5}});
    run_away_cancel();
    run("P S X", list + "," + path("x.img"));
    EXPECT_EQ(dll_status(), 1);
    EXPECT_FALSE(std::filesystem::exists(path("x.img")));  // nothing half written
}

TEST_F(Series, AHostCancelStopsBetweenChunks) {
    // Ten chunks of 100 pixels; the host's Cancel arrives while the third
    // progress report handles its events.
    std::vector<uint8_t> a(1000), b(1000);
    for (int i = 0; i < 1000; ++i) {
        a[i] = static_cast<uint8_t>(i);
        b[i] = static_cast<uint8_t>(i * 3);
    }
    std::string list = series({a, b}, 0, 10);
    // Per chunk, 100 pixels for each of the two inputs plus the output, which makes ten chunks of
    // one 100-pixel row each.
    set_series_chunk_budget(100 * 3);
    // An uncancelled run first, to show that the commands succeed on their own.
    run("P S X", list + "," + path("full.img"));
    ASSERT_EQ(dll_status(), 1);
    struct Host {
        int pumps = 0;
    } host;
    Mvp5ProgressSink sink{};
    sink.context = &host;
    sink.pump = [](void *context) {
        if (++static_cast<Host *>(context)->pumps == 3) run_away_cancel();
    };
    run_away_setup(&sink);
    host.pumps = 0;
    run("P S X", list + "," + path("part.img"));
    run_away_setup(nullptr);
    EXPECT_EQ(dll_status(), 1);                               // a stop is not an error
    // Three pumps and no more: the stop raised inside the third report ends the run before another
    // chunk is reported.
    EXPECT_EQ(host.pumps, 3);                                 // no chunk after the stop
    EXPECT_FALSE(std::filesystem::exists(path("part.img")));  // nothing half written
}

TEST_F(Series, AFailedWriteIsAnError) {
    std::string list = series({{1, 2, 3}, {3, 4, 5}});
    for (long n : {1L, 2L}) {  // the header, then the pixels
        // The nth write fails: n 1 fails the header write and n 2 the pixel write; either way no
        // output file remains.
        FailWritesFrom full_disk(n);
        run("P S X", list + "," + path("o.img"));
        EXPECT_EQ(dll_status(), 0) << n;
        EXPECT_FALSE(std::filesystem::exists(path("o.img"))) << n;
        clear_dll_error();
    }
}

TEST_F(Series, Difference) {
    write_image("a.img", 12, 1, 4, {200, 50, 255, 254});
    write_image("b.img", 12, 1, 4, {100, 50, 3, 3});
    run("P I D", path("a.img") + "," + path("b.img") + "," + path("d.img"));
    ASSERT_EQ(dll_status(), 1) << dll_error_message();
    // 255 in the first image gives 255, and {254, 3} gives 254.
    EXPECT_EQ(pixels_of(path("d.img")), (std::vector<uint8_t>{178, 128, 255, 254}));
    OrbHeader h = header_of(path("d.img"));
    EXPECT_EQ(h.IMAGE_TYPE, 112);
    EXPECT_EQ(hdr_title(h), "Process Images Difference" + std::string(55, ' '));
}

TEST_F(Series, DifferenceTypeNeverNamesAnotherDepth) {
    const std::pair<int, int> cases[] = {
        {0, 100}, {1, 101}, {101, 0}, {102, 0}, {104, 0}, {116, 0}, {110, 210}, {130, 130}};
    for (auto [in, out] : cases) {
        write_image("a.img", in, 1, 2, {9, 9});
        run("P I D", path("a.img") + "," + path("a.img") + "," + path("d.img"));
        ASSERT_EQ(dll_status(), 1) << dll_error_message();
        // Byte 22 of the file is read directly, checking the stored type byte rather than the
        // header as parsed.
        EXPECT_EQ(read_bytes(path("d.img"))[22], static_cast<char>(out)) << in;
        EXPECT_EQ(header_of(path("d.img")).BITS_PER_PIXEL, 8) << in;
    }
}

// The statistics and the difference read one byte per pixel: a 16-bit
// image is refused before any output exists.
TEST_F(Series, SixteenBitImagesAreRefused) {
    write_image("a.img", 0, 1, 2, {1, 2});
    OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.HEIGHT = 1;
    h.WIDTH = 2;
    hdr_type_defaults(h);
    ASSERT_EQ(h.BITS_PER_PIXEL, 16);
    // Two 16-bit pixels occupy 4 bytes.
    write_bytes(path("w.img"), orb_file_bytes(h, std::string(4, '\x01')));
    write_bytes(path("l.txt"), path("a.img") + "\n" + path("w.img") + "\n");
    const struct {
        const char *command;
        std::string parameters;
        const char *routine;
    } cases[] = {
        {"P S X", path("l.txt") + "," + path("o.img"), "pix_proc.process_images"},
        {"P S S", path("l.txt") + "," + path("o.img") + ",2", "pix_proc.process_images"},
        {"P I D", path("a.img") + "," + path("w.img") + "," + path("o.img"), "pix_proc.process_differences"},
        {"P I D", path("w.img") + "," + path("a.img") + "," + path("o.img"), "pix_proc.process_differences"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameters);
        run(c.command, c.parameters);
        EXPECT_EQ(dll_error_message(), "Image " + path("w.img") + " is not an 8-bit image.");
        EXPECT_EQ(dll_error_routine(), c.routine);
        EXPECT_FALSE(std::filesystem::exists(path("o.img")));
        clear_dll_error();
    }
}

TEST_F(Series, DifferenceOfDifferentSizesIsRefused) {
    write_image("a.img", 0, 100, 200, std::vector<uint8_t>(20000, 1));
    write_image("b.img", 0, 200, 100, std::vector<uint8_t>(20000, 1));
    run("P I D", path("a.img") + "," + path("b.img") + "," + path("d.img"));
    EXPECT_EQ(dll_error_message(), "Images are not the same size.");
    EXPECT_EQ(dll_error_routine(), "pix_proc.process_differences");
}

TEST_F(Series, ExportBinaryWritesThePixelsWithoutHeader) {
    write_image("a.img", 0, 2, 2, {1, 2, 3, 4});
    // "P E B I" writes only the pixel bytes.
    run("P E B I", path("a.img") + "," + path("a.raw"));
    ASSERT_EQ(dll_status(), 1) << dll_error_message();
    EXPECT_EQ(read_bytes(path("a.raw")), std::string("\x01\x02\x03\x04", 4));
    // 100 bytes are too few for a header, so the export fails while reading it and creates no
    // output.
    write_bytes(path("short.img"), std::string(100, 'x'));
    run("P E B", path("short.img") + "," + path("b.raw"));
    EXPECT_EQ(dll_error_routine(), "img_hdr.hdr_read");
    EXPECT_FALSE(std::filesystem::exists(path("b.raw")));
}

}  // namespace VELDRA_TEST_FILE
