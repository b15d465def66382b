// Commands whose output rows hold no pixels (an image 0 pixels wide but
// several rows high) write the header and nothing else, and succeed.
#include <gtest/gtest.h>

#include "raster_fixture.h"

using namespace engine;

namespace {
class EmptyRows : public RasterCommandTest {};
}  // namespace

TEST_F(EmptyRows, HeaderOnlyAndSuccess) {
    write_image("narrow.img", 0, 10, 3, std::vector<uint8_t>(30, 7));
    write_bytes(path("rows.txt"), "1\n2\n3\n");
    const struct {
        const char *command;
        std::string parameters;
        int height;
    } cases[] = {
        {"P I C", path("narrow.img") + ", " + path("out.img") + ", 5", 2},  // 3 / 5 = 0 columns
        {"P M A", path("rows.txt") + ", " + path("out.img") + ", 0, 3", 3},
        {"P I N", path("out.img") + ", 0, 4, 9", 4},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(c.command, c.parameters)) << c.command << ": " << error();
        const OrbHeader h = header_of(path("out.img"));
        EXPECT_EQ(h.WIDTH, 0) << c.command;
        EXPECT_EQ(h.HEIGHT, c.height) << c.command;
        EXPECT_EQ(read_bytes(path("out.img")).size(), 512u) << c.command;
    }
}
