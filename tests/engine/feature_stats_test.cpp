#include "vector/feature_stats.h"
#include "image/orb_header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "child_as_user.h"
#include "common/engine_error.h"
#include "common/files.h"
#include "common/runaway.h"
#include "grid_image.h"
#include "raster_fixture.h"
#include "workbook/workbook.h"
#include "workbook/workbook_extension.h"
#include "workbook_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::ClassCounters;
using engine::OrbHeader;
using engine::ValidClasses;

using engine::kMissingValue;

OrbHeader calibrated(double m = 1, double b = 0, uint8_t lower = 0, uint8_t upper = 255) {
    OrbHeader h;
    h.M = m;
    h.B = b;
    h.LOWER = lower;
    h.UPPER = upper;
    return h;
}

ClassCounters counters_of(const std::vector<int> &classes) {
    ClassCounters c{};
    for (int k : classes) ++c[static_cast<std::size_t>(k)];
    return c;
}

double statistic(char letter, const std::vector<int> &classes, ValidClasses valid = {0, 255, 50},
                 const OrbHeader &h = calibrated()) {
    return engine::feature_statistic(letter, counters_of(classes), classes.size(), valid, h);
}

TEST(FeatureStatistic, EachStatisticFromTheClassCounters) {
    struct Case {
        const char *what;
        char letter;
        std::vector<int> classes;
        double expected;
        ValidClasses valid = {0, 255, 50};
        OrbHeader header = calibrated();
    };
    const Case cases[] = {
        {"max", 'X', {3, 9, 4}, 9},
        {"min", 'M', {3, 9, 4}, 3},
        {"average 10.5 rounds to the even 10", 'A', {10, 11}, 10},
        {"average 11.5 rounds to 12", 'A', {11, 12}, 12},
        {"median of four", 'I', {10, 20, 30, 40}, 20},
        {"median of three", 'I', {10, 20, 30}, 20},
        {"median of one", 'I', {7}, 7},
        {"standard deviation", 'D', {2, 4}, std::sqrt(2.0)},
        {"standard deviation of one pixel", 'D', {7}, kMissingValue},
        {"standard deviation of equal values", 'D', {7, 7, 7}, 0},
        {"range with M 0.5", 'T', {5, 6, 7, 8, 9}, 2, {0, 255, 50}, calibrated(0.5)},
        {"count", 'N', {5, 50, 60, 250}, 2, {10, 200, 50}},
        {"a class outside the thresholds is counted but not valid", 'X', {5, 50, 60, 5}, 60, {10, 200, 50}},
        {"3 valid of 7 is below the share", 'X', {20, 20, 20, 5, 5, 5, 5}, kMissingValue, {10, 200, 50}},
        {"4 valid of 8 is the share", 'X', {20, 20, 20, 20, 5, 5, 5, 5}, 20, {10, 200, 50}},
        {"with a share of 0 one valid pixel suffices", 'M', {20, 5, 5, 5, 5, 5, 5}, 20, {10, 200, 0}},
        {"no valid pixel", 'A', {5, 5}, kMissingValue, {10, 200, 0}},
        {"no valid pixel counts 0", 'N', {5, 5}, 0, {10, 200, 0}},
        {"upper below lower leaves no class valid", 'X', {5, 7}, kMissingValue, {10, 5, 0}},
        {"calibrated value", 'X', {3, 9}, 9 * 0.25 - 1, {0, 255, 50}, calibrated(0.25, -1)},
        {"a class outside LOWER to UPPER has no value",
         'X',
         {3, 9},
         kMissingValue,
         {0, 255, 50},
         calibrated(1, 0, 0, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(statistic(c.letter, c.classes, c.valid, c.header), c.expected);
    }
}

// An empty mask: every statistic is missing, the count is 0.
TEST(FeatureStatistic, AnEmptyMask) {
    for (char letter : std::string("XMAIDT")) EXPECT_EQ(statistic(letter, {}), kMissingValue) << letter;
    EXPECT_EQ(statistic('N', {}), 0);
}

TEST(FeatureStatistic, ValidClassesOfACommand) {
    struct Case {
        uint8_t lower, upper, percent, header_lower, header_upper;
        int valid_lower, valid_upper, share;
    };
    const Case cases[] = {
        {0, 0, 50, 2, 250, 2, 250, 50},
        {10, 200, 50, 2, 250, 10, 200, 50},
        {10, 5, 0, 2, 250, 10, 5, 0},
        {0, 0, 150, 0, 0, 0, 255, 50},
        {0, 7, 100, 2, 250, 0, 7, 100},
    };
    for (const Case &c : cases) {
        const ValidClasses v =
            engine::stats_valid_classes(c.lower, c.upper, c.percent, calibrated(1, 0, c.header_lower, c.header_upper));
        EXPECT_EQ(v.lower, c.valid_lower);
        EXPECT_EQ(v.upper, c.valid_upper);
        EXPECT_EQ(v.share, c.share);
    }
}

// The first sheet of a workbook as read back.
engine::Worksheet first_sheet(const std::string &path) {
    engine::WorkbookExtension book;
    std::string why;
    EXPECT_TRUE(book.open(path, why)) << why;
    return book.is_open() ? book.sheet() : engine::Worksheet{};
}

// The commands over a small map: a square A (rows and columns 1 to 3) and
// a point B on row 5, column 8, on images of 10 x 12 pixels whose pixel
// at row r, column c is 10 * image + r + c.
class StatsCommand : public RasterCommandTest {
protected:
    void SetUp() override {
        RasterCommandTest::SetUp();
        write_bytes(path("m.bna"),
                    "\"A\",\"x\",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"
                    "\"B\",\"y\",1,8,-5\r\n");
        for (int i = 1; i <= 3; ++i) image(std::string("i").append(std::to_string(i)).append(".img"), i);
        write_bytes(path("list.txt"), "i1.img\r\ni2.img\r\n");
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(dir_.parent_path());
        RasterCommandTest::TearDown();
    }
    OrbHeader header(uint8_t decimals = 0) {
        OrbHeader h = placed_header(10, 12, 0, 0, 200);
        h.LOWER = 0;
        h.UPPER = 255;
        h.M = 1;
        h.DECIMALS = decimals;
        return h;
    }
    // Every file under the test's folder, its own folders' too, with its
    // bytes: a file changed, added or left behind shows here.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) all[e.path().string()] = read_bytes(e.path().string());
        return all;
    }
    void image(const std::string &name, int n, OrbHeader h = {}, int bits = 8) {
        if (h.HEIGHT == 0) h = header();
        std::vector<uint8_t> pixels;
        for (int r = 0; r < h.HEIGHT; ++r)
            for (int c = 0; c < h.WIDTH; ++c)
                for (int b = 0; b < bits / 8; ++b) pixels.push_back(static_cast<uint8_t>(10 * n + r + c));
        if (bits == 16) h.IMAGE_TYPE = 216;  // a type of 16-bit pixels
        h.BITS_PER_PIXEL = static_cast<uint8_t>(bits);
        write_grid_image(path(name), h, pixels);
    }
};

// AVG of A: rows and columns 1 to 3 give 10n + 4 on average; of B: 10n + 13.
TEST_F(StatsCommand, ANewTextTable) {
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, t.txt, 3")) << error();
    EXPECT_EQ(read_bytes(path("t.txt")),
              "\"stats\", \"code\", \"1\", \"2\"\r\n"
              "\"A\", \"x\",    14,    24\r\n"
              "\"B\", \"y\",    23,    33\r\n");
    // The next command adds its columns.
    write_bytes(path("list3.txt"), "Third,i3.img\r\n");
    ASSERT_TRUE(run("PROCESS STATS MAX", "list3.txt, m.bna, t.txt, 3")) << error();
    EXPECT_EQ(read_bytes(path("t.txt")),
              "\"stats\", \"code\", \"1\", \"2\", \"Third\"\r\n"
              "\"A\", \"x\",    14,    24,    36\r\n"
              "\"B\", \"y\",    23,    33,    45\r\n");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"i1.img", "i2.img", "i3.img", "list.txt", "list3.txt", "m.bna", "t.txt"}));
}

