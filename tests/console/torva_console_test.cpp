// The TORVA commands run from mvp5dos command files on generated data: a
// geographic background of 100 x 80 pixels (longitude 15 to 24.9,
// latitude 6.1 to 14) made by the console itself, and station files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "../engine/flock_holder.h"
#include "common/user_name.h"
#include "console_fixture.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// The background: class 100 everywhere, value 0.02 * class = 2.
constexpr const char *kMakeBackground =
    "PROCESS IMAGES NEW, \"bg.img, 100, 80, 100\"\r\n"
    "PROCESS HEADER EDIT, \"bg.img, background, 200, 3, 80, 100, 10, 20, 50, 40, 0.1, 0.1, 0, 0, 0, 254, 255, "
    "0.02, 0, 2\"\r\n";

// Four stations under a header line; the last one's rain of -9999 equals the missing value every
// command below passes, so at most three stations carry a value, 10 to 40.
constexpr const char *kStations =
    "lon,lat,rain\r\n"
    "16.0,7.0,10\r\n"
    "18.5,12.0,40\r\n"
    "23.0,9.0,25\r\n"
    "21.0,13.5,-9999\r\n";

// Each test starts from a folder holding only bg.img, made by running kMakeBackground through the
// console, and st.dat.
class TorvaCommands : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // ASSERT in SetUp stops the test before its body when the console cannot make the
        // background.
        ASSERT_EQ(run_file(kMakeBackground).exit_code, 0);
        write("st.dat", kStations);
    }
    // Names resolve under the test's folder, not the working folder of the test process.
    bool exists(const std::string &name) const { return fs::exists(dir_ / name); }
};

// The steps chain through files: the ratio file of the first is read by the second, whose grid is
// read by the third, each against bg.img.
constexpr const char *kThreeSteps =
    "PROCESS TORVA RATIO FILE, \"st.dat, ratio.dat, bg.img, P, 9, COMMA, -9999, N\"\r\n"
    "PROCESS TORVA GRID, \"ratio.dat, grid.grd, bg.img, 50, 500, 10, -9999\"\r\n"
    "PROCESS TORVA IMAGE, \"grid.grd, out.img, bg.img, P, 200, 0.2, 0\"\r\n";

TEST_F(TorvaCommands, OnAConstantBackgroundTheImageLiesBetweenTheStationExtremes) {
    const ProgramResult r = run_file(kThreeSteps);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Distinct classes of the output's pixels only, so a flat image of one value would leave a
    // single class.
    std::set<uint8_t> classes;
    for (char p : pixel_bytes("out.img")) classes.insert(static_cast<uint8_t>(p));
    classes.erase(255);  // out of reach of every station
    // Had every pixel been 255, no station reached the image at all.
    ASSERT_FALSE(classes.empty());
    // 10 to 40 at a slope of 0.2.
    EXPECT_GE(*classes.begin(), 50);
    // The bounds follow from the slope and the zero intercept: 10 / 0.2 = 50 and 40 / 0.2 = 200.
    EXPECT_LE(*classes.rbegin(), 200);
    // More than 50 distinct classes shows the grid blends between stations rather than copying the
    // three station values.
    EXPECT_GT(classes.size(), 50u);
}

