// A stop request ends every raster command without an error, and leaves no
// output: neither a partial file nor a temporary one. A destination changed
// in place stays as it was.
#include <gtest/gtest.h>

#include "common/runaway.h"
#include "grid_image.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {
// An empty subclass gives these tests their own suite name over RasterCommandTest.
class RasterCancel : public RasterCommandTest {};
}  // namespace

TEST_F(RasterCancel, StopRequestEndsWithoutAnErrorAndWithoutOutput) {
    write_image("a.img", 0, 4, 4, std::vector<uint8_t>(16, 7));
    write_grid_image(path("d.img"), placed_header(4, 4, 0, 0), std::vector<uint8_t>(16, 3));
    write_grid_image(path("s.img"), placed_header(2, 2, 1, 1), {5, 6, 7, 8});
    write_bytes(path("a.txt"), "1 2\n3 4\n");
    // Foreign images and maps of the same image, made before any stop.
    ASSERT_TRUE(run("P E E", path("a.img") + ", " + path("a.lan"))) << error();
    ASSERT_TRUE(run("P E I", path("a.img") + ", " + path("a.rst"))) << error();
    ASSERT_TRUE(run("P E S", path("a.img") + ", " + path("a.grd"))) << error();
    write_bytes(path("a.bna"), "\"Lake\",\"\",2\r\n1,1\r\n2,2\r\n");
    write_bytes(path("a.plt"), "MA 0.1 0.1\r\nPA 0.2 0.2\r\nPA 0.3 0.3\r\nPA 0.4 0.4\r\nPA 0.5 0.5\r\n");
    // The destination's bytes are kept so the end can check that P I P, which writes into d.img,
    // left it unchanged.
    const std::string destination = read_bytes(path("d.img"));
    const std::string out = path("o.img");
    const struct {
        const char *command;
        std::string params;
    } cases[] = {
        {"P I A", "A+1, " + out + ", A, " + path("a.img")},
        {"P I W", path("a.img") + ", " + out + ", 0, 0, 3, 3"},
        {"P I C", path("a.img") + ", " + out + ", 2"},
        {"P I N", out + ", 4, 4, 1"},
        {"P I F", path("a.img") + ", " + out + ", 3, 4"},
        {"P M B", path("a.img") + ", " + out + ", 4, 4, 512, 1, 0, N"},
        {"P E A", path("a.img") + ", " + out},
        {"P M A", path("a.txt") + ", " + out + ", 2, 2"},
        {"P I P", path("s.img") + ", " + path("d.img")},
        {"P E E", path("a.img") + ", " + path("o.lan")},
        {"P M E", path("a.lan") + ", " + out + ", 1, 1, 1"},
        {"P E I", path("a.img") + ", " + path("o.rst")},
        {"P M I", path("a.rst") + ", " + out},
        {"P E S", path("a.img") + ", " + path("o.grd")},
        {"P M S", path("a.grd") + ", " + out},
        {"P E L", path("a.bna") + ", " + path("o.bln") + ", " + path("a.img")},
        {"P M P", path("a.plt") + ", " + path("o.bna") + ", " + path("a.img") + ", 4"},
    };
    // The listing is taken after every input exists, so any file left by a stopped command, final
    // or temporary, would change it.
    const std::vector<std::string> before = entries();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // The stop is requested before each command starts, and run must still return true,
        // meaning no error is pending. run_away_called follows each command.
        run_away_setup(nullptr);
        run_away_cancel();
        EXPECT_TRUE(run(c.command, c.params)) << error();
        run_away_called();
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(read_bytes(path("d.img")), destination);
}

}  // namespace VELDRA_TEST_FILE