// A feature whose first name is empty is written as "" and read back as
// that feature: the table it wrote is extended by the next command.
TEST_F(StatsCommand, AFeatureWithoutAFirstNameIsExtendedToo) {
    write_bytes(path("m.bna"),
                "\"\",\"x\",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"
                "\"B\",\"y\",1,8,-5\r\n");
    write_bytes(path("one.txt"), "i1.img\r\n");
    ASSERT_TRUE(run("P T X", "one.txt, m.bna, t.txt, 1")) << error();
    ASSERT_TRUE(run("P T X", "one.txt, m.bna, t.txt, 1")) << error();
    EXPECT_EQ(read_bytes(path("t.txt")),
              "\"stats\", \"code\", \"1\", \"1\"\r\n"
              "\"\", \"x\",    16,    16\r\n"
              "\"B\", \"y\",    23,    23\r\n");
}

// In a workbook a feature without a first name has no cell in column 1; its
// row still belongs to the table, so extending the workbook keeps that
// row's values and those of every row below it.
TEST_F(StatsCommand, AWorkbookRowWithoutAFirstNameIsExtendedToo) {
    write_bytes(path("m.bna"),
                "\"A\",\"x\",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"
                "\"\",\"y\",1,8,-5\r\n"
                "\"C\",\"z\",1,2,-7\r\n");
    write_bytes(path("one.txt"), "i1.img\r\n");
    write_bytes(path("two.txt"), "i2.img\r\n");
    ASSERT_TRUE(run("P T X", "one.txt, m.bna, w.xlsx, 1")) << error();
    ASSERT_TRUE(run("P T X", "two.txt, m.bna, w.xlsx, 1")) << error();
    const engine::Worksheet sheet = first_sheet(path("w.xlsx"));
    // MAX of image n: A 10n + 6, the point at row 5, column 8 10n + 13, C
    // (row 7, column 2) 10n + 9.
    const std::vector<std::vector<std::string>> expected = {
        {"stats", "code", "1", "1"}, {"A", "x", "16", "26"}, {"", "y", "23", "33"}, {"C", "z", "19", "29"}};
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(sheet.cell(r, c).as_text(), expected[r][c]) << "row " << r + 1 << ", column " << c + 1;
    EXPECT_TRUE(sheet.cell(2, 0).empty());
    EXPECT_EQ(sheet.rows.size(), expected.size());
}

// COUNT is written without decimals, the others with the first image's.
TEST_F(StatsCommand, DecimalsOfTheFirstImage) {
    image("i1.img", 1, header(2));
    ASSERT_TRUE(run("P T C", "list.txt, m.bna, c.txt, 1")) << error();
    EXPECT_EQ(read_bytes(path("c.txt")),
              "\"stats\", \"code\", \"1\", \"2\"\r\n"
              "\"A\", \"x\",     9,     9\r\n"
              "\"B\", \"y\",     1,     1\r\n");
    ASSERT_TRUE(run("P T S", "list.txt, m.bna, s.txt, 1")) << error();
    EXPECT_EQ(read_bytes(path("s.txt")),
              "\"stats\", \"code\", \"1\", \"2\"\r\n"
              "\"A\", \"x\",  1.22,  1.22\r\n"
              "\"B\", \"y\", -9999, -9999\r\n");
}

// A single line with a comma is the first and only image, with its label;
// a list with a header line has its labels from the lines below it.
TEST_F(StatsCommand, LabelsFromTheList) {
    write_bytes(path("one.txt"), "A,i1.img\r\n");
    ASSERT_TRUE(run("P T X", "one.txt, m.bna, t.txt, 1")) << error();
    EXPECT_EQ(read_bytes(path("t.txt")).substr(0, 25), "\"stats\", \"code\", \"A\"\r\n\"A\"");
    write_bytes(path("head.txt"), "label,file\r\nJan,i1.img\r\nFeb,i2.img\r\n");
    ASSERT_TRUE(run("P T X", "head.txt, m.bna, h.txt, 1")) << error();
    EXPECT_EQ(read_bytes(path("h.txt")).substr(0, 31), "\"stats\", \"code\", \"Jan\", \"Feb\"\r\n");
}

