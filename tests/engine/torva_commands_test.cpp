// The TORVA commands in the engine: parameters read up to 255 characters,
// the delimiter word, and result codes as the pending error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "raster_fixture.h"
#include "toplevel/torva_report.h"

namespace VELDRA_TEST_FILE {

namespace {

class TorvaCommandTest : public RasterCommandTest {
protected:
    void SetUp() override {
        RasterCommandTest::SetUp();
        // A geographic background of 10 x 8 pixels, value 2 everywhere.
        ASSERT_TRUE(run("PROCESS IMAGES NEW", path("bg.img") + ", 10, 8, 100"));
        ASSERT_TRUE(run("PROCESS HEADER EDIT",
                        path("bg.img") + ", bg, 200, 3, 8, 10, 10, 20, 5, 4, 0.1, 0.1, 0, 0, 0, 254, "
                                         "255, 0.02, 0, 2"));
        write_bytes(path("st.dat"), "lon,lat,rain\n20,10,8\n");
    }
    std::string ratio_parameters(const std::string &out, const std::string &delimiter) {
        return path("st.dat") + ", " + out + ", " + path("bg.img") + ", P, 1, " + delimiter + ", -9999, Y";
    }
};

TEST_F(TorvaCommandTest, TheDelimiterWordCommaInAnyCaseIsAComma) {
    for (const char *word : {"COMMA", "comma", "Comma"}) {
        EXPECT_TRUE(run("PROCESS TORVA RATIO FILE", ratio_parameters(path("r.dat"), word))) << word << error();
        EXPECT_EQ(read_bytes(path("r.dat")), "20,10,4,8,2\r\n");
    }
    // Any other word is a blank, and the file's lines hold none.
    for (const char *word : {"SPACE", "SEMICOLON", "TAB"}) {
        EXPECT_FALSE(run("PROCESS TORVA RATIO FILE", ratio_parameters(path("b.dat"), word))) << word;
        EXPECT_EQ(error(), "Line encountered without specified delimiter");
        EXPECT_FALSE(std::filesystem::exists(path("b.dat")));
    }
}

TEST_F(TorvaCommandTest, ACodeBecomesThePendingError) {
    EXPECT_FALSE(
        run("P D G", path("none.dat") + ", " + path("g.grd") + ", " + path("bg.img") + ", 50, 500, 10, -9999"));
    EXPECT_EQ(error(), "Ratio file does not exist");
    EXPECT_EQ(routine(), "torva.report_torva_error");
}

// An input that is there but is no regular file (a pipe, a folder) is named
// as such, not as missing.
TEST_F(TorvaCommandTest, AnInputThatIsNoRegularFileIsNamedAsSuch) {
    ASSERT_EQ(::mkfifo(path("pipe.dat").c_str(), 0600), 0);
    std::filesystem::create_directories(path("folder.img"));
    const struct {
        const char *command;
        std::string parameters;
        std::string error;
    } cases[] = {
        {"P D R",
         path("pipe.dat") + ", " + path("r.dat") + ", " + path("bg.img") + ", P, 1, COMMA, -9999, Y",
         "Input data file " + path("pipe.dat") + ": it is not a regular file"},
        {"P D R",
         path("st.dat") + ", " + path("r.dat") + ", " + path("folder.img") + ", P, 1, COMMA, -9999, Y",
         "Background image " + path("folder.img") + ": it is not a regular file"},
        {"P D G",
         path("pipe.dat") + ", " + path("g.grd") + ", " + path("bg.img") + ", 50, 500, 10, -9999",
         "Ratio file " + path("pipe.dat") + ": it is not a regular file"},
        {"P D I",
         path("folder.img") + ", " + path("x.img") + ", " + path("bg.img") + ", P, 200, 0.2, 0",
         "Input grid file " + path("folder.img") + ": it is not a regular file"},
        {"P D G",
         path("none.dat") + ", " + path("g.grd") + ", " + path("bg.img") + ", 50, 500, 10, -9999",
         "Ratio file does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(run(c.command, c.parameters));
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(routine(), "torva.report_torva_error");
    }
    EXPECT_FALSE(std::filesystem::exists(path("r.dat")));
    EXPECT_FALSE(std::filesystem::exists(path("g.grd")));
    EXPECT_FALSE(std::filesystem::exists(path("x.img")));
}

TEST_F(TorvaCommandTest, TextsUpTo255CharactersPassWholeAndLongerOnesAreRefused) {
    std::string folder = path(std::string(150, 'f'));
    std::filesystem::create_directories(folder);
    ASSERT_GT((folder + "/r.dat").size(), 200u);
    ASSERT_LE((folder + "/r.dat").size(), 255u);
    EXPECT_TRUE(run("P D R", ratio_parameters(folder + "/r.dat", "COMMA"))) << error();
    EXPECT_TRUE(std::filesystem::exists(folder + "/r.dat"));
    EXPECT_FALSE(run("P D R", ratio_parameters(folder + "/" + std::string(100, 'r'), "COMMA")));
    EXPECT_EQ(routine(), "toplevel.getpchar");
}

// Texts are read into zero-terminated buffers: an empty one is refused by
// that reader, in every command.
TEST_F(TorvaCommandTest, AnEmptyTextIsRefusedByTheBufferReader) {
    const struct {
        const char *command;
        std::string parameters;
    } cases[] = {
        {"P D A",
         ", " + path("st.dat") + ", " + path("bg.img") + ", P, 1, COMMA, -9999, 5, 100, 4, " + path("x.img") +
             ", 200, 1, 0"},
        {"P D S", path("") + ", " + path("st.dat") + ", " + path("bg.img") + ", , -9999"},
        {"P D R", path("st.dat") + ", " + path("r.dat") + ", " + path("bg.img") + ", , 1, COMMA, -9999, Y"},
        {"P D G", path("r.dat") + ", " + path("g.grd") + ", " + path("bg.img") + ", 50, 500, 10, "},
        {"P D I", path("g.grd") + ", " + path("x.img") + ", " + path("bg.img") + ", P, 200, 0.2, "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(run(c.command, c.parameters));
        EXPECT_EQ(error(), "Unable to parse required string from parameters");
        EXPECT_EQ(routine(), "toplevel.getpchar");
        EXPECT_FALSE(std::filesystem::exists(path("x.img")));
    }
}

TEST_F(TorvaCommandTest, AParameterThatDoesNotReadStopsBeforeTheLibrary) {
    EXPECT_FALSE(run("P D I", path("g.grd") + ", " + path("o.img") + ", " + path("bg.img") + ", P, two, 1, 0"));
    EXPECT_EQ(routine(), "toplevel.getinteger");
    // The image type of the automatic run is a byte: 300 is refused, not cut.
    EXPECT_FALSE(run("P D A",
                     path("") + ", " + path("st.dat") + ", " + path("bg.img") + ", P, 1, COMMA, -9999, 50, 500, 10, " +
                         path("o.img") + ", 300, 1, 0"));
    EXPECT_EQ(routine(), "toplevel.getbyte");
    EXPECT_FALSE(std::filesystem::exists(path("torva_ratio.dat")));
}

TEST(TorvaReport, EveryCodeHasItsTextAndZeroReportsNothing) {
    EXPECT_STREQ(engine::torva_error_text(1), "Process has been aborted");
    EXPECT_STREQ(engine::torva_error_text(8), "Illegal \"Missing in Output\" qualifier");
    EXPECT_STREQ(engine::torva_error_text(24), "Grid file dimensions too large");
    EXPECT_STREQ(engine::torva_error_text(26), "Output file is in use by another command");
    for (int32_t code : {0, 25, -1, 1000}) EXPECT_STREQ(engine::torva_error_text(code), "Unknown error") << code;
    engine::clear_dll_error();
    engine::report_torva_error(0);
    EXPECT_EQ(engine::dll_status(), 1);
    engine::report_torva_error(25);
    EXPECT_EQ(engine::dll_status(), 0);
    EXPECT_EQ(engine::dll_error_message(), "Unknown error");
    engine::clear_dll_error();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
