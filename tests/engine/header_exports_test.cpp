// ProcessHeaderLoad and ProcessHeaderSave through libmvp5.so loaded with
// dlopen, as the main program calls them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "mvp5.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

class HeaderExports : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        load_ = reinterpret_cast<decltype(load_)>(dlsym(handle_, "ProcessHeaderLoad"));
        save_ = reinterpret_cast<decltype(save_)>(dlsym(handle_, "ProcessHeaderSave"));
        check_ = reinterpret_cast<decltype(check_)>(dlsym(handle_, "ProcessImageCheck"));
        function_ = reinterpret_cast<decltype(function_)>(dlsym(handle_, "ProcessFunction"));
        get_error_ = reinterpret_cast<decltype(get_error_)>(dlsym(handle_, "ProcessGetDllError"));
        ASSERT_TRUE(load_ && save_ && check_ && function_ && get_error_);
        dir_ = fs::temp_directory_path() / ("veldra_hdrexp_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        error();  // start without a pending error
    }
    void TearDown() override {
        fs::remove_all(dir_);
        if (handle_) dlclose(handle_);
    }
    std::pair<std::string, std::string> error() {
        char message[MVP5_TEXT_SIZE], routine[MVP5_TEXT_SIZE];
        get_error_(message, sizeof message, routine, sizeof routine);
        return {message, routine};
    }
    std::string path(const char *name) { return (dir_ / name).string(); }
    static std::string bytes_of(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An image of 2 rows of 3 pixels ("pixels") whose header bytes, the
    // reserved ones among them, are all 1.
    static void write_image(const std::string &p) {
        std::string bytes(512, '\x01');
        bytes.replace(30, 4, std::string("\x02\x00\x03\x00", 4));
        std::ofstream(p, std::ios::binary) << bytes << "pixels";
    }
    // A header of 2 rows of 3 pixels, as write_image's.
    static ImageHeader sample() {
        ImageHeader h{};
        h.ImageType = 200;
        h.Projection = 2;
        h.Height = 2;
        h.Width = 3;
        h.LatCenter = -1.006;
        h.LongCenter = 33.25;
        h.XCenter = 320.5;
        h.YCenter = 1.0 / 256;
        h.DX = 0.008;
        h.DY = 0.008;
        h.Parallel1 = -9999;
        h.Parallel2 = 12.125;
        h.LowerLimit = 2;
        h.UpperLimit = 250;
        h.MissingValue = 255;
        h.Slope = 0.008;
        h.Intercept = -1.006;
        h.Decimals = 3;
        std::strcpy(h.Title, "title");
        return h;
    }
    void *handle_ = nullptr;
    decltype(&ProcessHeaderLoad) load_ = nullptr;
    decltype(&ProcessHeaderSave) save_ = nullptr;
    decltype(&ProcessImageCheck) check_ = nullptr;
    decltype(&ProcessFunction) function_ = nullptr;
    decltype(&ProcessGetDllError) get_error_ = nullptr;
    fs::path dir_;
};

// The nearest 6-byte real: 39 fraction bits after the leading one, halves
// away from zero.
double real6(double v) {
    int e = 0;
    double f = std::frexp(v, &e);
    return std::ldexp(std::round(std::ldexp(f, 40)), e - 40);
}

}  // namespace

TEST_F(HeaderExports, SaveThenLoadRoundTrips) {
    std::string p = path("new.img");
    ImageHeader in = sample();
    ASSERT_EQ(save_(&in, p.c_str()), 1) << error().first;
    EXPECT_EQ(fs::file_size(p), 512u);  // a missing file is created with the header only
    std::string bytes = bytes_of(p);
    EXPECT_EQ(bytes.substr(38, 80), "title" + std::string(75, ' '));
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8);

    ImageHeader out{};
    std::memset(out.Title, 'x', sizeof out.Title);
    ASSERT_EQ(load_(&out, p.c_str()), 1) << error().first;
    EXPECT_STREQ(out.Title, "title");
    EXPECT_EQ(out.ImageType, 200);
    EXPECT_EQ(out.Projection, 2);
    EXPECT_EQ(out.Height, 2);
    EXPECT_EQ(out.Width, 3);
    EXPECT_EQ(out.LowerLimit, 2);
    EXPECT_EQ(out.UpperLimit, 250);
    EXPECT_EQ(out.MissingValue, 255);
    EXPECT_EQ(out.Decimals, 3);
    const std::pair<double, double> reals[] = {
        {out.LatCenter, in.LatCenter},
        {out.LongCenter, in.LongCenter},
        {out.XCenter, in.XCenter},
        {out.YCenter, in.YCenter},
        {out.DX, in.DX},
        {out.DY, in.DY},
        {out.Parallel1, in.Parallel1},
        {out.Parallel2, in.Parallel2},
        {out.Slope, in.Slope},
        {out.Intercept, in.Intercept},
    };
    for (auto [got, want] : reals) EXPECT_EQ(got, real6(want)) << want;
}