// Every failure leaves an existing table as it was and creates none.
TEST_F(StatsCommand, FailuresWriteNoTable) {
    OrbHeader shifted = header();
    shifted.DX += 1e-9;
    image("shifted.img", 4, shifted);
    image("wide.img", 5, placed_header(10, 13, 0, 0, 200));
    image("deep.img", 6, header(), 16);
    write_bytes(path("shifted.txt"), "i1.img\r\nshifted.img\r\n");
    write_bytes(path("wide.txt"), "i1.img\r\nwide.img\r\n");
    write_bytes(path("deep.txt"), "deep.img\r\n");
    write_bytes(path("mixed.txt"), "i1.img\r\ndeep.img\r\n");
    write_bytes(path("short.txt"), "i1.img\r\nshort.img\r\n");
    write_bytes(path("short.img"), read_bytes(path("i2.img")).substr(0, 512 + 5 * 12));
    write_bytes(path("old.txt"), "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"B\", \"y\", 2\r\n");
    write_bytes(path("other.txt"), "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"C\", \"y\", 2\r\n");
    write_bytes(path("total.txt"),
                "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"B\", \"y\", 2\r\n\"Total\", \"\", 3\r\n");
    write_bytes(path("wide.tab"), "\"A\", \"x\"" + std::string(255, ',') + "\r\n");
    struct Case {
        const char *parameters;
        const char *message;
        const char *routine;
    };
    const Case cases[] = {
        {"shifted.txt, m.bna, old.txt, 1", "Image headers do not match", "stats.get_stats.image_loop"},
        {"wide.txt, m.bna, old.txt, 1", "Image headers do not match", "stats.get_stats.image_loop"},
        {"deep.txt, m.bna, old.txt, 1", "Image deep.img is not an 8-bit image.", "stats.get_stats"},
        {"mixed.txt, m.bna, old.txt, 1", "Image deep.img is not an 8-bit image.", "stats.get_stats.image_loop"},
        {"short.txt, m.bna, old.txt, 1", "Unable to fill bins", "stats.get_stats.image_loop"},
        {"list.txt, m.bna, other.txt, 1",
         "Feature name [C] in stats file row 3 does not match feature name [B] in map file.",
         "stats.init_stats"},
        {"list.txt, m.bna, total.txt, 1",
         "Error reading in existing stats file: line 4 holds \"Total\", which is no feature of the map (the map's 2 "
         "features take the data lines above it); remove the line, which the table would not keep, or use the map "
         "the table was made with",
         "stats.init_stats"},
        {"list.txt, m.bna, wide.tab, 1",
         "Line 1 of wide.tab holds more than 256 fields: a statistics table holds at most 254 value columns besides "
         "its two name columns",
         "stats.init_stats"},
        {"list.txt, m.bna, old.txt, 256", "", "toplevel.getbyte"},
        {"list.txt, nothere.bna, old.txt, 1", "", "Common.OpenText"},
        {"list.txt, m.bna, m.bna, 1", "Output file \"m.bna\" is also an input of the command.", "Common.OpenText"},
        {"list.txt, m.bna, i2.img, 1", "Output file \"i2.img\" is also an input of the command.", "Common.OpenText"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameters);
        const auto before = files();
        EXPECT_FALSE(run("P T A", c.parameters));
        if (*c.message) {
            EXPECT_EQ(error(), c.message);
        }
        EXPECT_EQ(routine(), c.routine);
        EXPECT_TRUE(files() == before) << "a file changed";
    }
}

// A table holds 254 value columns; a list that would pass that is refused
// before anything is computed, and so is a list of more than 255 lines.
TEST_F(StatsCommand, TheLimitsOfTheTableAndTheList) {
    std::string header = "\"stats\", \"code\"", a = "\"A\", \"x\"", b = "\"B\", \"y\"";
    for (int i = 1; i <= 253; ++i) {
        header += ", \"" + std::to_string(i) + "\"";
        a += ", 1";
        b += ", 2";
    }
    const std::string full = header + "\r\n" + a + "\r\n" + b + "\r\n";
    write_bytes(path("full.txt"), full);
    EXPECT_FALSE(run("P T A", "list.txt, m.bna, full.txt, 1"));
    EXPECT_EQ(error(), "A statistics table holds at most 254 value columns: 253 are there and the list names 2 images");
    EXPECT_EQ(read_bytes(path("full.txt")), full);
    write_bytes(path("one.txt"), "i1.img\r\n");
    EXPECT_TRUE(run("P T A", "one.txt, m.bna, full.txt, 1")) << error();

    std::string long_list;
    for (int i = 0; i < 256; ++i) long_list += "i1.img\r\n";
    write_bytes(path("long.txt"), long_list);
    EXPECT_THROW(run("P T A", "long.txt, m.bna, new.txt, 1"), engine::RangeError);
    EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
}

// A table named .xls is the workbook .xlsx beside it; a name .xlsx is a
// workbook too; a workbook name that is a folder is an error.
TEST_F(StatsCommand, WorkbookTables) {
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, out.xls, 3")) << error();
    EXPECT_FALSE(std::filesystem::exists(path("out.xls")));
    const engine::Worksheet sheet = first_sheet(path("out.xlsx"));
    EXPECT_EQ(sheet.cell(0, 3).as_text(), "2");
    EXPECT_EQ(sheet.cell(2, 0).as_text(), "B");
    EXPECT_EQ(sheet.cell(2, 3).number, 33);

    ASSERT_TRUE(run("P T X", "list.txt, m.bna, OUT.XLSX, 3")) << error();
    ASSERT_TRUE(run("P T X", "list.txt, m.bna, out.xlsx, 3")) << error();
    const engine::Worksheet extended = first_sheet(path("out.xlsx"));
    EXPECT_EQ(extended.cell(0, 5).as_text(), "2");  // four value columns
    EXPECT_EQ(extended.cell(1, 5).number, 26);

    std::filesystem::create_directory(path("dir.xlsx"));
    EXPECT_FALSE(run("P T X", "list.txt, m.bna, dir.xls, 3"));
    EXPECT_EQ(error(), "Unable to open file \"dir.xlsx\": Is a directory.");

    write_bytes(path("bad.xlsx"), "not a workbook");
    EXPECT_FALSE(run("P T X", "list.txt, m.bna, bad.xlsx, 3"));
    EXPECT_EQ(error(), "Unable to read workbook bad.xlsx: it is not a workbook (no zip archive)");
    EXPECT_EQ(read_bytes(path("bad.xlsx")), "not a workbook");
}

// The table of m.bna and one value column as another writer keeps it, its
// texts inline; `value_style` is the style of C2.
std::string table_rows(const std::string &value_style = "0") {
    const auto text = [](const char *ref, const char *t) {
        return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    return "<row r=\"1\">" + text("A1", "stats") + text("B1", "code") + text("C1", "1") + "</row><row r=\"2\">" +
           text("A2", "A") + text("B2", "x") + "<c r=\"C2\" s=\"" + value_style +
           "\"><v>86</v></c></row><row r=\"3\">" + text("A3", "B") + text("B3", "y") +
           "<c r=\"C3\" s=\"2\"><v>108</v></c></row>";
}

// A number format of three decimals (style 1) and one of none (style 2).
const char *const kDecimalStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="0.000"/></numFmts><cellXfs count="3">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="1" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)";

