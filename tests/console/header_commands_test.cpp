// The header change and header edit run as users run mvp5dos: a header is
// written only into an image of this system, and a file that cannot take
// the changed header says why, the file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../engine/grid_image.h"
#include "../engine/not_images.h"
#include "console_fixture.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

class HeaderCommands : public ConsoleTest {
protected:
    // What the run printed for its error: the message and the routine.
    static std::string error_lines(const std::string &message, const std::string &routine) {
        return "ERROR: " + message + "\nROUTINE: " + routine + "\n";
    }
};

// Undoes `chattr +a` of a folder when the test ends, so that it can be
// removed.
class AppendOnlyFolder {
public:
    explicit AppendOnlyFolder(const std::string &folder) : folder_(folder) {
        set_ = run_program("/usr/bin/chattr", {"+a", folder_}).exit_code == 0;
    }
    ~AppendOnlyFolder() {
        if (set_) run_program("/usr/bin/chattr", {"-a", folder_});
    }
    AppendOnlyFolder(const AppendOnlyFolder &) = delete;
    AppendOnlyFolder &operator=(const AppendOnlyFolder &) = delete;
    bool set() const { return set_; }

private:
    std::string folder_;
    bool set_ = false;
};

}  // namespace

// This program's own exports, a text file, a map, a colour table and a
// workbook are refused by the header change (on the command line) and the
// header edit (in a command file) alike, each kept byte for byte; an image
// takes the header.
TEST_F(HeaderCommands, OnlyAnImageTakesAHeader) {
    write_grid_image(path("i.img"), placed_header(30, 40, 0, 0), counting_pixels(30 * 40));
    ASSERT_EQ(run({"P E A,", "i.img, g.asc"}).exit_code, 0);
    ASSERT_EQ(run({"P E I,", "i.img, g.rst"}).exit_code, 0);
    write("notes.txt", not_images::text_lines());
    write("map.bna", not_images::vector_map());
    write("grey.clr", not_images::colour_table());
    write("table.xlsx", not_images::workbook());
    ASSERT_FALSE(read("table.xlsx").empty());

    const struct {
        const char *file, *what;
    } refused[] = {
        {"g.asc", "a text file"},
        {"g.rst", "an IDRISI image (its documentation file is g.doc)"},
        {"notes.txt", "a text file"},
        {"map.bna", "a text file"},
        {"grey.clr", "a text file"},
        {"table.xlsx", "a zip package (a workbook)"},
    };
    for (const auto &r : refused) {
        const std::string file = r.file;
        SCOPED_TRACE(file);
        const std::string message = file + " is " + r.what + ", not an ORB image.";
        const std::string before = read(file);
        const ProgramResult change = run({"P H C,", file + ", TITLE, oops"});
        EXPECT_EQ(change.exit_code, 1);
        EXPECT_EQ(error_of(change), error_lines(message, "toplevel.proc_header_change"));
        EXPECT_EQ(read(file), before);
        const ProgramResult edit =
            run_file("P H E, \"" + file + ", oops, 0, 3, 3, 4, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n");
        EXPECT_EQ(edit.exit_code, 1);
        EXPECT_EQ(error_of(edit), error_lines(message, "toplevel.proc_header"));
        EXPECT_EQ(read(file), before);
    }
    const std::string pixels = pixel_bytes("i.img");
    EXPECT_EQ(run({"P H C,", "i.img, TITLE, changed"}).exit_code, 0);
    EXPECT_EQ(hdr_title(header_of(path("i.img"))).substr(0, 8), "changed ");
    EXPECT_EQ(
        run_file("P H E, \"i.img, edited, 0, 3, 30, 40, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n").exit_code,
        0);
    EXPECT_EQ(hdr_title(header_of(path("i.img"))).substr(0, 7), "edited ");
    EXPECT_EQ(pixel_bytes("i.img"), pixels);
}