TEST_F(HeaderExports, SaveKeepsThePixelsOfAnExistingFile) {
    std::string p = path("old.img");
    write_image(p);
    ImageHeader in = sample();
    ASSERT_EQ(save_(&in, p.c_str()), 1);
    std::string bytes = bytes_of(p);
    EXPECT_EQ(bytes.size(), 518u);
    EXPECT_EQ(bytes.substr(512), "pixels");
    EXPECT_EQ(bytes[0], '\0');  // reserved bytes start from the initial header
}

TEST_F(HeaderExports, TitleEdges) {
    std::string p = path("t.img");
    ImageHeader in = sample();
    std::memset(in.Title, ' ', 80);
    in.Title[80] = '\0';
    ASSERT_EQ(save_(&in, p.c_str()), 1);
    std::ofstream(p, std::ios::binary | std::ios::app) << "pixels";
    ImageHeader out{};
    ASSERT_EQ(load_(&out, p.c_str()), 1);
    EXPECT_STREQ(out.Title, " ");                 // an all-blank title keeps one blank
    std::memset(in.Title, 'T', sizeof in.Title);  // no terminator: the first 80 count
    ASSERT_EQ(save_(&in, p.c_str()), 1);
    ASSERT_EQ(load_(&out, p.c_str()), 1);
    EXPECT_EQ(std::string(out.Title), std::string(80, 'T'));
}

TEST_F(HeaderExports, LoadAppliesTheTypeDefaults) {
    std::string p = path("type1.img");
    ImageHeader in = sample();
    in.ImageType = 1;
    in.LowerLimit = 0;
    ASSERT_EQ(save_(&in, p.c_str()), 1);
    ImageHeader out{};
    ASSERT_EQ(load_(&out, p.c_str()), 1);
    EXPECT_EQ(out.LowerLimit, 2);
    EXPECT_EQ(out.UpperLimit, 255);
    EXPECT_EQ(out.MissingValue, 0);
    EXPECT_EQ(out.Slope, 0.00390625);
    EXPECT_EQ(out.Intercept, -0.3203125);
    EXPECT_EQ(out.Decimals, 2);
}

TEST_F(HeaderExports, ByteValueOutOfRangeWritesNothing) {
    std::string p = path("range.img");
    ImageHeader in = sample();
    in.MissingValue = 300;
    EXPECT_EQ(save_(&in, p.c_str()), 0);
    auto [message, routine] = error();
    EXPECT_EQ(routine, "ProcessHeaderSave");
    EXPECT_EQ(message, "Range check error: MISSING 300 is outside 0 to 255, which the header holds in one byte.");
    EXPECT_FALSE(fs::exists(p));  // refused before anything was created
}