// A feature's name that reads as a number exactly is written as a number,
// as a spreadsheet program stores a name given to a cell as a text: in a
// new table, and in a table whose column keeps its numeric names as
// numbers (as LibreOffice saves codes typed in); where the column keeps
// one as a text, new ones are texts too. A name that would not come back
// as itself as a number ("007", "1e3") stays a text, and every name reads
// back as it was written.
TEST_F(StatsCommand, NamesThatReadAsNumbersKeepTheColumnsKind) {
    write_bytes(path("codes.bna"),
                "\"A\",\"101\",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"
                "\"7\",\"104\",1,8,-5\r\n\"C\",\"007\",1,2,-2\r\n\"1e3\",\"x\",1,3,-3\r\n");
    write_bytes(path("one.txt"), "i1.img\r\n");
    const auto inline_text = [](const std::string &ref, const std::string &t) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    const auto existing = [&](const std::string &code) {
        return "<row r=\"1\">" + inline_text("A1", "stats") + inline_text("B1", "code") + inline_text("C1", "1") +
               "</row><row r=\"2\">" + inline_text("A2", "A") + code + "<c r=\"C2\"><v>86</v></c></row>";
    };
    using Kind = engine::WorkbookCell::Kind;
    const struct {
        const char *what;
        std::string sheet;  // "": a new workbook
        Kind a, first_code, second_code;
    } cases[] = {
        {"a new table", "", Kind::Number, Kind::Number, Kind::Number},
        {"codes kept as numbers", existing("<c r=\"B2\"><v>101</v></c>"), Kind::Number, Kind::Number, Kind::Number},
        {"codes kept as texts", existing(inline_text("B2", "101")), Kind::Number, Kind::Text, Kind::Text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("codes.xlsx"));
        if (!c.sheet.empty())
            write_zip(path("codes.xlsx"), one_sheet_workbook(sheet_xml("", c.sheet), strings_xml({}), "<styleSheet/>"));
        ASSERT_TRUE(run("P T X", "one.txt, codes.bna, codes.xlsx, 1")) << error();
        const engine::Worksheet sheet = first_sheet(path("codes.xlsx"));
        EXPECT_EQ(sheet.cell(1, 1).kind, c.first_code);
        EXPECT_EQ(sheet.cell(2, 0).kind, c.a);
        EXPECT_EQ(sheet.cell(2, 1).kind, c.second_code);
        EXPECT_EQ(sheet.cell(3, 1).kind, Kind::Text);  // 007
        EXPECT_EQ(sheet.cell(4, 0).kind, Kind::Text);  // 1e3
        EXPECT_EQ(sheet.cell(0, 2).kind, Kind::Text);  // a label
        const std::vector<std::string> names = {"101", "7", "104", "007", "1e3"};
        const std::vector<std::string> read = {sheet.cell(1, 1).as_text(),
                                               sheet.cell(2, 0).as_text(),
                                               sheet.cell(2, 1).as_text(),
                                               sheet.cell(3, 1).as_text(),
                                               sheet.cell(4, 0).as_text()};
        EXPECT_EQ(read, names);
        // The table reads back: it is extended again.
        EXPECT_TRUE(run("P T X", "one.txt, codes.bna, codes.xlsx, 1")) << error();
    }
}

// A refusal of the table names the sheet it was read from (the first
// worksheet, as the table is always read), and says when that sheet is
// hidden or when another sheet holds a table of the map's names (a helper
// sheet in front of the table); the workbook stays as it was.
TEST_F(StatsCommand, ARefusalNamesTheSheetItRead) {
    const auto text = [](const std::string &ref, const std::string &t) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    const std::string helper =
        "<row r=\"1\">" + text("A1", "stats") + "</row><row r=\"2\">" + text("A2", "north") + "</row>";
    const std::string other =
        "<row r=\"1\">" + text("A1", "stats") + "</row><row r=\"2\">" + text("A2", "C") + "</row>";
    const std::string mismatch =
        ": Feature name [north] in stats file row 2 does not match feature name [A] in map file.";
    const std::string elsewhere = "the first worksheet; the table of the map's names is in sheet \"Stats\"";
    const struct {
        const char *what;
        bool hidden;
        std::string second;  // the second sheet's rows
        std::string message;
    } cases[] = {
        {"a hidden helper in front of the table", true, table_rows(), "Sheet \"Data\" (hidden; " + elsewhere + ")"},
        {"a sheet dragged in front of the table", false, table_rows(), "Sheet \"Data\" (" + elsewhere + ")"},
        {"a hidden sheet", true, other, "Sheet \"Data\" (hidden)"},
        {"a sheet", false, other, "Sheet \"Data\""},
    };
    write_bytes(path("one.txt"), "i1.img\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookParts parts = one_sheet_workbook(sheet_xml("", helper), strings_xml({}), kDecimalStyles);
        if (c.hidden) {
            std::string &book = parts[1].second;
            book.replace(book.find("sheetId=\"1\""), 0, "state=\"hidden\" ");
        }
        add_sheet(parts, "Stats", "sheet2.xml", sheet_xml("", c.second));
        write_zip(path("helper.xlsx"), parts);
        const auto before = files();
        EXPECT_FALSE(run("P T X", "one.txt, m.bna, helper.xlsx, 1"));
        EXPECT_EQ(error(), c.message + mismatch);
        EXPECT_EQ(routine(), "stats.init_statsXLS");
        EXPECT_TRUE(files() == before) << "a file changed, came or went";
    }
}

// What the engine shows its host in message boxes while it lives, through
// a sink as the main program registers one.
class ShownMessages {
public:
    ShownMessages() {
        sink_.context = &shown_;
        sink_.message = [](void *context, const char *title, const char *text) {
            static_cast<std::vector<std::string> *>(context)->push_back(std::string(title) + "|" + text);
        };
        engine::run_away_setup(&sink_);
    }
    ~ShownMessages() { engine::run_away_setup(nullptr); }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
    // Each message as "title|text"; forgets them.
    std::vector<std::string> take() { return std::exchange(shown_, {}); }

private:
    Mvp5ProgressSink sink_{};
    std::vector<std::string> shown_;
};

