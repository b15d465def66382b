/*
 * Tests the colour table code: LoadColorTable fills a ClassTable from a text file with a header
 * line, ParseColourField and CountColourItems split and count a line's fields, the line, file and
 * write helpers work on raw text, and DataColorSelect maps a value to a class's colour. Each
 * fixture test writes its input through one file name in a temporary folder, so each case's file
 * replaces the one before. The tests also pin when a load reports an error and when it stays
 * silent, and what it leaves in the table's entries and NrOfCategories in each case.
 */
#include "formats/colour_table.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/pending_error.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// The write helper always uses table.clr, so a loop of cases overwrites one file, and each call
// returns the same path.
class ColourTable : public TempDirTest {
protected:
    // The colour table file holding the bytes.
    std::string write(const std::string &bytes) {
        write_bytes(path("table.clr"), bytes);
        return path("table.clr");
    }
};

// A header line with CR LF, as the first line of each generated file; the loader is expected to
// skip it whatever its words or letter case.
constexpr const char *kHeader = "From\tTo\tRed\tGreen\tBlue\tLegend\r\n";

// One class line as text, with the From, To, colour and legend values the loader should give it.
struct LineCase {
    const char *line;
    float from, to;
    int red, green, blue;
    const char *legend;
};

}  // namespace

TEST_F(ColourTable, ReadsEachSeparatorFormOfAClassLine) {
    // The cases cover tab, space, comma and '=' separators and leading blanks. The legend takes
    // the rest of the line with its own tabs and commas. Two tabs in a row count as one separator,
    // so "0\t\t10" gives From 0 and To 10. Fractional colours are expected to round half to even:
    // 254.5 gives 254 and 1.5 gives 2.
    const LineCase cases[] = {
        {"0\t10\t255\t0\t0\tLow values", 0, 10, 255, 0, 0, "Low values"},
        {"0 10 255 0 0 Low values", 0, 10, 255, 0, 0, "Low values"},
        {"0,10,255,0,0", 0, 10, 255, 0, 0, ""},
        {"0=10=255=0=0", 0, 10, 255, 0, 0, ""},
        {"  7\t  7\t 12\t 34\t 56\t(  5)", 7, 7, 12, 34, 56, "(  5)"},
        {"1.5\t2.25\t0\t128\t255\tdry, sparse\tland", 1.5f, 2.25f, 0, 128, 255, "dry, sparse\tland"},
        {"0\t\t10\t1\t2\t3\t4", 0, 10, 1, 2, 3, "4"},
        {"0\t10\t254.5\t1.5\t0\t", 0, 10, 254, 2, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ClassTable table;
        auto result = LoadColorTable(table, write(std::string(kHeader) + c.line + "\r\n"));
        ASSERT_TRUE(result.loaded) << result.error;
        ASSERT_EQ(table.entries.size(), 1u);
        // After a successful load, NrOfCategories equals the number of class lines read, here 1.
        EXPECT_EQ(table.NrOfCategories, 1);
        const auto &e = table.entries[0];
        EXPECT_FLOAT_EQ(e.From, c.from);
        EXPECT_FLOAT_EQ(e.To, c.to);
        EXPECT_EQ(e.Red, c.red);
        EXPECT_EQ(e.Green, c.green);
        EXPECT_EQ(e.Blue, c.blue);
        EXPECT_EQ(e.Legend, c.legend);
    }
}

// An empty line and a line of only four items ("11\t20\t1\t2") are skipped without an error. Entry
// 1 is the 21 to 30 line, which shows the read went on past both. Lines here end in a bare LF and
// the header is in capitals.
TEST_F(ColourTable, SkipsEmptyAndShortLinesAndAcceptsPlainLineFeeds) {
    ClassTable table;
    auto result = LoadColorTable(table,
                                 write("FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\n"
                                       "0\t10\t1\t2\t3\tfirst\n"
                                       "\n"
                                       "11\t20\t1\t2\n"
                                       "21\t30\t4\t5\t6\n"));
    ASSERT_TRUE(result.loaded);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[1].From, 21);
    EXPECT_EQ(table.entries[1].Blue, 6);
    EXPECT_EQ(table.NrOfCategories, 2);
}

// A file with a header and no classes loads nothing and reports no error. The old entries are
// gone, but NrOfCategories keeps its earlier 7.
TEST_F(ColourTable, HeaderOnlyFileHasNoClassesAndKeepsTheCount) {
    ClassTable table;
    table.entries.resize(3);
    table.NrOfCategories = 7;
    auto result = LoadColorTable(table, write(kHeader));
    EXPECT_FALSE(result.loaded);
    EXPECT_TRUE(result.error.empty());
    EXPECT_TRUE(table.entries.empty());
    EXPECT_EQ(table.NrOfCategories, 7);
}

