// Drives libmvp5.so as the main program does: loaded with dlopen, every
// export bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mvp5.h"

namespace VELDRA_TEST_FILE {

namespace {

struct Mvp5 {
    void *handle = nullptr;
    decltype(&ProcessFunction) function = nullptr;
    decltype(&ProcessGetDllError) get_error = nullptr;
    decltype(&ProcessRunAwayCancel) cancel = nullptr;
    decltype(&ProcessRunAwayCalled) called = nullptr;
    decltype(&ExtractRGB) extract_rgb = nullptr;
    decltype(&ProcessBatchLine) batch_line = nullptr;

    Mvp5() {
        handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        function = reinterpret_cast<decltype(function)>(dlsym(handle, "ProcessFunction"));
        get_error = reinterpret_cast<decltype(get_error)>(dlsym(handle, "ProcessGetDllError"));
        cancel = reinterpret_cast<decltype(cancel)>(dlsym(handle, "ProcessRunAwayCancel"));
        called = reinterpret_cast<decltype(called)>(dlsym(handle, "ProcessRunAwayCalled"));
        extract_rgb = reinterpret_cast<decltype(extract_rgb)>(dlsym(handle, "ExtractRGB"));
        batch_line = reinterpret_cast<decltype(batch_line)>(dlsym(handle, "ProcessBatchLine"));
    }
    ~Mvp5() {
        if (handle) dlclose(handle);
    }
    std::pair<std::string, std::string> error() {
        char message[MVP5_TEXT_SIZE], routine[MVP5_TEXT_SIZE];
        get_error(message, sizeof message, routine, sizeof routine);
        return {message, routine};
    }
};

}  // namespace

TEST(Exports, UnfetchedErrorMakesTheNextCommandReturnZero) {
    Mvp5 lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    ASSERT_NE(lib.function, nullptr);
    EXPECT_EQ(lib.function("no such command", ""), 0);
    EXPECT_EQ(lib.function("Process Threshold", "0, 0, 50"), 0);  // succeeds, old error pending
    auto [message, routine] = lib.error();
    EXPECT_EQ(message, "Unable to interpret OptionFunction : NO SUCH COMMAND");
    EXPECT_EQ(routine, "toplevel.interpretfunction");
    auto [again, routine_again] = lib.error();
    EXPECT_EQ(again, "");
    EXPECT_EQ(routine_again, "");
    EXPECT_EQ(lib.function("P T", "0, 0, 50"), 1);
}

TEST(Exports, CancelIsReadOnce) {
    Mvp5 lib;
    ASSERT_NE(lib.handle, nullptr);
    EXPECT_EQ(lib.cancel(), 1);
    EXPECT_EQ(lib.called(), -1);
    EXPECT_EQ(lib.called(), 0);
}

TEST(Exports, ExtractRgbSetsStatusButKeepsTheTexts) {
    Mvp5 lib;
    ASSERT_NE(lib.handle, nullptr);
    lib.function("unknown", "");
    int16_t r = -1, g = -1, b = -1;
    EXPECT_EQ(lib.extract_rgb(258, &r, &g, &b), 1);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(lib.function("P T", "0,0,50"), 1);
    EXPECT_EQ(lib.error().first, "Unable to interpret OptionFunction : UNKNOWN");
}

TEST(Exports, ErrorBuffersAreNeverOverrun) {
    Mvp5 lib;
    ASSERT_NE(lib.handle, nullptr);
    lib.function("a very long unknown command name", "");
    char message[8] = {}, routine[4] = {};
    lib.get_error(message, sizeof message, routine, sizeof routine);
    EXPECT_STREQ(message, "Unable ");
    EXPECT_STREQ(routine, "top");
}

// A caller's parameter text in Latin-1 bytes (no valid UTF-8), as a host
// passes the single-byte names it holds: a new output is made under those
// very bytes, so that the caller finds it by the name it gave; a file is
// found by its decoded name where that names one, and texts are decoded. A
// batch line that the host read as Latin-1 (ProcessBatchLine) names a new
// output as mvp5dos does: by the decoded (UTF-8) name.
TEST(Exports, ACallersLatin1BytesNameItsNewOutputs) {
    Mvp5 lib;
    ASSERT_NE(lib.handle, nullptr);
    ASSERT_NE(lib.batch_line, nullptr);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("veldra_callers_latin1_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = dir.string() + "/";
    const auto exists = [&d](const std::string &name) { return fs::exists(d + name); };

    EXPECT_EQ(lib.function("P I N", (d + "n\xe9w.img, 3, 3, 1").c_str()), 1) << lib.error().first;
    EXPECT_TRUE(exists("n\xe9w.img"));
    EXPECT_FALSE(exists("n\xc3\xa9w.img"));
    EXPECT_EQ(lib.batch_line("P I N", (d + "l\xe9.img, 3, 3, 1").c_str()), 1) << lib.error().first;
    EXPECT_TRUE(exists("l\xc3\xa9.img"));
    EXPECT_FALSE(exists("l\xe9.img"));

    // An existing file: the Latin-1 name of one, the decoded name of the
    // other; the title decoded.
    EXPECT_EQ(lib.function("P H C", (d + "n\xe9w.img, TITLE, R\xe9gion").c_str()), 1) << lib.error().first;
    EXPECT_EQ(lib.function("P H C", (d + "l\xe9.img, TITLE, R\xe9gion").c_str()), 1) << lib.error().first;
    for (const char *name : {"n\xe9w.img", "l\xc3\xa9.img"}) {
        std::ifstream in(d + name, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(bytes.substr(38, 8), "R\xc3\xa9gion ") << name;
    }
    EXPECT_FALSE(exists("l\xe9.img"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

}  // namespace VELDRA_TEST_FILE