// A new table written into the first worksheet while another worksheet
// holds a table of the map's names (a sheet dragged or hidden in front of
// it): once the workbook is written the host is told where the table went
// and where the map's names are, in two messages of an empty title. Nothing
// is said where the first worksheet holds the table, where no other sheet
// holds the map's names, nor when the write fails.
TEST_F(StatsCommand, ANewTableInFrontOfTheMapsTableSaysWhereItWent) {
    const auto text = [](const std::string &ref, const std::string &t) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    const std::string notes = "<row r=\"3\">" + text("D3", "notes") + "</row>";
    const std::string other =
        "<row r=\"1\">" + text("A1", "stats") + "</row><row r=\"2\">" + text("A2", "C") + "</row>";
    const std::vector<std::string> written = {"|Table written in the first worksheet, \"Data\"",
                                              "|Sheet \"Stats\" holds a table of the map's names"};
    // Names as long as a spreadsheet program allows are said whole.
    const std::string long_first(31, 'D'), long_second(31, 'S');
    const struct {
        const char *what;
        std::string first, second;             // the two sheets' rows ("" second: no second sheet)
        bool hidden = false, refused = false;  // refused: the first sheet protected, its cells locked
        std::vector<std::string> shown = {};
        std::string first_name = "Data", second_name = "Stats";
    } cases[] = {
        {"a sheet dragged in front of the table", notes, table_rows(), false, false, written},
        {"an empty sheet in front of the table", "", table_rows(), false, false, written},
        {"a hidden sheet in front of the table",
         notes,
         table_rows(),
         true,
         false,
         {written[0] + " (hidden)", written[1]}},
        {"sheets of the longest names",
         notes,
         table_rows(),
         true,
         false,
         {"|Table written in the first worksheet, \"" + long_first + "\" (hidden)",
          "|Sheet \"" + long_second + "\" holds a table of the map's names"},
         long_first,
         long_second},
        {"the table in the first worksheet", table_rows(), table_rows()},
        {"another map's table on the other sheet", notes, other},
        {"no other sheet", notes, ""},
        {"a write refused after the reading", notes, table_rows(), false, true},
    };
    write_bytes(path("one.txt"), "i1.img\r\n");
    ShownMessages messages;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string protection = c.refused ? R"(<sheetProtection sheet="1"/>)" : "";
        WorkbookParts parts = one_sheet_workbook(sheet_xml("", c.first, protection), strings_xml({}), kDecimalStyles);
        std::string &book = parts[1].second;
        if (c.hidden) book.replace(book.find("sheetId=\"1\""), 0, "state=\"hidden\" ");
        book.replace(book.find("\"Data\""), 6, "\"" + c.first_name + "\"");
        if (!c.second.empty()) add_sheet(parts, c.second_name, "sheet2.xml", sheet_xml("", c.second));
        write_zip(path("front.xlsx"), parts);
        EXPECT_EQ(run("P T X", "one.txt, m.bna, front.xlsx, 1"), !c.refused) << error();
        EXPECT_EQ(messages.take(), c.shown);
        if (c.refused) {
            EXPECT_EQ(routine(), "stats.save_statsXLS");
            continue;
        }
        // The table went into the first worksheet, below the labels.
        const engine::Worksheet sheet = first_sheet(path("front.xlsx"));
        EXPECT_EQ(sheet.cell(0, 0).as_text(), "stats");
        EXPECT_EQ(sheet.cell(1, 0).as_text(), "A");
        EXPECT_EQ(sheet.cell(2, 0).as_text(), "B");
    }
}

// A workbook part that declares a document type is refused and the
// workbook left as it was: its shared texts name an entity that the XML
// reader would skip, leaving row 1 empty and the table to be written over
// the old one.
TEST_F(StatsCommand, AWorkbookPartWithADocumentTypeIsLeftAsItWas) {
    const std::string rows =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>4</v></c><c r="C2"><v>999</v></c></row>)";
    write_zip(path("e.xlsx"),
              one_sheet_workbook(sheet_xml("", rows),
                                 strings_xml({"&e;", "code", "1", "A", "x"},
                                             R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/hostname">]>)"),
                                 "<styleSheet/>"));
    const std::string before = read_bytes(path("e.xlsx"));
    const auto files = entries();
    EXPECT_FALSE(run("P T X", "list.txt, m.bna, e.xlsx, 1"));
    EXPECT_EQ(error(),
              "Unable to read workbook e.xlsx: its part xl/sharedStrings.xml declares a document type (<!DOCTYPE>), "
              "which the parts of a workbook may not hold");
    EXPECT_EQ(routine(), "stats.init_statsXLS");
    EXPECT_TRUE(read_bytes(path("e.xlsx")) == before) << "the workbook changed";
    EXPECT_EQ(entries(), files);
}

// Extending a workbook writes the new column into its first sheet and
// keeps everything else as it was: a cell written over keeps its own
// number format (as a spreadsheet keeps it when a value is typed in), new
// numbers show the image's decimals, and every other byte of the sheet and
// every other entry of the package stay, whatever they hold (a zoom,
// formatted cells, booleans, an error value, a date stored as text,
// grouped rows, hidden grid lines, hidden sheet tabs, the document's
// properties, a second sheet).
TEST_F(StatsCommand, AnExtendedWorkbookKeepsWhatItHolds) {
    const std::string core =
        R"(<?xml version="1.0"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/)"
        R"(core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>My report</dc:title>)"
        R"(<dc:creator>Ann</dc:creator><dc:language>en-US</dc:language></cp:coreProperties>)";
    const std::string margins =
        R"(<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>)";
    const std::string window =
        R"(<workbookView xWindow="-120" yWindow="-120" windowWidth="29040" windowHeight="15840" activeTab="1"/>)";
    const std::string control =
        R"(<controls xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"><control )"
        R"(shapeId="1025" name="Check Box 1"><controlPr><anchor><from><xdr:col>7</xdr:col><xdr:row>1</xdr:row>)"
        R"(</from><to><xdr:col>9</xdr:col><xdr:row>3</xdr:row></to></anchor></controlPr></control></controls>)";
    const struct {
        const char *name;
        std::string view, beside, window;
        std::string kept = "";        // what `beside` becomes ("": itself)
        std::string after_data = "";  // what the sheet holds after its data
    } cases[] = {
        {"zoom.xlsx",
         R"(<sheetViews><sheetView zoomScale="150" workbookViewId="0"/></sheetViews>)",
         R"(<row r="9"><c r="J9" s="1" t="inlineStr"><is><t>note</t></is></c><c r="K9" s="1"/></row>)",
         window},
        {"booleans.xlsx", "", R"(<row r="9"><c r="J9" t="b"><v>1</v></c><c r="K9" t="b"><v>0</v></c></row>)", window},
        {"error.xlsx", "", R"(<row r="9"><c r="J9" t="e"><v>#N/A</v></c></row>)", window},
        {"date.xlsx", "", R"(<row r="9"><c r="J9" t="d"><v>2026-05-01T00:00:00</v></c></row>)", window},
        {"grouped.xlsx", "", R"(<row r="9" outlineLevel="1"><c r="J9"><v>1</v></c></row>)", window},
        {"grid.xlsx", R"(<sheetViews><sheetView showGridLines="0" workbookViewId="0"/></sheetViews>)", "", window},
        {"tabs.xlsx", "", "", R"(<workbookView showSheetTabs="0"/>)"},
        // Totals under the table (column A empty) are no part of it and stay;
        // the stored value of one over the new column goes, so that it is
        // computed anew; one over the old column keeps its value.
        {"totals.xlsx",
         "",
         R"(<row r="4"><c r="C4"><f>SUM(C2:C3)</f><v>194</v></c><c r="D4" t="d"><v>2026-05-01</v></c>)"
         R"(<c r="E4"><f>SUM(C2:D3)</f><v>194</v></c></row>)",
         window,
         R"(<row r="4"><c r="C4"><f>SUM(C2:C3)</f><v>194</v></c><c r="D4" t="d"><v>2026-05-01</v></c>)"
         R"(<c r="E4"><f>SUM(C2:D3)</f></c></row>)"},
        // A form control after the data, anchored by rows and columns of its own.
        {"control.xlsx", "", "", window, "", control},
    };
    write_bytes(path("one.txt"), "i1.img\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkbookParts parts = one_sheet_workbook(sheet_xml(c.view, table_rows("1") + c.beside, c.after_data + margins),
                                                 strings_xml({}),
                                                 kDecimalStyles,
                                                 core);
        add_sheet(parts, "Notes", "sheet2.xml", sheet_xml("", R"(<row r="1"><c r="A1" t="b"><v>1</v></c></row>)"));
        std::string &book = parts[1].second;
        book.insert(book.find("<sheets>"), "<bookViews>" + c.window + "</bookViews>");
        write_zip(path(c.name), parts);
        const WorkbookParts before = stored_entries(path(c.name));
        ASSERT_TRUE(run("P T X", std::string("one.txt, m.bna, ") + c.name + ", 1")) << error();
        const engine::Worksheet sheet = first_sheet(path(c.name));
        EXPECT_EQ(sheet.cell(0, 3).as_text(), "1");
        EXPECT_EQ(sheet.cell(1, 3).number, 16);  // the new column
        EXPECT_EQ(sheet.cell(1, 2).number, 86);  // the old one
        // C2 keeps its three decimals (style 1); C3 its own none (style
        // 2); the new numbers show the image's none (style 2, a format
        // of no decimals).
        EXPECT_EQ(unpacked_part(path(c.name), "xl/worksheets/sheet1.xml"),
                  sheet_xml(c.view,
                            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>stats</t></is></c>)"
                            R"(<c r="B1" t="inlineStr"><is><t>code</t></is></c><c r="C1" t="inlineStr"><is><t>1</t>)"
                            R"(</is></c><c r="D1" t="inlineStr"><is><t>1</t></is></c></row><row r="2">)"
                            R"(<c r="A2" t="inlineStr"><is><t>A</t></is></c><c r="B2" t="inlineStr"><is><t>x</t></is>)"
                            R"(</c><c r="C2" s="1"><v>86</v></c><c r="D2" s="2"><v>16</v></c></row><row r="3">)"
                            R"(<c r="A3" t="inlineStr"><is><t>B</t></is></c><c r="B3" t="inlineStr"><is><t>y</t></is>)"
                            R"(</c><c r="C3" s="2"><v>108</v></c><c r="D3" s="2"><v>23</v></c></row>)" +
                                (c.kept.empty() ? c.beside : c.kept),
                            c.after_data + margins));
        const std::string workbook = unpacked_part(path(c.name), "xl/workbook.xml");
        EXPECT_NE(workbook.find(c.window), std::string::npos) << workbook;
        const WorkbookParts after = stored_entries(path(c.name));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first);
            if (before[i].first != "xl/worksheets/sheet1.xml" && before[i].first != "xl/workbook.xml") {
                EXPECT_TRUE(after[i].second == before[i].second) << before[i].first;
            }
        }
    }
}

