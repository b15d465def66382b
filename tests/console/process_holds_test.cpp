// A process holds a file once, whichever of its modules holds it: the
// program (as the main program holds a file it saves) and libmvp5.so,
// loaded as the main program loads it, share the engine's one table of
// holds, so neither waits for a hold of its own process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../engine/grid_image.h"
#include "../engine/orb_fixture.h"
#include "file_safety/file_hold.h"
#include "mvp5.h"

namespace VELDRA_TEST_FILE {

namespace {

// The processing library with a host whose events try to hold `file` while
// a command runs. Were the holds two tables, the command would wait for
// the program's hold until the host's stop, asked after a long while.
struct Host {
    void *handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
    Mvp5ProgressSink sink{};
    std::string file;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int events = 0;
    int held_in_events = 0;

    Host() {
        sink.context = this;
        sink.client = {0, 0, 100, 20};
        sink.pump = [](void *context) { static_cast<Host *>(context)->pump(); };
    }
    ~Host() {
        if (!handle) return;
        if (auto setup = bound<decltype(&ProcessRunAwaySetup)>("ProcessRunAwaySetup")) setup(nullptr);
        dlclose(handle);
    }
    template <typename F>
    F bound(const char *name) {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    void pump() {
        ++events;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            bound<decltype(&ProcessRunAwayCancel)>("ProcessRunAwayCancel")();
            return;
        }
        engine::FileHold hold;
        const engine::HoldOutcome outcome = hold.take(file);
        if (outcome == engine::HoldOutcome::kHeld && hold.holds()) ++held_in_events;
    }
};

using ProcessHolds = TempDirTest;

}  // namespace

TEST_F(ProcessHolds, TheProgramAndTheLibraryShareTheirHolds) {
    const std::string image = path("c.img"), piece = path("s.img");
    write_grid_image(image, placed_header(400, 400, 0, 0), counting_pixels(400 * 400, 1));
    write_grid_image(piece, placed_header(40, 40, 10, 10), std::vector<uint8_t>(40 * 40, 3));
    const std::string before = read_bytes(image);

    Host host;
    ASSERT_NE(host.handle, nullptr) << dlerror();
    host.file = image;
    engine::FileHold program_hold;
    ASSERT_EQ(program_hold.take(image), engine::HoldOutcome::kHeld);
    ASSERT_TRUE(program_hold.holds());

    ASSERT_EQ(host.bound<decltype(&ProcessRunAwaySetup)>("ProcessRunAwaySetup")(&host.sink), 1);
    const std::string parameters = piece + ", " + image;
    EXPECT_EQ(host.bound<decltype(&ProcessFunction)>("ProcessFunction")("P I P", parameters.c_str()), 1);
    EXPECT_EQ(host.bound<decltype(&ProcessRunAwayCalled)>("ProcessRunAwayCalled")(), 0) << "no stop was asked";
    EXPECT_GT(host.events, 1);
    EXPECT_EQ(host.held_in_events, host.events);
    EXPECT_NE(read_bytes(image), before) << "the piece is pasted";
}

}  // namespace VELDRA_TEST_FILE
