// Range errors of the raster and header commands reach the host through
// ProcessFunction as the pending error of the export, saying what is out of
// range, without an exception's kind or an address.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mvp5.h"

namespace VELDRA_TEST_FILE {

TEST(RasterExports, RangeErrorsBecomeThePendingErrorOfProcessFunction) {
    // Loads the built library from MVP5_PATH and looks up the exports by name, so the test goes
    // through ProcessFunction and ProcessGetDllError rather than calling the engine in-process.
    void *handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto function = reinterpret_cast<decltype(&ProcessFunction)>(dlsym(handle, "ProcessFunction"));
    auto get_error = reinterpret_cast<decltype(&ProcessGetDllError)>(dlsym(handle, "ProcessGetDllError"));
    ASSERT_NE(function, nullptr);
    ASSERT_NE(get_error, nullptr);

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("veldra_raster_exports_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string image = (dir / "a.img").string();
    // A zeroed 512-byte header with only bits per pixel, height and width set, followed by four
    // pixel bytes for the 2 by 2 image at 8 bits.
    std::string header(512, '\0');
    header[24] = 8;  // bits per pixel
    header[30] = 2;  // HEIGHT
    header[32] = 2;  // WIDTH
    std::ofstream(image, std::ios::binary) << header << "abcd";

    const std::string out = (dir / "o.img").string();
    // Each row holds the command, its parameters and the expected start of the message. 256
    // exceeds a byte, "A+" plus 79 zeros is an 81-byte formula, and 81 't' characters make an
    // 81-byte title.
    const std::string calls[][3] = {
        {"P I C", image + ", " + out + ", 256", "Range check error: compression factor 256 is outside 0 to 255."},
        {"P I A",
         "A+" + std::string(79, '0') + ", " + out + ", A, " + image,
         "Range check error: a formula, which becomes the output's title, holds at most 80 bytes"},
        {"P H E",
         out + ", " + std::string(81, 't') + ", 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0",
         "Range check error: a title holds at most 80 bytes"},
    };
    for (const auto &call : calls) {
        // ProcessFunction returns 0 when it leaves an error pending.
        EXPECT_EQ(function(call[0].c_str(), call[1].c_str()), 0) << call[0];
        char message[MVP5_TEXT_SIZE], routine[MVP5_TEXT_SIZE];
        get_error(message, sizeof message, routine, sizeof routine);
        EXPECT_EQ(std::string(routine), "ProcessFunction") << call[0];
        // rfind(prefix, 0) == 0 is a starts-with test, so text after the expected words is
        // allowed. The next check makes sure no exception kind appears anywhere in the message.
        EXPECT_EQ(std::string(message).rfind(call[2], 0), 0u) << message;
        EXPECT_EQ(std::string(message).find("Exception"), std::string::npos) << message;
    }
    // The directory is named after the process id so that concurrent runs do not share it, and it
    // is removed before the library is closed.
    fs::remove_all(dir);
    dlclose(handle);
}

}  // namespace VELDRA_TEST_FILE
