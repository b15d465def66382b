// A stop request ends every raster command without an error, leaving what
// was written so far.
#include <gtest/gtest.h>

#include "common/runaway.h"
#include "raster_fixture.h"

using namespace engine;

namespace {
class RasterCancel : public RasterCommandTest {};
}  // namespace

TEST_F(RasterCancel, StopRequestEndsWithoutAnError) {
    write_image("a.img", 0, 4, 4, std::vector<uint8_t>(16, 7));
    write_bytes(path("a.txt"), "1 2\n3 4\n");
    const struct {
        const char *command;
        std::string params, output;
        std::size_t size;  // bytes of the output after the stop
    } cases[] = {
        {"P I A", "A+1, " + path("o.img") + ", A, " + path("a.img"), "o.img", 512},
        {"P I W", path("a.img") + ", " + path("o.img") + ", 0, 0, 3, 3", "o.img", 512},
        {"P I C", path("a.img") + ", " + path("o.img") + ", 2", "o.img", 512},
        {"P I N", path("o.img") + ", 4, 4, 1", "o.img", 512},
        {"P I F", path("a.img") + ", " + path("o.img") + ", 3, 4", "o.img", 512 + 4},
        {"P M B", path("a.img") + ", " + path("o.img") + ", 4, 4, 512, 1, 0, N", "o.img", 512 + 8},  // 16-bit: 8 samples
        {"P E A", path("a.img") + ", " + path("o.txt"), "o.txt", 0},
        {"P M A", path("a.txt") + ", " + path("o.img") + ", 2, 2", "o.img", 512},
    };
    for (const auto &c : cases) {
        run_away_setup(nullptr);
        run_away_cancel();
        EXPECT_TRUE(run(c.command, c.params)) << c.command << ": " << error();
        run_away_called();
        EXPECT_EQ(read_bytes(path(c.output)).size(), c.size) << c.command;
    }
}