// A header that would give the image no column or no row (an empty field of
// a played header edit reads as 0) is refused, and the image kept as it was.
TEST_F(HeaderExports, SidesWithoutPixelsAreRefusedAndTheImageKept) {
    const std::string p = path("keep.img");
    ImageHeader in = sample();
    ASSERT_EQ(save_(&in, p.c_str()), 1);
    std::ofstream(p, std::ios::binary | std::ios::app) << "pixels";
    const std::string before = bytes_of(p);
    const struct {
        int16_t width, height;
        const char *message;
    } cases[] = {
        {0, 480, "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767"},
        {640, 0, "Height 0: the image would be 0 pixels high; give a height of 1 to 32767"},
        {-3, 480, "Width -3 is below 1: give a width of 1 to 32767"},
    };
    for (const auto &c : cases) {
        in.Width = c.width;
        in.Height = c.height;
        EXPECT_EQ(save_(&in, p.c_str()), 0) << c.message;
        EXPECT_EQ(error(), (std::pair<std::string, std::string>{c.message, "ProcessHeaderSave"}));
        EXPECT_EQ(bytes_of(p), before) << c.message;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(HeaderExports, LongPathsAreTakenWhole) {
    // A path of more than 255 characters names its own file, not the file
    // of its first 255 characters.
    fs::path deep = dir_;
    while (deep.string().size() < 300) deep /= std::string(60, 'd');
    fs::create_directories(deep);
    const std::string p = (deep / "long.img").string();
    ASSERT_GT(p.size(), 255u);
    ImageHeader in = sample();
    ASSERT_EQ(save_(&in, p.c_str()), 1) << error().first;
    EXPECT_EQ(fs::file_size(p), 512u);
    EXPECT_FALSE(fs::exists(p.substr(0, 255)));
    ImageHeader out{};
    ASSERT_EQ(load_(&out, p.c_str()), 1) << error().first;
    EXPECT_EQ(out.Width, in.Width);
    EXPECT_STREQ(out.Title, in.Title);
}

TEST_F(HeaderExports, FailedLoadStaysPendingUntilFetched) {
    ImageHeader out{};
    std::string p = path("short.img");
    std::ofstream(p, std::ios::binary) << std::string(300, '\0');
    EXPECT_EQ(load_(&out, p.c_str()), 0);
    EXPECT_EQ(function_("P T", "0,0,50"), 0);
    auto [message, routine] = error();
    EXPECT_EQ(routine, "img_hdr.hdr_read");
    EXPECT_EQ(load_(&out, path("none.img").c_str()), 0);
    EXPECT_EQ(error().second, "Common.OpenFile");
}

// A stop belongs to the command it ends: after the host's Cancel ended a
// command (and nobody asked the library about it since), the next header
// save writes its file. A save that a stop does end (one asked between two
// commands stands for the next) is never reported as done: 0 and the
// reason, the file as it was.
TEST_F(HeaderExports, AStopEndsItsOwnCommandAndNoSaveIsReportedDoneWithoutItsFile) {
    const auto setup = reinterpret_cast<decltype(&ProcessRunAwaySetup)>(dlsym(handle_, "ProcessRunAwaySetup"));
    static decltype(&ProcessRunAwayCancel) cancel = nullptr;
    static bool pressed = false;
    cancel = reinterpret_cast<decltype(&ProcessRunAwayCancel)>(dlsym(handle_, "ProcessRunAwayCancel"));
    const auto called = reinterpret_cast<decltype(&ProcessRunAwayCalled)>(dlsym(handle_, "ProcessRunAwayCalled"));
    ASSERT_TRUE(setup && cancel && called);
    // The host's Cancel, pressed while the command runs.
    Mvp5ProgressSink sink{};
    sink.client = {0, 0, 100, 20};
    sink.pump = [](void *) {
        if (pressed) cancel();
    };
    const std::string image = path("edited.img");
    write_image(image);
    const std::string before = bytes_of(image);
    const ImageHeader in = sample();
    const std::string created = path("stopped.img");

    ASSERT_EQ(setup(&sink), 1);
    pressed = true;
    EXPECT_EQ(function_("P I N", (created + ", 50, 50, 9").c_str()), 1);
    pressed = false;
    EXPECT_FALSE(fs::exists(created)) << "the command stopped";
    ASSERT_EQ(save_(&in, image.c_str()), 1) << error().first;
    EXPECT_NE(bytes_of(image), before);
    EXPECT_EQ(bytes_of(image).substr(512), "pixels");
    EXPECT_EQ(called(), 0) << "the save took the spent stop back";

    const std::string saved = bytes_of(image);
    ImageHeader other = sample();
    other.Width = 2;
    cancel();
    EXPECT_EQ(save_(&other, image.c_str()), 0) << "a stop asked between two commands stands for the next";
    const auto [message, routine] = error();
    EXPECT_EQ(message, "The header of \"" + image + "\" was not written: the save was stopped.");
    EXPECT_EQ(routine, "ProcessHeaderSave");
    EXPECT_EQ(bytes_of(image), saved);
    EXPECT_EQ(called(), -1) << "the host's poll still sees the stop";
    ASSERT_EQ(setup(nullptr), 1);
}

// The header editor opens only a header of this system (ProcessImageCheck)
// and its save writes only where the file has room for the header's
// pixels: the reason is pending and the file kept byte for byte. A missing
// or empty file takes the saved header (neither is an image to open), and
// the header alone that such a save makes is opened and saved again. Raw
// pixels behind a preamble of their own take the header they fit, though
// they hold no header to open.
TEST_F(HeaderExports, OnlyAHeaderOfThisSystemIsOpenedAndSaved) {
    std::string lines;
    for (int i = 1; i <= 300; ++i) lines += std::to_string(i) + "\n";
    std::ofstream(path("notes.txt"), std::ios::binary) << lines;
    write_image(path("i.img"));
    std::ofstream(path("short.img"), std::ios::binary) << bytes_of(path("i.img")).substr(0, 517);
    std::ofstream(path("tiny.img"), std::ios::binary) << "tiny";
    std::ofstream(path("empty.img"), std::ios::binary) << "";
    std::ofstream(path("raw.img"), std::ios::binary) << std::string(512, '\0') << "pixels";
    const ImageHeader sampled = sample();
    ASSERT_EQ(save_(&sampled, path("alone.img").c_str()), 1) << error().first;
    // write_image's reserved bytes are not those of a header of this
    // system: cut short, it is no image to open.
    const std::string fewer = " holds fewer pixels than its header announces.";
    // A header of this system on fewer pixels than it announces opens, so
    // that it can be put right; a save that still announces more is refused.
    std::ofstream(path("cut.img"), std::ios::binary) << bytes_of(path("alone.img")) << "pixel";
    const struct {
        const char *file;
        std::string check, save;  // the messages; empty: done
        const char *routine;
    } cases[] = {
        {"notes.txt",
         path("notes.txt") + " is a text file, not an ORB image.",
         path("notes.txt") + " is a text file, not an ORB image.",
         nullptr},
        {"short.img",
         "Image " + path("short.img") + fewer,
         "Header not written: it would announce 2 rows of 3 pixels of 8 bits (6 bytes), and " + path("short.img") +
             " holds 5 after its first 512.",
         nullptr},
        {"cut.img",
         "",
         "Header not written: it would announce 2 rows of 3 pixels of 8 bits (6 bytes), and " + path("cut.img") +
             " holds 5 after its first 512.",
         nullptr},
        {"tiny.img",
         "Unable to read file \"" + path("tiny.img") + "\": Read beyond end of file.",
         "Unable to read file \"" + path("tiny.img") + "\": Read beyond end of file.",
         "img_hdr.hdr_read"},
        {"none.img",
         "Unable to open file \"" + path("none.img") + "\": No such file or directory.",
         "",
         "Common.OpenFile"},
        {"empty.img",
         "Unable to read file \"" + path("empty.img") + "\": Read beyond end of file.",
         "",
         "img_hdr.hdr_read"},
        {"raw.img",
         "Image " + path("raw.img") +
             " has 0 columns and 0 rows; a header is written only into an image with at least one of each",
         "",
         nullptr},
        {"alone.img", "", "", nullptr},
        {"i.img", "", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string p = path(c.file);
        EXPECT_EQ(check_(p.c_str()), c.check.empty() ? 1 : 0);
        EXPECT_EQ(error(),
                  (std::pair<std::string, std::string>{c.check,
                                                       c.check.empty() ? ""
                                                       : c.routine     ? c.routine
                                                                       : "ProcessImageCheck"}));
        const std::string before = bytes_of(p);
        const ImageHeader in = sample();
        EXPECT_EQ(save_(&in, p.c_str()), c.save.empty() ? 1 : 0);
        if (c.save.empty()) {
            EXPECT_EQ(error(), (std::pair<std::string, std::string>{"", ""}));
            ImageHeader out{};
            ASSERT_EQ(load_(&out, p.c_str()), 1) << error().first;
            EXPECT_STREQ(out.Title, "title");
            if (before.size() > 512) {
                EXPECT_EQ(bytes_of(p).substr(512), before.substr(512));
            }
            continue;
        }
        EXPECT_EQ(error(), (std::pair<std::string, std::string>{c.save, c.routine ? c.routine : "ProcessHeaderSave"}));
        EXPECT_EQ(bytes_of(p), before);
    }
}

}  // namespace VELDRA_TEST_FILE
