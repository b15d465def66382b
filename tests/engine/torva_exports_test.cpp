// The TORVA commands through libmvp5.so as a host drives it: a result code
// is the pending error, and while the interpolation library works its
// progress reaches the host's sink and the host's Cancel stops it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mvp5.h"

namespace VELDRA_TEST_FILE {

namespace {

namespace fs = std::filesystem;

struct Host {
    void *handle = nullptr;
    decltype(&ProcessFunction) function = nullptr;
    decltype(&ProcessGetDllError) get_error = nullptr;
    decltype(&ProcessRunAwaySetup) setup = nullptr;
    decltype(&ProcessRunAwayCancel) cancel = nullptr;
    decltype(&ProcessRunAwayCalled) called = nullptr;
    int pumps = 0;
    int drawn = 0;
    int cancel_at_pump = 0;

    Host() {
        handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        function = reinterpret_cast<decltype(function)>(dlsym(handle, "ProcessFunction"));
        get_error = reinterpret_cast<decltype(get_error)>(dlsym(handle, "ProcessGetDllError"));
        setup = reinterpret_cast<decltype(setup)>(dlsym(handle, "ProcessRunAwaySetup"));
        cancel = reinterpret_cast<decltype(cancel)>(dlsym(handle, "ProcessRunAwayCancel"));
        called = reinterpret_cast<decltype(called)>(dlsym(handle, "ProcessRunAwayCalled"));
    }
    ~Host() {
        if (!handle) return;
        setup(nullptr);
        dlclose(handle);
    }
    std::string message() {
        char message[MVP5_TEXT_SIZE], routine[MVP5_TEXT_SIZE];
        get_error(message, sizeof message, routine, sizeof routine);
        return message;
    }
};

class TorvaExports : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("veldra_torva_exports_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ASSERT_NE(host_.handle, nullptr) << dlerror();
        ASSERT_EQ(host_.function("P I N", (p("bg.img") + ", 60, 40, 100").c_str()), 1);
        ASSERT_EQ(host_.function("P H E",
                                 (p("bg.img") + ", bg, 200, 3, 40, 60, 10, 20, 30, 20, 0.1, 0.1, 0, 0, 0, "
                                                "254, 255, 0.02, 0, 2")
                                     .c_str()),
                  1);
        std::ofstream(p("r.dat"), std::ios::binary) << "20,10,4,8,2\r\n21,9,5,10,2\r\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string p(const std::string &name) const { return (dir_ / name).string(); }
    std::string grid_parameters() const {
        return p("r.dat") + ", " + p("g.grd") + ", " + p("bg.img") + ", 5, 500, 4, -9999";
    }
    fs::path dir_;
    Host host_;
};

TEST_F(TorvaExports, ACodeIsThePendingError) {
    EXPECT_EQ(host_.function("PROCESS TORVA GRID",
                             (p("none.dat") + ", " + p("g.grd") + ", " + p("bg.img") + ", 5, 500, 4, -9999").c_str()),
              0);
    EXPECT_EQ(host_.message(), "Ratio file does not exist");
    EXPECT_EQ(host_.function("PROCESS TORVA GRID", grid_parameters().c_str()), 1);
    EXPECT_TRUE(fs::exists(p("g.grd")));
}

TEST_F(TorvaExports, TheHostSeesProgressAndItsCancelStopsTheLibrary) {
    Mvp5ProgressSink sink{};
    sink.context = &host_;
    sink.client = {0, 0, 200, 16};
    sink.progress = [](void *context, const Mvp5ProgressDraw *) { ++static_cast<Host *>(context)->drawn; };
    sink.pump = [](void *context) {
        auto *host = static_cast<Host *>(context);
        if (++host->pumps == host->cancel_at_pump) host->cancel();  // the host's Cancel button
    };
    ASSERT_EQ(host_.setup(&sink), 1);

    EXPECT_EQ(host_.function("PROCESS TORVA GRID", grid_parameters().c_str()), 1);
    EXPECT_GT(host_.drawn, 1);

    fs::remove(p("g.grd"));
    host_.pumps = 0;
    host_.cancel_at_pump = 3;
    EXPECT_EQ(host_.function("PROCESS TORVA GRID", grid_parameters().c_str()), 0);
    EXPECT_EQ(host_.message(), "Process has been aborted");
    EXPECT_EQ(host_.called(), -1);
    EXPECT_FALSE(fs::exists(p("g.grd")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