// What cannot be extended in place is refused with its reason, and the
// workbook is left byte for byte as it was, no file added.
TEST_F(StatsCommand, RefusedWorkbooksAreLeftAsTheyWere) {
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    std::string encrypted = compound + std::string(600, '\0');
    for (const char c : std::string("EncryptedPackage")) encrypted += {c, '\0'};
    write_bytes(path("encrypted.xlsx"), encrypted + std::string(600, '\0'));
    write_zip(path("broken.xlsx"),
              one_sheet_workbook(sheet_xml("", table_rows()).substr(0, 200), strings_xml({}), kDecimalStyles));
    write_zip(path("shared.xlsx"),
              one_sheet_workbook(sheet_xml("",
                                           table_rows() + R"(<row r="4"><c r="D4"><f t="shared" ref="D2:D4" si="0">)"
                                                          R"(C2*2</f><v>1</v></c></row>)"),
                                 strings_xml({}),
                                 kDecimalStyles));
    const auto table_with = [](const std::string &rows, const std::string &after_data = "") {
        return one_sheet_workbook(sheet_xml("", rows, after_data), strings_xml({}), kDecimalStyles);
    };
    std::string uncalculated = table_rows();
    uncalculated.replace(uncalculated.find(R"(<c r="C2" s="0"><v>86</v></c>)"), 29, R"(<c r="C2"><f>80+6</f></c>)");
    write_zip(path("uncalculated.xlsx"), table_with(uncalculated));
    write_zip(path("protected.xlsx"), table_with(table_rows(), R"(<sheetProtection sheet="1" password="CC3D"/>)"));
    std::string array = table_rows();
    array.insert(array.find("</row><row r=\"3\">"), R"(<c r="D2"><f t="array" ref="D2:D3">C2:C3*2</f><v>172</v></c>)");
    array.insert(array.rfind("</row>"), R"(<c r="D3"><v>216</v></c>)");
    write_zip(path("array.xlsx"), table_with(array));
    // The table of one feature, a total under it: the map's second feature
    // needs its row.
    std::string one_row = table_rows();
    one_row.erase(one_row.find("<row r=\"3\">"));
    write_zip(path("grows.xlsx"), table_with(one_row + R"(<row r="3"><c r="C3"><f>SUM(C2:C2)</f><v>86</v></c></row>)"));
    // A total labelled in the first column right under the table.
    write_zip(path("total.xlsx"),
              table_with(table_rows() + R"(<row r="4"><c r="A4" t="inlineStr"><is><t>Total</t></is></c>)"
                                        R"(<c r="C4"><f>SUM(C2:C3)</f><v>194</v></c></row>)"));
    // A workbook in a folder the user may not write (the workbook may be
    // written), and one the user may not read (in a folder that may be).
    namespace fs = std::filesystem;
    fs::create_directory(path("locked"));
    fs::create_directory(path("open"));
    write_zip(path("locked/w.xlsx"), table_with(table_rows()));
    write_zip(path("open/r.xlsx"), table_with(table_rows()));
    fs::permissions(path("locked/w.xlsx"), fs::perms(0666));
    fs::permissions(path("open/r.xlsx"), fs::perms(0222));
    fs::permissions(path("open"), fs::perms(0777));
    fs::permissions(path("locked"), fs::perms(0555));
    // The folder can be emptied again when the test ends.
    struct Unlocked {
        std::string folder;
        ~Unlocked() { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add); }
    } unlocked{path("locked")};
    const std::string locked = fs::canonical(path("locked")).string();
    // A package not read whole, or not valid; a workbook open in a
    // spreadsheet program, and an empty file that one has open (a new
    // workbook would be written over it).
    WorkbookParts table = one_sheet_workbook(sheet_xml("", table_rows()), strings_xml({}), kDecimalStyles);
    write_zip(path("whole.xlsx"), table);
    const std::string whole = read_bytes(path("whole.xlsx"));
    write_bytes(path("short.xlsx"), with_entry_count(whole, 6));
    write_bytes(path("damaged.xlsx"), with_checksum_changed(whole, "xl/worksheets/sheet1.xml"));
    std::filesystem::rename(path("whole.xlsx"), path("locked.xlsx"));
    write_bytes(path(".~lock.locked.xlsx#"), ",ann,pc7,01.05.2026 10:00,file:///home/ann/.config/office;");
    std::filesystem::copy_file(path("locked.xlsx"), path("owned.xlsx"));
    write_bytes(path("~$owned.xlsx"),
                "\x03"
                "Ann");
    write_bytes(path("empty.xlsx"), "");
    write_bytes(path(".~lock.empty.xlsx#"), "");
    table.emplace_back("xl/media/a.bin", "first");
    table.emplace_back("xl/media/A.bin", "SECOND");
    write_zip(path("twice.xlsx"), table);
    const std::string open_elsewhere = "; close it there, or delete the lock file if no program has it open";
    const struct {
        const char *name;
        std::string message;
        const char *routine;
        bool as_user = false;  // run by a user, not root
    } cases[] = {
        {"encrypted.xlsx", "Unable to read workbook encrypted.xlsx: it is encrypted", "stats.init_statsXLS"},
        {"total.xlsx",
         "Sheet \"Data\": Error reading in existing stats file: row 4 holds A4 = \"Total\", which is no feature of the "
         "map (the map's "
         "2 features take rows 2 to 3); move it down, leaving a row empty under the table, or use the map the table "
         "was made with",
         "stats.init_statsXLS"},
        {"locked/w.xlsx",
         "Unable to open file \"locked/w.xlsx\": the temporary file beside it cannot be made in the folder " + locked +
             ": Permission denied.",
         "Common.OpenFile",
         true},
        // Another user's file, changed only in place, which needs its old
        // content read.
        {"open/r.xlsx", "Unable to open file \"open/r.xlsx\": Permission denied.", "Common.OpenFile", true},
        {"uncalculated.xlsx",
         "Cell C2 of sheet \"Data\" holds the formula 80+6 without its value; open the workbook in a spreadsheet "
         "program and save it, so that the value is stored",
         "stats.init_statsXLS"},
        {"protected.xlsx",
         "Unable to write workbook protected.xlsx: its sheet \"Data\" is protected, and the table would change its "
         "locked cell D1; remove the sheet's protection to extend the table",
         "stats.save_statsXLS"},
        {"array.xlsx",
         "Unable to write workbook array.xlsx: the table would change cell D2, part of the array formula C2:C3*2 of "
         "cells D2:D3 in sheet \"Data\", which a spreadsheet program changes only as a whole",
         "stats.save_statsXLS"},
        {"grows.xlsx",
         "Sheet \"Data\": row 3 holds C3 = SUM(C2:C2) under the table; move it down to let the table grow",
         "stats.init_statsXLS"},
        {"short.xlsx",
         "Unable to read workbook short.xlsx: its zip directory holds more entries than the 6 its end record counts",
         "stats.init_statsXLS"},
        {"damaged.xlsx",
         "Unable to read workbook damaged.xlsx: its part xl/worksheets/sheet1.xml is damaged",
         "stats.init_statsXLS"},
        {"none/t.xlsx",
         "Unable to open file \"none/t.xlsx\": the temporary file beside it cannot be made in the folder " +
             fs::canonical(dir_).string() + "/none: No such file or directory.",
         "Common.OpenFile"},
        {"twice.xlsx",
         "Unable to read workbook twice.xlsx: its entries xl/media/a.bin and xl/media/A.bin name one part (letter "
         "case aside), which a package may not hold",
         "stats.init_statsXLS"},
        {"locked.xlsx",
         "Unable to read workbook locked.xlsx: it is open in a spreadsheet program (its lock file "
         ".~lock.locked.xlsx# names ann on pc7)" +
             open_elsewhere,
         "stats.init_statsXLS"},
        {"owned.xlsx",
         "Unable to read workbook owned.xlsx: it is open in a spreadsheet program (its lock file ~$owned.xlsx names "
         "Ann)" +
             open_elsewhere,
         "stats.init_statsXLS"},
        {"empty.xlsx",
         "Unable to write workbook empty.xlsx: it is open in a spreadsheet program (its lock file .~lock.empty.xlsx#)" +
             open_elsewhere,
         "stats.save_statsXLS"},
        {"broken.xlsx",
         "Unable to read workbook broken.xlsx: its part xl/worksheets/sheet1.xml is not well-formed XML (no element "
         "found at line 1)",
         "stats.init_statsXLS"},
        {"shared.xlsx",
         "Unable to write workbook shared.xlsx: the table would write over a part of the formula of cells D2:D4 in "
         "sheet \"Data\", which spans cells outside the table",
         "stats.save_statsXLS"},
    };
    write_bytes(path("one.txt"), "i1.img\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = files();
        const std::string parameters = std::string("one.txt, m.bna, ") + c.name + ", 1";
        if (c.as_user) {
            EXPECT_EQ(answer_as_user([&] {
                          run("P T X", parameters);
                          return error() + "\n" + routine();
                      }),
                      c.message + "\n" + c.routine);
        } else {
            EXPECT_FALSE(run("P T X", parameters));
            EXPECT_EQ(error(), c.message);
            EXPECT_EQ(routine(), c.routine);
        }
        EXPECT_TRUE(files() == before) << "a file changed, came or went";
    }
}

