// Series commands run from a command file of the console program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../engine/orb_bytes.h"
#include "console_fixture.h"
#include "image/orb_header.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

class SeriesConsole : public ConsoleTest {
protected:
    // A native 8-bit image of one row: a freshly initialised header with
    // the type and size set, then the pixels.
    void image(const std::string &name, int type, const std::vector<uint8_t> &pixels) const {
        engine::OrbHeader h;
        h.IMAGE_TYPE = static_cast<uint8_t>(type);
        h.HEIGHT = 1;
        h.WIDTH = static_cast<int16_t>(pixels.size());
        write(name, orb_file_bytes(h, pixels));
    }
};

}  // namespace

TEST_F(SeriesConsole, CommandFileOfSeriesStatistics) {
    image("a.img", 1, {0, 10, 100, 9});
    image("b.img", 1, {1, 30, 101, 7});
    image("c.img", 1, {1, 20, 50, 5});
    write("season.lst", "Files, A\r\n1, a.img\r\n2, b.img\r\n3, c.img\r\n");
    ProgramResult r = run_file(
        "P S X, \"season.lst, max.img\"\r\n"
        "Process Series Median, \"season.lst, median.img\"\r\n"
        "P S S, \"season.lst, sum.img, 0.5\"\r\n"
        "P S T, \"season.lst, maxdate.img\"\r\n"
        "P I D, \"b.img, a.img, diff.img\"\r\n"
        "P S D, \"season.lst, decloud.img, 15\"\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out,
              "P S X,  \"season.lst, max.img\"\n.....done.\n"
              "Process Series Median,  \"season.lst, median.img\"\n.....done.\n"
              "P S S,  \"season.lst, sum.img, 0.5\"\n.....done.\n"
              "P S T,  \"season.lst, maxdate.img\"\n.....done.\n"
              "P I D,  \"b.img, a.img, diff.img\"\n.....done.\n"
              "P S D,  \"season.lst, decloud.img, 15\"\n.....done.\n"
              "cmd file complete...\n");
    // type 1: classes 0 and 1 carry no value, MISSING is 0
    EXPECT_EQ(pixels("max.img"), (std::vector<uint8_t>{0, 30, 101, 9}));
    EXPECT_EQ(pixels("median.img"), (std::vector<uint8_t>{0, 20, 100, 7}));
    EXPECT_EQ(pixels("sum.img"), (std::vector<uint8_t>{0, 30, 126, 10}));
    EXPECT_EQ(pixels("maxdate.img"), (std::vector<uint8_t>{0, 2, 2, 1}));
    EXPECT_EQ(pixels("diff.img"), (std::vector<uint8_t>{0, 138, 128, 127}));
    EXPECT_EQ(pixels("decloud.img"), (std::vector<uint8_t>{1, 30, 101, 7}));
    EXPECT_EQ(read("diff.img")[22], 101);
    EXPECT_EQ(read("maxdate.img")[22], 0);
}

TEST_F(SeriesConsole, DecloudOfFourImagesStopsTheRun) {
    for (const char *name : {"a.img", "b.img", "c.img", "d.img"}) image(name, 0, {5, 6});
    write("four.lst", "a.img\nb.img\nc.img\nd.img\n");
    ProgramResult r = run_file("P S D, \"four.lst, out.img, 3\"\r\nP S X, \"four.lst, max.img\"\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "P S D,  \"four.lst, out.img, 3\"\n"
              "ERROR: Decloud needs a series of exactly 3 or 5 images; the list names 4.\n"
              "ROUTINE: pix_proc.process_images\n");
    EXPECT_EQ(read("out.img").size(), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "max.img"));
}

// A list line longer than 255 characters stops the command with an error
// naming the list and the line, and writes nothing: cut to 255 characters
// the line below would name a.img.
TEST_F(SeriesConsole, AListLineLongerThan255CharactersIsRefused) {
    image("a.img", 1, {5, 6});
    std::string dots;
    for (int i = 0; i < 125; ++i) dots += "./";
    write("l.lst", "a.img\r\n" + dots + "a.imgX\r\n");
    write("avg.img", "older output");
    const ProgramResult r = run_file("P S A, \"l.lst, avg.img\"\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("ERROR: Line 2 of the list file l.lst is longer than 255 characters\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(".....done."), std::string::npos) << r.out;
    EXPECT_EQ(read("avg.img"), "older output");
}

// Names in a list written with "\" open as the main program opens them
// (the mosaic and the feature statistics read lists the same way).
TEST_F(SeriesConsole, ListNamesWithBackslashesOpenInEveryListCommand) {
    fs::create_directories(dir_ / "sub");
    image("sub/a.img", 1, {5, 6});
    image("sub/b.img", 1, {7, 8});
    write("l.lst", "sub\\a.img\r\nsub\\b.img\r\n");
    const ProgramResult r = run_file("P S X, \"l.lst, max.img\"\r\nP S A, \"l.lst, avg.img\"\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(pixels("max.img"), (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(pixels("avg.img"), (std::vector<uint8_t>{6, 7}));
}

// A list of label and path takes its first line as its header: three
// labelled lines without one average the last two, and the run says which
// line it took, in one line before ".....done."; with its header line all
// three are averaged and nothing more is said. The feature statistics and
// the mosaic read their lists alike.
TEST_F(SeriesConsole, AListSaysWhichLineItTookAsItsHeader) {
    image("d19.img", 1, {10, 20});
    image("d20.img", 1, {30, 40});
    image("d21.img", 1, {50, 60});
    const std::string rows = "dek19,d19.img\r\ndek20,d20.img\r\ndek21,d21.img\r\n";
    const std::string told = "The first line of lab4.lst, dek19, is the list's header, not an image\n";
    const struct {
        const char *what;
        std::string list, command, said;
        std::vector<uint8_t> average;
    } cases[] = {
        {"without its header", rows, "P S A, \"lab4.lst, avg.img\"", told, {40, 50}},
        {"with its header", "label,path\r\n" + rows, "P S A, \"lab4.lst, avg.img\"", "", {30, 40}},
        {"by the main program's name", rows, "Process Series Avg, \"lab4.lst, avg.img\"", told, {40, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("lab4.lst", c.list);
        const ProgramResult r = run_file(c.command + "\r\n");
        EXPECT_EQ(r.exit_code, 0) << r.out;
        const std::string echoed =
            c.command.substr(0, c.command.find(',') + 1) + " " + c.command.substr(c.command.find(',') + 1) + "\n";
        EXPECT_EQ(r.out, echoed + c.said + ".....done.\ncmd file complete...\n");
        EXPECT_EQ(pixels("avg.img"), c.average);
    }
}

}  // namespace VELDRA_TEST_FILE