// An empty name and a file that does not exist give the same silent result, and the count stays at
// 4.
TEST_F(ColourTable, SilentForEmptyOrMissingNames) {
    ClassTable table;
    table.NrOfCategories = 4;
    for (const std::string &name : {std::string(), path("absent.clr")}) {
        auto result = LoadColorTable(table, name);
        EXPECT_FALSE(result.loaded);
        EXPECT_TRUE(result.error.empty());
    }
    EXPECT_EQ(table.NrOfCategories, 4);
}

// A colour above 255, a negative colour, and a From or Green that is not a number each stop the
// read with an error. The class before the bad line stays, the one after it is never read, and
// NrOfCategories is left at 9 because the load failed.
TEST_F(ColourTable, BadFieldsEndTheReadWithAnErrorKeepingEarlierClasses) {
    const char *bad[] = {"11\t20\t300\t0\t0", "11\t20\t-1\t0\t0", "x\t20\t1\t2\t3", "11\t20\t1\tgreen\t3"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        ClassTable table;
        table.NrOfCategories = 9;
        auto result = LoadColorTable(
            table, write(std::string(kHeader) + "0\t10\t1\t2\t3\r\n" + line + "\r\n21\t30\t1\t2\t3\r\n"));
        EXPECT_FALSE(result.loaded);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(table.entries.size(), 1u);
        EXPECT_EQ(table.NrOfCategories, 9);
    }
}

// A line longer than a text's longest line ends the read at that line,
// which the error names, without reading the line whole.
TEST_F(ColourTable, ALineWithoutEndIsAReadErrorNamingIt) {
    ClassTable table;
    const std::string file = write(std::string(kHeader) + "0\t10\t1\t2\t3\r\n" + std::string(kMaxTextLine + 1, '1'));
    const ColorTableLoad result = LoadColorTable(table, file);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.error, "Line 3 of " + file + " is longer than 1048576 bytes");
}

// Unlike a header-only or missing file, a file of zero bytes is an error.
TEST_F(ColourTable, EmptyFileIsAReadError) {
    ClassTable table;
    auto result = LoadColorTable(table, write(""));
    EXPECT_FALSE(result.loaded);
    EXPECT_FALSE(result.error.empty());
}

// ParseColourField drops leading blanks, returns the field, and leaves in its argument what
// follows the run of separators after the field. In ",5 6" the comma at the first character does
// not split, so the field is ",5". In "a,   b" the comma and spaces together make one run.
TEST_F(ColourTable, FieldSplitterFollowsTheFieldRule) {
    struct Case {
        const char *text, *field, *rest;
    } cases[] = {
        {"  \t\tabc def", "abc", "def"},
        {",5 6", ",5", "6"},
        {"=5", "=5", ""},
        {"a,   b", "a", "b"},
        {"single", "single", ""},
        {"", "", ""},
        // Only the first occurrence of each separator is looked at; one at
        // the first character does not count.
        {",a,b", ",a,b", ""},
        {"=5=6 7", "=5=6", "7"},
        {",5,6\t7", ",5,6", "7"},
        {"abc", "abc", ""},
    };
    for (const auto &c : cases) {
        std::string rest = c.text;
        EXPECT_EQ(ParseColourField(rest), c.field) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    // The string is built with an explicit length of 9 so that it holds the NUL.
    std::string at_nul("a b \0c d", 9);  // cut at the NUL after trimming
    EXPECT_EQ(ParseColourField(at_nul), "a");
    EXPECT_EQ(at_nul, "b ");
    // One item, plus one per run of separators from the second character on.
    struct Count {
        const char *line;
        int items;
    } counts[] = {
        {"0,,10  255\t=0 0 x", 6},
        {"", 0},
        {"x", 1},
        {"\t \t", 2},
        {"0 10 255 0", 4},
        {"0 10 255 0 ", 5},   // a trailing separator opens a fifth item
        {" 0 10 255 0", 4},   // a separator at the first character is not looked at
        {"  0 10 255 0", 5},  // one at the second character is
        {"\t\t0\t10\t255\t0", 5},
    };
    for (const auto &c : counts) EXPECT_EQ(CountColourItems(c.line), c.items) << '"' << c.line << '"';
}

TEST_F(ColourTable, FourNumbersWithATrailingSeparatorAreAClassLineWithoutBlue) {
    // The display windows judge a line by its runs of separators: four
    // numbers and a trailing TAB make a class line whose Blue is empty, which
    // is a conversion error; four numbers alone are skipped.
    ClassTable table;
    table.NrOfCategories = 3;
    // The four-number line is skipped, and the second line loads as the only class, whose From is
    // 5.
    auto skipped = LoadColorTable(table, write(std::string(kHeader) + "0\t10\t255\t0\r\n5\t6\t1\t2\t3\r\n"));
    EXPECT_TRUE(skipped.loaded);
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entries[0].From, 5);

    // The first load set the count to 1, so it is set back to 3 to show that the failing load
    // leaves it alone.
    table.NrOfCategories = 3;
    auto failed = LoadColorTable(table,
                                 write(std::string(kHeader) + "5\t6\t1\t2\t3\r\n0\t10\t255\t0\t\r\n"
                                                              "7\t8\t1\t2\t3\r\n"));
    EXPECT_FALSE(failed.loaded);
    EXPECT_FALSE(failed.error.empty());
    // Only the 5 to 6 class read before the bad line remains.
    EXPECT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.NrOfCategories, 3);
}

