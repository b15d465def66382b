// A full disk (the device /dev/full) makes every raster command end with a
// pending error, never with a silent success.
#include <gtest/gtest.h>

#include <filesystem>

#include "raster_fixture.h"

using namespace engine;

namespace {
class RasterWriteFailure : public RasterCommandTest {};
}  // namespace

TEST_F(RasterWriteFailure, FullDiskIsAPendingError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Big enough that the written data passes the file buffers.
    write_image("a.img", 0, 300, 300, std::vector<uint8_t>(90000, 7));
    write_bytes(path("a.txt"), "1 2\n3 4\n");
    const std::string full = "/dev/full";
    const struct {
        const char *command;
        std::string params;
    } cases[] = {
        {"P I A", "A+1, " + full + ", A, " + path("a.img")},
        {"P I W", path("a.img") + ", " + full + ", 0, 0, 299, 299"},
        {"P I C", path("a.img") + ", " + full + ", 1"},
        {"P I N", full + ", 300, 300, 1"},
        {"P I F", path("a.img") + ", " + full + ", 3, 4"},
        {"P M B", path("a.img") + ", " + full + ", 300, 300, 512, 1, 0, N"},
        {"P E A", path("a.img") + ", " + full},
        {"P M A", path("a.txt") + ", " + full + ", 2, 2"},
        {"P H E", full + ", T, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(run(c.command, c.params)) << c.command;
        EXPECT_NE(error(), "") << c.command;
    }
}
