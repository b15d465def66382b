// A write that fails (a full disk) makes every command end with a pending
// error, never with a silent success, and leaves no output behind: neither
// a partial file nor a temporary one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "common/files.h"
#include "grid_image.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class RasterWriteFailure : public RasterCommandTest {};

}  // namespace

TEST_F(RasterWriteFailure, AFailedWriteIsAPendingErrorAndLeavesNoOutput) {
    // Big enough that the pixels take several writes.
    write_image("a.img", 0, 300, 300, std::vector<uint8_t>(90000, 7));
    write_grid_image(path("g.img"), placed_header(300, 300, 0, 0), std::vector<uint8_t>(90000, 3));
    write_grid_image(path("s.img"), placed_header(2, 2, 1, 1), {5, 6, 7, 8});
    write_bytes(path("a.txt"), "1 2\n3 4\n");
    write_bytes(path("list.txt"), path("a.img") + "\n" + path("a.img") + "\n");
    write_bytes(path("glist.txt"), path("g.img") + "\n" + path("s.img") + "\n");
    const std::string out = path("o.img");
    const struct {
        const char *command;
        std::string params;
    } cases[] = {
        {"P I A", "A+1, " + out + ", A, " + path("a.img")},
        {"P I W", path("a.img") + ", " + out + ", 0, 0, 299, 299"},
        {"P I C", path("a.img") + ", " + out + ", 1"},
        {"P I N", out + ", 300, 300, 1"},
        {"P I F", path("a.img") + ", " + out + ", 3, 4"},
        {"P I D", path("a.img") + ", " + path("a.img") + ", " + out},
        {"P S A", path("list.txt") + ", " + out},
        {"P I O", path("glist.txt") + ", " + out},
        {"P R", path("g.img") + ", " + path("g.img") + ", " + out},
        {"P M B", path("a.img") + ", " + out + ", 300, 300, 512, 1, 0, N"},
        {"P E B", path("a.img") + ", " + out},
        {"P E A", path("a.img") + ", " + out},
        {"P M A", path("a.txt") + ", " + out + ", 2, 2"},
    };
    const std::vector<std::string> before = entries();
    // The first write (the header, or the first line) and a later one.
    for (long n : {1L, 2L}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.command) + " failing write " + std::to_string(n));
            {
                FailWritesFrom seam(n);
                EXPECT_FALSE(run(c.command, c.params));
            }
            EXPECT_NE(error(), "");
            EXPECT_EQ(entries(), before);
        }
    }
}

TEST_F(RasterWriteFailure, AChangeInPlaceThatFailsLeavesTheFileAsItWas) {
    write_grid_image(path("d.img"), placed_header(300, 300, 0, 0), std::vector<uint8_t>(90000, 3));
    write_grid_image(path("s.img"), placed_header(200, 200, 1, 1), std::vector<uint8_t>(40000, 9));
    const std::string kept = read_bytes(path("d.img"));
    // A header edit of a new file writes once: nothing is created.
    {
        FailWritesFrom seam(1);
        EXPECT_FALSE(run("P H E", path("new.img") + ", T, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0"));
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"d.img", "s.img"}));
    // The change's writes (the copy of the file it starts from is made
    // beside it by the write itself, apart from the file's stream).
    const struct {
        const char *command;
        std::string params;
    } cases[] = {
        {"P I P", path("s.img") + ", " + path("d.img")},
        {"P H C", path("d.img") + ", LOWER, 3"},
        {"P H E", path("d.img") + ", T, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " failing its first write");
        {
            FailWritesFrom seam(1);
            EXPECT_FALSE(run(c.command, c.params));
        }
        EXPECT_EQ(read_bytes(path("d.img")), kept);
        EXPECT_EQ(entries(), (std::vector<std::string>{"d.img", "s.img"}));
    }
    // The copy of the file that the change starts from cut short, here by a
    // file-size limit below the file's size (which the write meets as it
    // meets a full disk).
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " failing its copy of the file");
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limited = before;
        limited.rlim_cur = 50000;
        const auto signal_before = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool ran = run(c.command, c.params);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, signal_before);
        EXPECT_FALSE(ran);
        EXPECT_NE(error().find("File too large"), std::string::npos) << error();
        EXPECT_EQ(read_bytes(path("d.img")), kept);
        EXPECT_EQ(entries(), (std::vector<std::string>{"d.img", "s.img"}));
    }
}

}  // namespace VELDRA_TEST_FILE