TEST_F(ColourTable, EditorReadsShortLinesWithEmptyFields) {
    // A line with only four fields still splits without an error: the fields array has a fifth
    // slot, and it holds an empty string, as does the legend.
    ColourTableLine parts = SplitColourTableLine("0\t10\t1\t2");
    EXPECT_EQ(parts.fields[3], "2");
    EXPECT_EQ(parts.fields[4], "");
    EXPECT_EQ(parts.legend, "");
}

TEST_F(ColourTable, WritesHeaderAndRowsWithCrLf) {
    std::string p = path("out.clr");
    std::string error;
    std::array<std::string, 6> header;
    // The header words are copied from kEngineColourHeader, which gives the capitalised
    // tab-separated header expected below.
    for (int i = 0; i < 6; ++i) header[i] = kEngineColourHeader[i];
    ASSERT_TRUE(WriteColourTableFile(
        p, header, {{"0", "10", "255", "0", "0", "dry, sparse"}, {"11", "20", "0", "255", "0", ""}}, error))
        << error;
    // Fields are joined by tabs and rows end in CR LF. An empty legend still leaves the tab before
    // it.
    EXPECT_EQ(read_bytes(p),
              "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
              "0\t10\t255\t0\t0\tdry, sparse\r\n"
              "11\t20\t0\t255\t0\t\r\n");
    ClassTable table;
    // Reading the file back keeps "dry, sparse" whole, because everything after the fifth field
    // belongs to the legend.
    ASSERT_TRUE(LoadColorTable(table, p).loaded);
    EXPECT_EQ(table.entries[0].Legend, "dry, sparse");
    // A folder that does not exist makes the write fail, with an error text and dll_status set to
    // 1.
    EXPECT_FALSE(WriteColourTableFile(path("no/x.clr"), header, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dll_status(), 1);
}

TEST_F(ColourTable, LatinOneLegendsAreReadAsUtf8) {
    ColourTableText text;
    std::string error;
    ASSERT_TRUE(ReadColourTableFile(write("De\tA\tRouge\tVert\tBleu\tL\xe9gende\r\n"), text, error));
    // The Latin-1 byte in the last header word comes back as its two-byte UTF-8 form, and the
    // header is returned without its CR LF.
    EXPECT_EQ(text.header, "De\tA\tRouge\tVert\tBleu\tL\xc3\xa9gende");
}

TEST_F(ColourTable, ColourOfAValue) {
    ClassTable table;
    // Two range classes are counted by NrOfCategories. The third entry, -9999, lies beyond that
    // count and matches only its exact value.
    table.entries = {{0, 10, 1, 0, 0, ""}, {20, 30, 2, 0, 0, ""}, {-9999, -9999, 3, 0, 0, "Missing"}};
    table.NrOfCategories = 2;
    struct Case {
        float value;
        int32_t colour;
    } cases[] = {{5, 1}, {-50, 1}, {15, -1}, {35, 2}, {-9999, 3}, {-20000, 1}, {10, 1}, {20, 2}};
    for (const auto &c : cases) EXPECT_EQ(DataColorSelect(table, c.value), c.colour) << c.value;

    // After the clear, one entry remains and the count is still 2, and 25 now falls to colour 1.
    ColorTableClear(table);
    EXPECT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.NrOfCategories, 2);
    EXPECT_EQ(DataColorSelect(table, 25), 1);

    ClassTable empty;
    std::string error;
    // A table with no entries gives 0 and fills the optional error text.
    EXPECT_EQ(DataColorSelect(empty, 5, &error), 0);
    EXPECT_FALSE(error.empty());
    // The colour packs red in the low byte, then green, then blue: 1 + 2*256 + 3*65536.
    EXPECT_EQ(ColourNumber({0, 0, 1, 2, 3, ""}), 1 + 2 * 256 + 3 * 65536);
}

}  // namespace VELDRA_TEST_FILE
