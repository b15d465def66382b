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

    const std::string fewer = " holds fewer pixels than its header announces.";
    const char *const refused[] = {"g.asc", "g.rst", "notes.txt", "map.bna", "grey.clr", "table.xlsx"};
    for (const char *file : refused) {
        SCOPED_TRACE(file);
        const std::string before = read(file);
        const ProgramResult change = run({"P H C,", std::string(file) + ", TITLE, oops"});
        EXPECT_EQ(change.exit_code, 1);
        EXPECT_EQ(error_of(change), error_lines("Image " + std::string(file) + fewer, "toplevel.proc_header_change"));
        EXPECT_EQ(read(file), before);
        const ProgramResult edit = run_file("P H E, \"" + std::string(file) +
                                            ", oops, 0, 3, 30, 40, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"\r\n");
        EXPECT_EQ(edit.exit_code, 1);
        const std::string edit_error = error_lines("Image " + std::string(file) + fewer, "toplevel.proc_header");
        EXPECT_EQ(error_of(edit).substr(0, edit_error.size()), edit_error);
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