// A workbook's first sheet is read no further than a table of the map's
// features and 65536 cells beside it could take (for two features 66304
// cells): one that holds more is refused as soon as reading passes that,
// the error naming the sheet, and left as it was. Another sheet is not
// read, however many cells it holds, and fewer cells beside the table
// are kept.
TEST_F(StatsCommand, AWorkbookTooLargeForTheMapIsRefused) {
    std::string many;  // 67000 cells without references
    for (int r = 0; r < 67; ++r) {
        many += "<row>";
        for (int c = 0; c < 1000; ++c) many += "<c><v>1</v></c>";
        many += "</row>";
    }
    WorkbookParts under = one_sheet_workbook(sheet_xml("", table_rows() + many), strings_xml({}), kDecimalStyles);
    WorkbookParts other = one_sheet_workbook(sheet_xml("", table_rows()), strings_xml({}), kDecimalStyles);
    add_sheet(other, "Notes", "sheet2.xml", sheet_xml("", many));
    write_zip(path("under.xlsx"), under);
    const std::string before = read_bytes(path("under.xlsx"));
    EXPECT_FALSE(run("P T X", "list.txt, m.bna, under.xlsx, 1"));
    EXPECT_EQ(error(), "Unable to read workbook under.xlsx: in sheet \"Data\" it holds more than 66304 cells");
    EXPECT_TRUE(read_bytes(path("under.xlsx")) == before) << "the workbook changed";

    WorkbookParts fits = one_sheet_workbook(
        sheet_xml(
            "", table_rows() + R"(<row r="10"><c r="J10"><v>1</v></c></row>)" + many.substr(0, many.size() / 67 * 60)),
        strings_xml({}),
        kDecimalStyles);
    for (auto [name, parts] : {std::pair<const char *, WorkbookParts &>{"other.xlsx", other}, {"fits.xlsx", fits}}) {
        SCOPED_TRACE(name);
        write_zip(path(name), parts);
        const WorkbookParts entries_before = stored_entries(path(name));
        ASSERT_TRUE(run("P T X", std::string("list.txt, m.bna, ") + name + ", 1")) << error();
        const engine::Worksheet sheet = first_sheet(path(name));
        EXPECT_EQ(sheet.cell(1, 3).number, 16);
        // The last entry (the other sheet, the properties) is as it was.
        EXPECT_TRUE(stored_entries(path(name)).back() == entries_before.back());
    }
}