// The header commands as a user runs them one after another: the header
// edit of a missing name makes the header alone, which the change and the
// edit take again; a HEIGHT typed wrong is refused with the image kept, so
// the next change is done; raw pixels behind a preamble of their own take
// a header.
TEST_F(HeaderCommands, HeadersMadeChangedAndPutRight) {
    const std::string edit = "P H E, \"h.img, made, 200, 3, 10, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n";
    EXPECT_EQ(run_file(edit).exit_code, 0);
    EXPECT_EQ(read("h.img").size(), 512u);
    const ProgramResult change = run({"P H C,", "h.img, TITLE, changed"});
    EXPECT_EQ(change.exit_code, 0) << change.out;
    EXPECT_EQ(hdr_title(header_of(path("h.img"))).substr(0, 8), "changed ");
    EXPECT_EQ(run_file(edit).exit_code, 0);
    EXPECT_EQ(hdr_title(header_of(path("h.img"))).substr(0, 5), "made ");

    write_grid_image(path("i.img"), placed_header(10, 12, 0, 0), counting_pixels(120));
    const std::string before = read("i.img");
    const ProgramResult typo = run({"P H C,", "i.img, HEIGHT, 60"});
    EXPECT_EQ(typo.exit_code, 1);
    EXPECT_EQ(error_of(typo),
              error_lines("Header not written: it would announce 60 rows of 12 pixels of 8 bits (720 bytes), and i.img "
                          "holds 120 after its first 512.",
                          "toplevel.proc_header_change"));
    EXPECT_EQ(read("i.img"), before);
    EXPECT_EQ(run({"P H C,", "i.img, HEIGHT, 10"}).exit_code, 0);
    EXPECT_EQ(run({"P H C,", "i.img, TITLE, fine"}).exit_code, 0);
    EXPECT_EQ(read("i.img").substr(512), before.substr(512));

    std::string raw;
    for (int i = 0; i < 512 + 120; ++i) raw += static_cast<char>(i * 7 % 256);
    write("raw.img", raw);
    const ProgramResult onto_raw =
        run_file("P H E, \"raw.img, made, 200, 3, 10, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n");
    EXPECT_EQ(onto_raw.exit_code, 0) << onto_raw.out;
    EXPECT_EQ(read("raw.img").substr(512), raw.substr(512));
    EXPECT_EQ(header_of(path("raw.img")).HEIGHT, 10);
}

// An image that cannot be replaced (its folder takes new files but lets
// none be renamed over: chattr +a, which root may set on ext4) is refused
// with the system's reason, as the other commands refuse it, and kept.
TEST_F(HeaderCommands, AnImageThatCannotBeReplacedSaysWhy) {
    fs::create_directories(path("kept"));
    write_grid_image(path("kept/h.img"), placed_header(3, 4, 0, 0), counting_pixels(12));
    const std::string before = read("kept/h.img");
    const AppendOnlyFolder folder(path("kept"));
    if (!folder.set()) GTEST_SKIP() << "chattr +a is not allowed here";
    const ProgramResult change = run({"P H C,", "kept/h.img, TITLE, changed"});
    EXPECT_EQ(error_of(change),
              error_lines("Unable to replace file \"kept/h.img\": Operation not permitted.", "Common.CloseFile"));
    EXPECT_EQ(change.exit_code, 1);
    EXPECT_EQ(read("kept/h.img"), before);
}

// Files that hold more or fewer pixels than a header announces, as a user
// meets them: raw pixels behind a 512-byte preamble take the edit's header
// when they hold its pixels, a trailer beyond them kept; an image whose
// header announces more rows than it holds is put right by the change of
// HEIGHT that makes it fit; a header that announces more than the file
// holds is refused either way, the file kept.
TEST_F(HeaderCommands, HeadersFitThePixelsTheFileHolds) {
    const std::string edit = "P H E, \"f.img, made, 200, 3, 10, 12, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n";
    const std::string tall_header = orb_file_bytes(placed_header(60, 12, 0, 0));
    const struct {
        const char *what;
        std::string before;  // the file's bytes
        std::string command;
        int height;  // the rows announced afterwards, 0: refused, the file kept
    } cases[] = {
        {"raw, 119 bytes", std::string(512, '\0') + std::string(119, '\x05'), edit, 0},
        {"raw, 120 bytes", std::string(512, '\0') + std::string(120, '\x05'), edit, 10},
        {"raw, 121 bytes", std::string(512, '\0') + std::string(121, '\x05'), edit, 10},
        {"raw, 130 bytes", std::string(512, '\0') + std::string(130, '\x05'), edit, 10},
        {"short image, its title", tall_header + std::string(120, '\x05'), "P H C, \"f.img, TITLE, x\"\r\n", 0},
        {"short image, HEIGHT 11", tall_header + std::string(120, '\x05'), "P H C, \"f.img, HEIGHT, 11\"\r\n", 0},
        {"short image, HEIGHT 10", tall_header + std::string(120, '\x05'), "P H C, \"f.img, HEIGHT, 10\"\r\n", 10},
        {"short image, the edit", tall_header + std::string(120, '\x05'), edit, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("f.img", c.before);
        const ProgramResult result = run_file(c.command);
        if (c.height == 0) {
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_NE(
                error_of(result).find("f.img holds " + std::to_string(c.before.size() - 512) + " after its first 512."),
                std::string::npos)
                << result.out;
            EXPECT_EQ(read("f.img"), c.before);
            continue;
        }
        EXPECT_EQ(result.exit_code, 0) << result.out;
        EXPECT_EQ(header_of(path("f.img")).HEIGHT, c.height);
        EXPECT_EQ(read("f.img").substr(512), c.before.substr(512));
    }
}

}  // namespace VELDRA_TEST_FILE