TEST_F(TorvaCommands, OneStationGivesItsValueEverywhere) {
    // A file of one station with no header line, read with the header flag set to Y in the first
    // step below.
    write("one.dat", "20,10,25\r\n");
    const ProgramResult r = run_file(
        "P D R, \"one.dat, ratio.dat, bg.img, P, 1, comma, -9999, Y\"\r\n"
        "P D G, \"ratio.dat, grid.grd, bg.img, 50, 5000, 10, -9999\"\r\n"
        "P D I, \"grid.grd, out.img, bg.img, P, 200, 0.2, 0\"\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // One value everywhere: 25 / 0.2 = 125 for each of the 100 x 80 = 8000 pixels.
    EXPECT_EQ(pixel_bytes("out.img"), std::string(8000, static_cast<char>(125)));
}

TEST_F(TorvaCommands, AutomaticEqualsTheThreeSteps) {
    fs::create_directories(dir_ / "work");
    // The three steps run first so that out.img exists; the automatic command then takes the same
    // settings in one step.
    const ProgramResult r = run_file(
        std::string(kThreeSteps) +
        "PROCESS TORVA AUTOMATIC, \"work, st.dat, bg.img, P, 9, COMMA, -9999, 50, 500, 10, auto.img, 200, 0.2, "
        "0\"\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Whole files compared, header bytes included.
    EXPECT_EQ(read("auto.img"), read("out.img"));
    // The run's intermediate files went with the folder it made for them.
    EXPECT_TRUE(fs::is_empty(dir_ / "work"));
}

TEST_F(TorvaCommands, AssistedLeavesItsSettingsInTheTemporaryDirectory) {
    fs::create_directories(dir_ / "work");
    // The folder is given with a trailing slash, and the command names only its data, background,
    // output and missing value.
    const ProgramResult r = run_file("PROCESS TORVA ASSISTED, \"work/, st.dat, bg.img, assisted.img, -9999\"\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string ini = read("work/assist.ini");
    // Each setting must appear as a whole CRLF-ended line somewhere in the file; their order is
    // not checked.
    for (const char *line : {"Relation=P\r\n",
                             "Delimiter=COMMA\r\n",
                             "Missing=-9999\r\n",
                             "ImageType=200\r\n",
                             "DataFile=st.dat\r\n",
                             "OutputImage=assisted.img\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    // Distance and Slope are only required to start a line; their values are left open.
    EXPECT_NE(ini.find("\r\nDistance="), std::string::npos);
    EXPECT_NE(ini.find("\r\nSlope="), std::string::npos);
    // 512 header bytes plus one byte for each of the 8000 pixels of the background.
    EXPECT_EQ(read("assisted.img").size(), 512u + 8000u);
    // Its settings stay; the run's intermediate files do not.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "work"), fs::directory_iterator{}), 1);
}

// Texts are not cut at 79 characters: a long path reaches the library whole.
TEST_F(TorvaCommands, LongPathsPassWhole) {
    // 120 characters, longer than the 79 a cut would keep.
    const std::string folder(120, 'd');
    fs::create_directories(dir_ / folder);
    const std::string out = folder + "/ratio.dat";
    const ProgramResult r = run_file("P D R, \"st.dat, " + out + ", bg.img, P, 1, COMMA, -9999, Y\"\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(exists(out));
    // A path cut to 79 characters would have made or used this shorter folder.
    EXPECT_FALSE(exists(folder.substr(0, 79)));
}

// Every result code the console can reach, by its case: the run prints the
// code's text, exits with 1, runs nothing more and leaves no output.
TEST_F(TorvaCommands, EveryCodeStopsTheRunAndLeavesNoOutput) {
    // The inputs for the cases below: a text that is not an image, an empty file, a station file
    // with a bad second line, a ratio file with blanks between values, a ratio file of one line,
    // and a grid file whose contents do not pass as a grid.
    write("text.img", "not an image at all");
    write("empty.dat", "");
    write("badline.dat", "16,7,10\r\n16,abc,10\r\n");
    write("ratio_blanks.dat", "16 7 2 10 5\r\n17 8 2 10 5\r\n");
    write("ratio.dat", "16,7,2,10,5\r\n");
    write("notgrid.grd", "DSAA 2 2 0 1 0 1 0 1\r\n");
    // A real grid, made once, lets the image cases reach the checks after the grid is opened.
    const ProgramResult made = run_file("P D G, \"ratio.dat, grid.grd, bg.img, 50, 500, 10, -9999\"\r\n");
    ASSERT_EQ(made.exit_code, 0) << made.out;
    struct Case {
        const char *command;
        // The file that must not exist after the case; an empty string skips that check.
        const char *output;
        const char *text;
        // The words of a file the library could not make, after the text
        // and a colon; null for none.
        const char *words = nullptr;
    } cases[] = {
        {"P D R, \"none.dat, o.dat, bg.img, P, 1, COMMA, -9999, Y\"", "o.dat", "Input data file does not exist"},
        {"P D R, \"st.dat, nodir/o.dat, bg.img, P, 1, COMMA, -9999, Y\"",
         "nodir/o.dat",
         "Cannot create ratio file",
         "nodir/o.dat: the temporary file beside it cannot be made in the folder "},
        {"P D R, \"st.dat, o.dat, none.img, P, 1, COMMA, -9999, Y\"", "o.dat", "Background image does not exist"},
        {"P D R, \"st.dat, o.dat, bg.img, X, 1, COMMA, -9999, Y\"", "o.dat", "Illegal relation between data and image"},
        {"P D R, \"st.dat, o.dat, bg.img, P, 4, COMMA, -9999, Y\"", "o.dat", "Illegal number of pixels to extract"},
        {"P D R, \"st.dat, o.dat, bg.img, P, 1, COMMA, -9999, X\"", "o.dat", "Illegal \"Missing in Output\" qualifier"},
        {"P D R, \"st.dat, o.dat, text.img, P, 1, COMMA, -9999, Y\"", "o.dat", "Image does not have ORB format"},
        {"P D R, \"badline.dat, o.dat, bg.img, P, 1, COMMA, -9999, Y\"",
         "o.dat",
         "Line encountered without specified delimiter"},
        {"P D R, \"st.dat, o.dat, bg.img, P, 1, SEMICOLON, -9999, Y\"",
         "o.dat",
         "Line encountered without specified delimiter"},  // any word but COMMA is a blank
        {"P D R, \"st.dat, o.dat, bg.img, P, 1, SPACE, -9999, Y\"",
         "o.dat",
         "Line encountered without specified delimiter"},
        {"P D R, \"empty.dat, o.dat, bg.img, P, 1, COMMA, -9999, Y\"", "o.dat", "Input data file is empty"},
        {"P D G, \"none.dat, o.grd, bg.img, 50, 500, 10, -9999\"", "o.grd", "Ratio file does not exist"},
        {"P D G, \"ratio.dat, nodir/o.grd, bg.img, 50, 500, 10, -9999\"",
         "nodir/o.grd",
         "Cannot create grid file",
         "nodir/o.grd\": the temporary file beside it cannot be made in the folder "},
        {"P D G, \"ratio.dat, o.grd, bg.img, 0, 500, 10, -9999\"", "o.grd", "Illegal distance between gridlines"},
        {"P D G, \"ratio.dat, o.grd, bg.img, 50, -1, 10, -9999\"", "o.grd", "Illegal radius"},
        {"P D G, \"ratio_blanks.dat, o.grd, bg.img, 50, 500, 10, -9999\"",
         "o.grd",
         "Ratio file should have comma as delimiter"},
        {"P D G, \"ratio.dat, o.grd, bg.img, 0.01, 500, 10, -9999\"", "o.grd", "Grid file dimensions too large"},
        {"P D G, \"ratio.dat, o.grd, text.img, 50, 500, 10, -9999\"", "o.grd", "Image does not have ORB format"},
        {"P D I, \"none.grd, o.img, bg.img, P, 200, 0.2, 0\"", "o.img", "Input grid file does not exist"},
        {"P D I, \"grid.grd, nodir/o.img, bg.img, P, 200, 0.2, 0\"",
         "nodir/o.img",
         "Cannot create output image file",
         "nodir/o.img\": the temporary file beside it cannot be made in the folder "},
        {"P D I, \"grid.grd, o.img, bg.img, P, 216, 0.2, 0\"", "o.img", "Illegal image type for output image"},
        {"P D I, \"grid.grd, o.img, bg.img, P, 300, 0.2, 0\"", "o.img", "Illegal image type for output image"},
        {"P D I, \"grid.grd, o.img, bg.img, P, 200, 0, 0\"", "o.img", "Illegal Slope"},
        {"P D I, \"grid.grd, o.img, bg.img, P, 200, abc, 0\"", "o.img", "Illegal Slope"},
        {"P D I, \"grid.grd, o.img, bg.img, P, 200, 0.2, abc\"", "o.img", "Illegal Intercept"},
        {"P D I, \"notgrid.grd, o.img, bg.img, P, 200, 0.2, 0\"", "o.img", "Illegal grid file format"},
        {"P D I, \"grid.grd, bg.img, bg.img, P, 200, 0.2, 0\"",
         "",
         "Cannot create output image file",
         "Output file \"bg.img\" is also an input of the command."},
        {"P D A, \"., none.dat, bg.img, P, 1, COMMA, -9999, 50, 500, 10, o.img, 200, 0, 0\"",
         "o.img",
         "Input data file does not exist"},
        {"P D A, \"., st.dat, bg.img, P, 1, COMMA, -9999, 50, 500, 10, o.img, 200, 0, 0\"", "o.img", "Illegal Slope"},
        {"P D S, \"., empty.dat, bg.img, o.img, -9999\"", "o.img", "Input data file is empty"},
        // An output that is the run's own station file, by name or by link.
        {"P D A, \"., st.dat, bg.img, P, 1, COMMA, -9999, 50, 500, 10, st.dat, 200, 0.2, 0\"",
         "",
         "Cannot create output image file"},
        {"P D A, \"., st.dat, bg.img, P, 1, COMMA, -9999, 50, 500, 10, link.dat, 200, 0.2, 0\"",
         "",
         "Cannot create output image file"},
        {"P D S, \"., st.dat, bg.img, st.dat, -9999\"", "", "Cannot create output image file"},
    };
    // A relative link target resolves inside the test's folder, so link.dat names st.dat under
    // another name.
    fs::create_symlink("st.dat", dir_ / "link.dat");
    // Kept to show that no case changed the background, not even the one naming bg.img as its
    // output.
    const std::string background = read("bg.img");
    for (const Case &c : cases) {
        // The P I N line after each command shows the run stopped: after.img would exist if it had
        // gone on.
        const ProgramResult r = run_file(std::string(c.command) + "\r\nP I N, \"after.img, 2, 2, 0\"\r\n");
        EXPECT_EQ(r.exit_code, 1) << c.command << "\n" << r.out;
        // With words, the text is followed by a colon on the same line, as in "TORVA error: Cannot
        // create grid file: ..."; without them the text ends the line.
        const std::string line = std::string("\nTORVA error: ") + c.text + (c.words ? ": " : "\n");
        const std::size_t at = r.out.find(line);
        EXPECT_NE(at, std::string::npos) << c.command << "\n" << r.out;
        if (c.words && at != std::string::npos) {
            // Searches only the rest of the error line after the prefix; at + 1 skips the newline
            // the prefix begins with.
            EXPECT_NE(r.out.substr(at + line.size(), r.out.find('\n', at + 1) - at - line.size()).find(c.words),
                      std::string::npos)
                << c.command << "\n"
                << r.out;
        }
        EXPECT_EQ(r.out.find(".....done."), std::string::npos) << c.command;
        EXPECT_FALSE(exists("after.img")) << c.command;
        if (*c.output) {
            EXPECT_FALSE(exists(c.output)) << c.command;
        }
        // The intermediate ratio file of the automatic and assisted commands must not be left
        // behind in the test's folder.
        EXPECT_FALSE(exists("torva_ratio.dat")) << c.command;
        // Cleared so that a case that did go on cannot make the next case fail.
        fs::remove(dir_ / "after.img");
    }
    EXPECT_EQ(read("bg.img"), background);
    // A byte comparison with the text written in SetUp: no case, including those naming st.dat or
    // its link as the output, changed the station file.
    EXPECT_EQ(read("st.dat"), kStations);
}

TEST_F(TorvaCommands, AFailedStepLeavesAnEarlierOutputAsItWas) {
    write("out.img", "an earlier output");
    // SetUp makes no grid.grd, so this step fails before writing anything.
    const ProgramResult r = run_file("P D I, \"grid.grd, out.img, bg.img, P, 200, 0.2, 0\"\r\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read("out.img"), "an earlier output");
}

}  // namespace

// A grid whose file another process holds waits for it as every command of
// the console does, longer than the few seconds a library once allowed
// itself, says so as every wait of the console does, and then lands.
TEST_F(TorvaCommands, AGridWaitsForItsHolderAndThenLands) {
    // Makes grid.grd at a distance of 50 between gridlines, kept as the reference size.
    ASSERT_EQ(run_file(kThreeSteps).exit_code, 0);
    const std::string before = read("grid.grd");
    {
        FlockHolder holder(path("grid.grd"), 6);
        // Without the hold in place, the command would not wait and the test would show nothing.
        ASSERT_TRUE(holder.held());
        const ProgramResult r = run_file("P D G, \"ratio.dat, grid.grd, bg.img, 25, 500, 10, -9999\"\r\n");
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(r.out.find("TORVA error"), std::string::npos) << r.out;
        // The holder runs as the test's own user, so the message names that user and the holder's
        // process id.
        const std::string held_by = engine::user_name(::geteuid()) + ", process " + std::to_string(holder.pid());
        EXPECT_NE(r.out.find("Waiting for grid.grd, in use by another command (" + held_by +
                             ")\nGoing on: grid.grd is free\n"),
                  std::string::npos)
            << r.out;
        // The command finished after the holder let go, rather than stopping with an error.
        EXPECT_NE(r.out.find(".....done."), std::string::npos) << r.out;
    }
    // Twice as many nodes each way: the new grid is in place.
    EXPECT_GT(read("grid.grd").size(), before.size());
}

}  // namespace VELDRA_TEST_FILE
