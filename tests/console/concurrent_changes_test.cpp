// Two commands that change one existing file, started together as scripts
// and request clients start them: the second waits for the first and works
// on its result, so that both changes are in the file afterwards, whichever
// came first. So do two commands that create one new file: two statistics
// commands both land in the new table, and of two other outputs one stays
// whole, as when run one after the other. Run as users run them, two
// mvp5dos processes at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../engine/flock_holder.h"
#include "../engine/grid_image.h"
#include "common/user_name.h"
#include "console_fixture.h"
#include "workbook/workbook_extension.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// A command that changes the file: its name and its parameters.
struct Command {
    const char *name;
    const char *parameters;
};

// Two commands changing one file, and how the file is made before them.
struct ChangeCase {
    const char *label;
    const char *file;     // the file both change
    const char *copy_of;  // the fixture it starts as, or ""
    Command start;        // or the command that makes it, or none: a new file
    Command first, second;
};

const ChangeCase kCases[] = {
    {.label = "statistics table, text",
     .file = "t.txt",
     .copy_of = "",
     .start = {"P T A", "one.lst, poly.bna, t.txt, 1"},
     .first = {"P T A", "two.lst, poly.bna, t.txt, 1"},
     .second = {"P T M", "three.lst, poly.bna, t.txt, 1"}},
    {.label = "statistics table, workbook",
     .file = "t.xlsx",
     .copy_of = "",
     .start = {"P T A", "one.lst, poly.bna, t.xls, 1"},
     .first = {"P T A", "two.lst, poly.bna, t.xls, 1"},
     .second = {"P T M", "three.lst, poly.bna, t.xls, 1"}},
    {.label = "maps burnt into one image",
     .file = "c.img",
     .copy_of = "a.img",
     .start = {},
     .first = {"P I M", "m1.bna, c.img"},
     .second = {"P I M", "m2.bna, c.img"}},
    {.label = "images pasted into one image",
     .file = "c.img",
     .copy_of = "a.img",
     .start = {},
     .first = {"P I P", "s1.img, c.img"},
     .second = {"P I P", "s2.img, c.img"}},
    {.label = "two header changes",
     .file = "c.img",
     .copy_of = "big.img",
     .start = {},
     .first = {"P H C", "c.img, TITLE, Changed"},
     .second = {"P H C", "c.img, MISSING, 77"}},
    {.label = "a new statistics table, text",
     .file = "n.txt",
     .copy_of = "",
     .start = {},
     .first = {"P T A", "two.lst, poly.bna, n.txt, 1"},
     .second = {"P T M", "three.lst, poly.bna, n.txt, 1"}},
    {.label = "a new statistics table, workbook",
     .file = "n.xlsx",
     .copy_of = "",
     .start = {},
     .first = {"P T A", "two.lst, poly.bna, n.xls, 1"},
     .second = {"P T M", "three.lst, poly.bna, n.xls, 1"}},
    {.label = "a new image from two series",
     .file = "n.img",
     .copy_of = "",
     .start = {},
     .first = {"P S A", "two.lst, n.img"},
     .second = {"P S X", "three.lst, n.img"}},
};

// Each pair runs this many times: enough for the second command to start
// while the first is at work in most of them.
constexpr int kRounds = 8;

