// Drives libmvp5.so as the main program does: loaded with dlopen, every
// export bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "mvp5.h"

namespace {

struct Mvp5 {
    void *handle = nullptr;
    decltype(&ProcessFunction) function = nullptr;
    decltype(&ProcessGetDllError) get_error = nullptr;
    decltype(&ProcessRunAwayCancel) cancel = nullptr;
    decltype(&ProcessRunAwayCalled) called = nullptr;
    decltype(&ExtractRGB) extract_rgb = nullptr;

    Mvp5() {
        handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        function = reinterpret_cast<decltype(function)>(dlsym(handle, "ProcessFunction"));
        get_error = reinterpret_cast<decltype(get_error)>(dlsym(handle, "ProcessGetDllError"));
        cancel = reinterpret_cast<decltype(cancel)>(dlsym(handle, "ProcessRunAwayCancel"));
        called = reinterpret_cast<decltype(called)>(dlsym(handle, "ProcessRunAwayCalled"));
        extract_rgb = reinterpret_cast<decltype(extract_rgb)>(dlsym(handle, "ExtractRGB"));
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