// A host that sees the status texts and asks for a stop at a chosen one.
struct StatusHost {
    Mvp5ProgressSink sink{};
    std::vector<std::string> texts;
    std::string stop_at;

    StatusHost() {
        sink.context = this;
        sink.client = {0, 0, 100, 20};
        sink.status = [](void *context, const Mvp5StatusDraw *draw) {
            auto *host = static_cast<StatusHost *>(context);
            host->texts.push_back(draw->text);
            if (host->texts.back() == host->stop_at) engine::run_away_cancel();
        };
        engine::run_away_setup(&sink);
    }
    ~StatusHost() {
        engine::run_away_setup(nullptr);
        engine::run_away_called();
    }
};

TEST_F(StatsCommand, StatusPerFeatureAndImage) {
    StatusHost host;
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, t.txt, 3")) << error();
    EXPECT_EQ(
        host.texts,
        (std::vector<std::string>{
            "Creating mask for - A", "Creating mask for - B", "i1.img - A", "i1.img - B", "i2.img - A", "i2.img - B"}));
}

// A stop while masks are made or images are read writes no table and
// leaves the existing one as it was. (A stop asked while a text is shown
// is seen at the next report.)
TEST_F(StatsCommand, AStopWritesNoTable) {
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, t.txt, 3")) << error();
    const std::string before = read_bytes(path("t.txt"));
    const std::pair<const char *, const char *> stops[] = {{"Creating mask for - B", "i1.img - A"},
                                                           {"i1.img - B", "i2.img - A"}};
    for (const auto &[at, seen] : stops) {
        SCOPED_TRACE(at);
        StatusHost host;
        host.stop_at = at;
        EXPECT_TRUE(run("P T A", "list.txt, m.bna, t.txt, 3")) << error();  // a stop is no error
        EXPECT_EQ(host.texts.back(), seen);
        EXPECT_EQ(read_bytes(path("t.txt")), before);
        EXPECT_EQ(entries().size(), 6u);  // no temporary file left
    }
    // A stop seen by the search for the formulas that read an extended
    // workbook's table ends the command there, without an error.
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, t.xlsx, 3")) << error();
    const std::string book = read_bytes(path("t.xlsx"));
    StatusHost host;
    host.stop_at = "i2.img - B";
    EXPECT_TRUE(run("P T A", "list.txt, m.bna, t.xlsx, 3")) << error();
    EXPECT_EQ(read_bytes(path("t.xlsx")), book);
}

// A write that fails, as on a full disk, is an error and keeps the table.
TEST_F(StatsCommand, AFailedWriteKeepsTheTable) {
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, t.txt, 3")) << error();
    ASSERT_TRUE(run("P T A", "list.txt, m.bna, old.xlsx, 3")) << error();
    const struct {
        const char *table;
        const char *message;
        const char *routine;
    } cases[] = {
        {"t.txt", "Unable to write file \"t.txt\": No space left on device.", "stats.save_stats"},
        {"w.xlsx", "Unable to write workbook w.xlsx: No space left on device", "stats.save_statsXLS"},
        {"old.xlsx", "Unable to write workbook old.xlsx: No space left on device", "stats.save_statsXLS"},
    };
    const auto before = files();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        engine::FailWritesFrom fail(1);
        EXPECT_FALSE(run("P T X", std::string("list.txt, m.bna, ") + c.table + ", 3"));
        EXPECT_EQ(error(), c.message);
        EXPECT_EQ(routine(), c.routine);
    }
    EXPECT_TRUE(files() == before) << "a table changed, came or was left half-written";
}

// Names and labels read as Latin-1 (a map or list of an older tool) are
// written as UTF-8, and the table matches the same map again on the next
// extension, as does a table an older version wrote in Latin-1. A map in
// UTF-8 gives the same table.
TEST_F(StatsCommand, NamesInAnyEncodingAreWrittenAsUtf8AndMatchAgain) {
    const auto map = [](const std::string &name1, const std::string &name2) {
        return "\"" + name1 + "\",\"" + name2 +
               "\",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n\"B\",\"y\",1,8,-5\r\n";
    };
    // A label of 26 characters keeps 20 of them: 23 bytes in UTF-8.
    write_bytes(path("one.txt"), "F\xe9vrier pluvieux \xe9t\xe9 2026,i1.img\r\n");
    const std::string label = "F\xc3\xa9vrier pluvieux \xc3\xa9t\xc3\xa9";
    const std::string rows = "\"R\xc3\xa9gion\", \"C\xc3\xb4te\",    16,    16\r\n\"B\", \"y\",    23,    23\r\n";
    const struct {
        const char *what;
        std::string map;
        std::string older_table;  // the table before the first command; none when empty
    } cases[] = {
        {"a Latin-1 map", map("R\xe9gion", "C\xf4te"), ""},
        {"a UTF-8 map", map("R\xc3\xa9gion", "C\xc3\xb4te"), ""},
        {"a Latin-1 table of a Latin-1 map",
         map("R\xe9gion", "C\xf4te"),
         "\"stats\", \"code\", \"F\xe9vrier pluvieux \xe9t\xe9\"\r\n\"R\xe9gion\", \"C\xf4te\", 16\r\n\"B\", \"y\", "
         "23\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path("m.bna"), c.map);
        for (const char *table : {"t.txt", "w.xlsx"}) std::filesystem::remove(path(table));
        if (!c.older_table.empty()) write_bytes(path("t.txt"), c.older_table);
        // The older table holds the first column already.
        for (int n = c.older_table.empty() ? 2 : 1; n > 0; --n)
            ASSERT_TRUE(run("P T X", "one.txt, m.bna, t.txt, 1")) << error();
        for (int n = 0; n < 2; ++n) ASSERT_TRUE(run("P T X", "one.txt, m.bna, w.xlsx, 1")) << error();
        EXPECT_EQ(read_bytes(path("t.txt")), "\"stats\", \"code\", \"" + label + "\", \"" + label + "\"\r\n" + rows);
        const engine::Worksheet sheet = first_sheet(path("w.xlsx"));
        EXPECT_EQ(sheet.cell(0, 2).as_text(), label);
        EXPECT_EQ(sheet.cell(1, 0).as_text(), "R\xc3\xa9gion");
        EXPECT_EQ(sheet.cell(1, 1).as_text(), "C\xc3\xb4te");
        EXPECT_EQ(sheet.cell(1, 3).number, 16);  // the second column: the first one matched
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