class ConcurrentChanges : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Images of 200 x 200 one-degree pixels on one grid, two smaller
        // ones inside it at different places, and two maps of one square
        // each, apart from one another; a map of two squares for the
        // statistics, and lists of one, two and three images.
        write_grid_image(path("a.img"), placed_header(200, 200, 0, 0), counting_pixels(200 * 200, 1));
        write_grid_image(path("b.img"), placed_header(200, 200, 0, 0), counting_pixels(200 * 200, 90));
        // A header change copies the whole image: a larger one keeps the
        // first at work long enough for the second to meet it.
        write_grid_image(path("big.img"), placed_header(2000, 2000, 0, 0), counting_pixels(2000 * 2000, 1));
        write_grid_image(path("s1.img"), placed_header(40, 40, 10, 10), std::vector<uint8_t>(40 * 40, 3));
        write_grid_image(path("s2.img"), placed_header(40, 40, 120, 120), std::vector<uint8_t>(40 * 40, 4));
        write("m1.bna", square("1", 10, 60));
        write("m2.bna", square("2", 110, 170));
        write("poly.bna", square("A", 10, 90) + square("B", 100, 190));
        write("one.lst", "a.img\r\n");
        write("two.lst", "a.img\r\nb.img\r\n");
        write("three.lst", "b.img\r\na.img\r\nb.img\r\n");
    }

    // Starts mvp5dos on the command in the folder, its output discarded.
    pid_t start(const Command &command) const {
        return start_mvp5dos({std::string(command.name) + ",", command.parameters});
    }
    // A BNA polygon named `name` over the pixels from..to in rows and columns.
    static std::string square(const char *name, int from, int to) {
        std::string bna = "\"";
        bna.append(name).append("\",\"x\",5\r\n");
        const int corners[][2] = {{from, from}, {to, from}, {to, to}, {from, to}, {from, from}};
        for (const auto &[column, row] : corners)
            bna.append(std::to_string(column)).append(",-").append(std::to_string(row)).append("\r\n");
        return bna;
    }
    // What the file holds: its bytes, or for a workbook the texts of its
    // cells (its bytes hold the time it was written).
    std::string content(const std::string &name) const {
        if (fs::path(name).extension() == ".xlsx") {
            engine::WorkbookExtension book;
            std::string error;
            if (!book.open(path(name), error)) return "(no workbook: " + error + ")";
            std::string cells;
            for (const auto &[row, columns] : book.sheet().rows)
                for (const auto &[column, cell] : columns)
                    cells += std::to_string(row) + "," + std::to_string(column) + "=" + cell.as_text() + "\n";
            return cells;
        }
        return read(name);
    }
    // Makes the file as the case starts it.
    void make(const ChangeCase &c) {
        fs::remove(path(c.file));
        if (*c.copy_of) {
            fs::copy_file(path(c.copy_of), path(c.file));
        } else if (c.start.name) {
            ASSERT_EQ(exit_code(start(c.start)), 0);
        }
    }
    // Every hidden file of the folder: a temporary file or a claim left
    // behind shows here.
    std::vector<std::string> hidden() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_))
            if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
        return names;
    }
    // The file after the two commands ran one after the other.
    std::string one_after_the_other(const ChangeCase &c, const Command &a, const Command &b) {
        make(c);
        EXPECT_EQ(exit_code(start(a)), 0);
        EXPECT_EQ(exit_code(start(b)), 0);
        return content(c.file);
    }
};

}  // namespace

TEST_F(ConcurrentChanges, BothChangesLandWhateverTheOrder) {
    for (const ChangeCase &c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string first_then_second = one_after_the_other(c, c.first, c.second);
        const std::string second_then_first = one_after_the_other(c, c.second, c.first);
        int lost = 0;
        for (int round = 0; round < kRounds; ++round) {
            make(c);
            const pid_t a = start(c.first);
            const pid_t b = start(c.second);
            EXPECT_EQ(exit_code(a), 0);
            EXPECT_EQ(exit_code(b), 0);
            const std::string after = content(c.file);
            if (after != first_then_second && after != second_then_first) ++lost;
        }
        EXPECT_EQ(lost, 0) << "rounds in which one change was lost";
        EXPECT_EQ(hidden(), std::vector<std::string>{});
    }
}

// A command that waits for a file that another process holds says so once
// the wait has lasted about a second, and again when it goes on: in a log
// as on a terminal (here the output is a pipe). The holder lets go once
// the command has said that it waits, however long the command took to
// get there.
TEST_F(ConcurrentChanges, AWaitForAHeldFileIsSaidOnceAndWhenItGoesOn) {
    fs::copy_file(path("a.img"), path("h.img"));
    FlockHolder holder(path("h.img"), 120);
    ASSERT_TRUE(holder.held());
    // The wait names who holds the file: the holder's user and process.
    const std::string held_by = engine::user_name(::geteuid()) + ", process " + std::to_string(holder.pid());
    const ProgramResult r = run_program(
        MVP5DOS_PATH, {"P H C,", "h.img, TITLE, Waited"}, dir_.string(), nullptr, [&](const std::string &out) {
            if (out.find("Waiting for") != std::string::npos) holder.release();
        });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out,
              "P H C,  h.img, TITLE, Waited\n"
              "Waiting for h.img, in use by another command (" +
                  held_by +
                  ")\n"
                  "Going on: h.img is free\n"
                  ".....done.\n");
}

}  // namespace VELDRA_TEST_FILE
