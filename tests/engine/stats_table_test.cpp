#include "vector/stats_table.h"
#include "image/orb_header.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/files.h"
#include "common/pending_error.h"
#include "orb_fixture.h"
#include "workbook/cell_reference.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::StatsTable;

using engine::kMissingValue;

class StatsTables : public TempDirTest {
protected:
    // The map's features A (x) and B (y).
    static StatsTable features(std::vector<std::pair<std::string, std::string>> names = {{"A", "x"}, {"B", "y"}}) {
        return engine::new_stats_table(names);
    }
    // Two images labelled 1 and 2: A 3 and 12, B 7 and missing.
    static void two_images(StatsTable &t) {
        const std::size_t c1 = t.add_column("1", "test"), c2 = t.add_column("2", "test");
        t.set_value(0, c1, 3);
        t.set_value(0, c2, 12);
        t.set_value(1, c1, 7);
        t.set_value(1, c2, kMissingValue);
    }
    std::string saved(const StatsTable &t, int decimals) {
        engine::TextFile f;
        EXPECT_TRUE(engine::OpenText(f, path("t.txt"), engine::kCreate));
        engine::save_stats(f, t, decimals);
        EXPECT_TRUE(engine::CloseText(f));
        return read_bytes(path("t.txt"));
    }
    // Reads the text into the table; the pending error tells a failure.
    bool read(const std::string &text, StatsTable &t) {
        write_bytes(path("old.txt"), text);
        engine::TextFile f;
        EXPECT_TRUE(engine::OpenText(f, path("old.txt"), engine::kRead));
        return engine::init_stats(f, t);
    }
};

const char *const kNewTable =
    "\"stats\", \"code\", \"1\", \"2\"\r\n"
    "\"A\", \"x\",     3,    12\r\n"
    "\"B\", \"y\",     7, -9999\r\n";

TEST_F(StatsTables, ANewTableByteForByte) {
    StatsTable t = features();
    two_images(t);
    EXPECT_EQ(saved(t, 0), kNewTable);
    EXPECT_EQ(saved(t, 2),
              "\"stats\", \"code\", \"1\", \"2\"\r\n\"A\", \"x\",  3.00, 12.00\r\n\"B\", \"y\",  7.00, -9999\r\n");
    EXPECT_EQ(saved(t, 3),
              "\"stats\", \"code\", \"1\", \"2\"\r\n\"A\", \"x\",      3.000,     12.000\r\n"
              "\"B\", \"y\",      7.000, -9999\r\n");
}

TEST(StatsValueText, FieldsOfFiveOrTenCharacters) {
    struct Case {
        double value;
        int decimals;
        const char *text;
    };
    const Case cases[] = {{3, 0, "    3"},
                          {12.5, 0, "   12"},
                          {-2.25, 1, " -2.2"},
                          {3, 2, " 3.00"},
                          {1234.5, 2, "1234.50"},
                          {3, 3, "     3.000"},
                          {-9999, 2, "-9999"},
                          {-9999.5, 0, "-10000"}};
    for (const Case &c : cases) EXPECT_EQ(engine::stats_value_text(c.value, c.decimals), c.text) << c.value;
}

// Extending keeps the old values (written in the current format) and adds
// the new column with its label.
TEST_F(StatsTables, AnExistingTableIsExtendedColumnByColumn) {
    StatsTable t = features();
    ASSERT_TRUE(read(kNewTable, t));
    EXPECT_EQ(t.columns_read, 2u);
    t.set_value(0, t.add_column("3", "test"), 5);
    EXPECT_EQ(saved(t, 0),
              "\"stats\", \"code\", \"1\", \"2\", \"3\"\r\n"
              "\"A\", \"x\",     3,    12,     5\r\n"
              "\"B\", \"y\",     7, -9999, -9999\r\n");
}

TEST_F(StatsTables, ATableWithoutAHeaderGetsNumberedLabels) {
    StatsTable t = features();
    ASSERT_TRUE(read("A, x, 3, 12\r\nB, y, 4, 5\r\n", t));
    t.set_value(0, t.add_column("new", "test"), 1);
    EXPECT_EQ(saved(t, 0),
              "\"stats\", \"1\", \"2\", \"3\", \"new\"\r\n"
              "\"A\", \"x\",     3,    12,     1\r\n"
              "\"B\", \"y\",     4,     5, -9999\r\n");
}

// What a table must hold to fit the map, and what it may leave out.
TEST_F(StatsTables, ReadingAnExistingTable) {
    struct Case {
        const char *what;
        std::string text;
        const char *error;         // "" when the table fits
        std::vector<double> a, b;  // the values read
    };
    const Case cases[] = {
        {"a mismatched name",
         "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"C\", \"y\", 2\r\n",
         "Feature name [C] in stats file row 3 does not match feature name [B] in map file.",
         {},
         {}},
        {"too many lines: the table of a longer map",
         "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"B\", \"y\", 2\r\n\"C\", \"z\", 3\r\n",
         "Error reading in existing stats file: line 4 holds \"C\", which is no feature of the map (the map's 2 "
         "features take the data lines above it); remove the line, which the table would not keep, or use the map "
         "the table was made with",
         {},
         {}},
        {"a total under the table, blank lines before it",
         "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\r\n\"B\", \"y\", 2\r\n\r\nTotal, , 3\r\n",
         "Error reading in existing stats file: line 6 holds \"Total\", which is no feature of the map (the map's 2 "
         "features take the data lines above it); remove the line, which the table would not keep, or use the map "
         "the table was made with",
         {},
         {}},
        {"a feature's row twice",
         "\"stats\", \"code\", \"1\"\r\n\"A\", \"x\", 1\r\n\"B\", \"y\", 2\r\n\"A\", \"x\", 3\r\n",
         "Error reading in existing stats file: line 4 holds \"A\", a feature whose row lies above it (the map's 2 "
         "features take the data lines above it); remove the line, which the table would not keep, or use the map "
         "the table was made with",
         {},
         {}},
        {"a total under a table without a header",
         "A, x, 1\r\nB, y, 2\r\nTotal, , 3\r\n",
         "Error reading in existing stats file: line 3 holds \"Total\", which is no feature of the map (the map's 2 "
         "features take the data lines above it); remove the line, which the table would not keep, or use the map "
         "the table was made with",
         {},
         {}},
        {"fewer lines",
         "\"stats\", \"code\", \"1\", \"2\"\r\n\"A\", \"x\", 1, 2\r\n",
         "",
         {1, 2},
         {kMissingValue, kMissingValue}},
        {"n/a and short lines",
         "\"stats\", \"code\", \"1\", \"2\"\r\n\"A\", \"x\", n/a, 2\r\n\"B\", \"y\", 4\r\n",
         "",
         {kMissingValue, 2},
         {4, kMissingValue}},
        {"blank lines and indents, LF ends",
         "\n  \"stats\", \"code\", \"1\"\n\n\t\"A\", \"x\", 1.5e1\n\"B\", \"y\", -3\n",
         "",
         {15},
         {-3}},
        {"only a header", "\"stats\", \"code\", \"1\"\r\n", "", {kMissingValue}, {kMissingValue}},
        {"a quoted empty first field is a name",
         "\"stats\", \"code\", \"1\"\r\n\"\", \"x\", 1\r\n",
         "Feature name [] in stats file row 2 does not match feature name [A] in map file.",
         {},
         {}},
        {"a skipped line with an empty first field counts as a row",
         "\"stats\", \"code\", \"1\"\r\n, \"q\", 9\r\n\"Z\", \"x\", 1\r\n",
         "Feature name [Z] in stats file row 3 does not match feature name [A] in map file.",
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine::clear_dll_error();
        StatsTable t = features();
        const bool fits = read(c.text, t);
        EXPECT_EQ(fits, *c.error == 0);
        if (!fits) {
            EXPECT_EQ(engine::dll_error_message(), c.error);
            EXPECT_EQ(engine::dll_error_routine(), "stats.init_stats");
            continue;
        }
        EXPECT_EQ(t.rows[0].values, c.a);
        EXPECT_EQ(t.rows[1].values, c.b);
    }
}

// A byte-order mark that an editor put before the table is no part of its
// first label or name: the table is read and extended as without it, and
// written anew without it. Elsewhere the same bytes are part of a line.
TEST_F(StatsTables, AByteOrderMarkBeforeTheTableIsNoPartOfIt) {
    const std::string mark = "\xef\xbb\xbf";
    const struct {
        const char *what;
        std::string text;
        std::string first_line;  // the first line written back, one column added
    } cases[] = {
        {"before the header", mark + kNewTable, "\"stats\", \"code\", \"1\", \"2\", \"new\""},
        {"before a Latin-1 header",
         mark + "\"r\xe9gion\", \"code\", \"1\"\r\n\"A\", \"x\", 3\r\n\"B\", \"y\", 7\r\n",
         "\"r\xc3\xa9gion\", \"code\", \"1\", \"new\""},
        {"before a first data line", mark + "A, x, 3, 12\r\nB, y, 4, 5\r\n", "\"stats\", \"1\", \"2\", \"3\", \"new\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StatsTable t = features();
        ASSERT_TRUE(read(c.text, t)) << engine::dll_error_message();
        EXPECT_EQ(t.rows[0].values.front(), 3);
        t.set_value(0, t.add_column("new", "test"), 1);
        const std::string written = saved(t, 0);
        EXPECT_EQ(written.substr(0, written.find("\r\n")), c.first_line);
    }
    // On a later line the bytes are the line's: a name that is no feature.
    StatsTable t = features();
    EXPECT_FALSE(read("\"stats\", \"code\", \"1\"\r\n" + mark + "A, x, 1\r\n", t));
    EXPECT_EQ(engine::dll_error_message(),
              "Feature name [" + mark + "A] in stats file row 2 does not match feature name [A] in map file.");
}

TEST_F(StatsTables, AnEmptyFileHoldsNoTable) {
    StatsTable t = features();
    ASSERT_TRUE(read(" \t\r\n\r\n", t));
    EXPECT_EQ(t.labels, (std::vector<std::string>{"stats", "code"}));
    EXPECT_EQ(t.columns_read, 0u);
}

// Quoted names may hold commas: a table written for such a map is read
// back and extended.
TEST_F(StatsTables, ANameWithACommaIsReadBack) {
    StatsTable t = features({{"Town, North", "a, b"}, {"B", "y"}});
    t.set_value(0, t.add_column("1", "test"), 3);
    const std::string first = saved(t, 0);
    StatsTable again = features({{"Town, North", "a, b"}, {"B", "y"}});
    ASSERT_TRUE(read(first, again)) << engine::dll_error_message();
    EXPECT_EQ(again.rows[0].values, std::vector<double>{3});
    EXPECT_EQ(saved(again, 0), first);
}

// 256 fields fit a line (254 value columns), 257 do not; a table at 254
// value columns takes no more.
TEST_F(StatsTables, TheLimitsOfATable) {
    std::string header = "\"stats\", \"code\"", line = "\"A\", \"x\"";
    for (int i = 1; i <= 254; ++i) {
        header += ", \"" + std::to_string(i) + "\"";
        line += ", " + std::to_string(i);
    }
    StatsTable t = features({{"A", "x"}});
    ASSERT_TRUE(read(header + "\r\n" + line + "\r\n", t));
    EXPECT_EQ(t.value_columns(), 254u);
    EXPECT_EQ(t.value(0, 254), 254);
    EXPECT_EQ(t.add_column("one more", "stats.get_stats"), 0u);
    EXPECT_EQ(engine::dll_error_routine(), "stats.get_stats");

    engine::clear_dll_error();
    StatsTable u = features({{"A", "x"}});
    EXPECT_FALSE(read("\r\n" + header + ", \"255\"\r\n", u));
    EXPECT_EQ(engine::dll_error_message(),
              "Line 2 of " + path("old.txt") +
                  " holds more than 256 fields: a statistics table holds at most 254 value columns besides its two "
                  "name columns");

    // A sheet's labels the same way, the cell past the last one named.
    engine::Worksheet sheet;
    sheet.name = "Data";
    for (std::size_t c = 0; c <= 256; ++c) sheet.set(0, c, engine::WorkbookCell::of_text(std::to_string(c)));
    StatsTable v = features({{"A", "x"}});
    EXPECT_FALSE(engine::init_statsXLS(sheet, v));
    EXPECT_EQ(engine::dll_error_message(),
              "Row 1 of sheet \"Data\" holds more than 256 fields (IW1 = \"256\" is field 257): a statistics table "
              "holds at most 254 value columns besides its two name columns");
    EXPECT_EQ(engine::dll_error_routine(), "stats.init_statsXLS");
}

// The sheet "Data" of a table of the features A (x) and B (y) and one
// value column: 16 for A, missing for B.
engine::Worksheet sheet_of_a_and_b() {
    StatsTable written = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
    written.set_value(0, written.add_column("1", "test"), 16);
    engine::Worksheet sheet;
    sheet.name = "Data";
    engine::save_statsXLS(sheet, written, 0);
    return sheet;
}

// A cell holding the formula with its stored value, or without one.
engine::WorkbookCell formula_cell(std::string text, std::optional<double> value = std::nullopt) {
    engine::WorkbookCell cell = value ? engine::WorkbookCell::of_number(*value) : engine::WorkbookCell{};
    cell.formula = true;
    cell.formula_text = std::move(text);
    return cell;
}

// The sheet layout: labels in row 1, names as texts, values as the
// numbers the text layout shows; cells outside the table stay.
TEST(StatsSheets, WrittenAndReadBack) {
    StatsTable t = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
    t.set_value(0, t.add_column("1", "test"), 3.14159);
    t.set_value(1, t.add_column("2", "test"), kMissingValue);
    engine::Worksheet sheet;
    sheet.set(10, 10, engine::WorkbookCell::of_text("a note"));
    engine::save_statsXLS(sheet, t, 2);
    EXPECT_EQ(sheet.cell(0, 3).text, "2");
    EXPECT_EQ(sheet.cell(1, 0).text, "A");
    EXPECT_EQ(sheet.cell(1, 2).number, 3.14);
    EXPECT_EQ(sheet.cell(1, 2).decimals, 2);
    EXPECT_EQ(sheet.cell(1, 3).number, kMissingValue);
    EXPECT_EQ(sheet.cell(1, 3).decimals, 0);
    EXPECT_EQ(sheet.cell(10, 10).text, "a note");

    StatsTable again = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
    ASSERT_TRUE(engine::init_statsXLS(sheet, again));
    EXPECT_EQ(again.labels, (std::vector<std::string>{"stats", "code", "1", "2"}));
    EXPECT_EQ(again.rows[0].values, (std::vector<double>{3.14, kMissingValue}));
    EXPECT_EQ(again.rows[1].values, (std::vector<double>{kMissingValue, kMissingValue}));
}

// Numbers as names (a shapefile's positions), texts with blanks and
// controls as values, empty cells as missing; the messages name sheet rows.
TEST(StatsSheets, CellsOfOtherWriters) {
    using engine::WorkbookCell;
    engine::Worksheet sheet;
    const std::vector<std::vector<WorkbookCell>> rows = {
        {WorkbookCell::of_text("zone"),
         WorkbookCell::of_text("name"),
         WorkbookCell::of_text("jan"),
         WorkbookCell::of_text("feb")},
        {WorkbookCell::of_number(1), {}, WorkbookCell::of_text(" 2.5\t\n"), {}},
        {WorkbookCell::of_number(2), {}, WorkbookCell::of_number(7)},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) sheet.set(r, c, rows[r][c]);
    StatsTable t = engine::new_stats_table({{"1", ""}, {"2", ""}, {"3", ""}});
    ASSERT_TRUE(engine::init_statsXLS(sheet, t));
    EXPECT_EQ(t.labels, (std::vector<std::string>{"zone", "name", "jan", "feb"}));
    EXPECT_EQ(t.rows[0].values, (std::vector<double>{2.5, kMissingValue}));
    EXPECT_EQ(t.rows[1].values, (std::vector<double>{7, kMissingValue}));
    EXPECT_EQ(t.rows[2].values, (std::vector<double>{kMissingValue, kMissingValue}));

    StatsTable other = engine::new_stats_table({{"1", ""}, {"3", ""}});
    EXPECT_FALSE(engine::init_statsXLS(sheet, other));
    EXPECT_EQ(engine::dll_error_message(),
              "Feature name [2] in stats file row 3 does not match feature name [3] in map file.");
    EXPECT_EQ(engine::dll_error_routine(), "stats.init_statsXLS");
    engine::clear_dll_error();

    // A sheet with only its header row holds a table of no data rows.
    engine::Worksheet header_only;
    for (std::size_t c = 0; c < rows[0].size(); ++c) header_only.set(0, c, rows[0][c]);
    StatsTable h = engine::new_stats_table({{"1", ""}});
    ASSERT_TRUE(engine::init_statsXLS(header_only, h));
    EXPECT_EQ(h.columns_read, 2u);
    EXPECT_EQ(h.rows[0].values, (std::vector<double>{kMissingValue, kMissingValue}));
}

// The row of a feature without a first name has no cell in column 1: it
// is still a data row when the next feature has no first name and the row
// holds that feature's second name, and the rows below it are read.
// Otherwise the table ends at the first row whose first cell is empty.
TEST(StatsSheets, ARowWithoutAFirstNameBelongsToTheTable) {
    using engine::WorkbookCell;
    StatsTable written = engine::new_stats_table({{"A", "x"}, {"", "y"}, {"C", "z"}});
    const std::size_t column = written.add_column("1", "test");
    for (std::size_t r = 0; r < 3; ++r) written.set_value(r, column, static_cast<double>(r + 1));
    engine::Worksheet sheet;
    sheet.name = "Data";
    engine::save_statsXLS(sheet, written, 0);
    sheet.set(2, 0, {});  // a workbook file holds no cell for an empty text
    sheet.set(6, 0, WorkbookCell::of_text("a note below a gap"));
    sheet.set(4, 5, WorkbookCell::of_text("a note beside the table"));

    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> features;
        std::vector<std::vector<double>> values;  // of each feature; empty: the reading fails
        const char *message = "";
        std::size_t sheet_rows = 0;
    };
    const Case cases[] = {
        {"the map of the table", {{"A", "x"}, {"", "y"}, {"C", "z"}}, {{1}, {2}, {3}}, "", 4},
        {"a longer map", {{"A", "x"}, {"", "y"}, {"C", "z"}, {"D", "w"}}, {{1}, {2}, {3}, {kMissingValue}}, "", 4},
        {"the feature has a name now",
         {{"A", "x"}, {"B", "y"}, {"C", "z"}},
         {{1}, {kMissingValue}, {kMissingValue}},
         "",
         2},
        {"the feature has another second name",
         {{"A", "x"}, {"", "v"}, {"C", "z"}},
         {{1}, {kMissingValue}, {kMissingValue}},
         "",
         2},
        {"a shorter map",
         {{"A", "x"}, {"", "y"}},
         {},
         "Error reading in existing stats file: row 4 holds A4 = \"C\", which is no feature of the map (the map's 2 "
         "features take rows 2 to 3); move it down, leaving a row empty under the table, or use the map the table "
         "was made with"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatsTable t = engine::new_stats_table(c.features);
        const bool read = engine::init_statsXLS(sheet, t);
        EXPECT_EQ(read, !c.values.empty());
        if (read) {
            for (std::size_t r = 0; r < c.values.size(); ++r) EXPECT_EQ(t.rows[r].values, c.values[r]) << r;
            EXPECT_EQ(t.sheet_rows, c.sheet_rows);
        } else {
            EXPECT_EQ(engine::dll_error_message(), c.message);
            EXPECT_EQ(engine::dll_error_routine(), "stats.init_statsXLS");
        }
        engine::clear_dll_error();
    }

    // With no value column, a row of no name at all holds no cell: the
    // table ends there, and the features below keep no values to lose.
    StatsTable names_only = engine::new_stats_table({{"A", "x"}, {"", ""}, {"C", "z"}});
    engine::Worksheet bare;
    engine::save_statsXLS(bare, names_only, 0);
    StatsTable t = engine::new_stats_table({{"A", "x"}, {"", ""}, {"C", "z"}});
    ASSERT_TRUE(engine::init_statsXLS(bare, t));
    EXPECT_EQ(t.columns_read, 0u);
}

// The analyst's cells under the table (a total, a number typed in, a date
// under a note column) do not belong to it: the table ends at the first
// row whose first cell is empty and they stay. Where the table must grow
// into a row that holds such a cell in its columns, it is refused, the
// cell named; a cell beside the table's columns is no hindrance.
TEST(StatsSheets, TheTableEndsWhereItsFirstColumnDoes) {
    using engine::WorkbookCell;
    StatsTable written = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
    const std::size_t column = written.add_column("1", "test");
    written.set_value(0, column, 16);
    written.set_value(1, column, 23);
    written.labels.push_back("note");
    engine::Worksheet table;
    table.name = "Data";
    engine::save_statsXLS(table, written, 0);
    const WorkbookCell total = formula_cell("SUM(C2:C3)", 39);
    const struct {
        const char *what;
        std::size_t row, column;
        WorkbookCell cell;
        std::string named;  // as the refusal names it
    } under[] = {
        {"a total", 3, 2, total, "C4 = SUM(C2:C3)"},
        {"a number typed in", 3, 2, WorkbookCell::of_number(39), "C4 = 39"},
        {"a date under the note column", 3, 3, WorkbookCell::of_text("2026-05-01"), "D4 = \"2026-05-01\""},
        {"a total one row lower", 4, 2, total, "C5 = SUM(C2:C3)"},
    };
    for (const auto &c : under) {
        SCOPED_TRACE(c.what);
        engine::Worksheet sheet = table;
        sheet.set(c.row, c.column, c.cell);
        sheet.set(6, 9, WorkbookCell::of_text("a note beside the table's columns"));
        StatsTable t = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
        ASSERT_TRUE(engine::init_statsXLS(sheet, t)) << engine::dll_error_message();
        EXPECT_EQ(t.sheet_rows, 3u);
        EXPECT_EQ(t.rows[1].values, (std::vector<double>{23, kMissingValue}));
        EXPECT_TRUE(engine::check_sheet_room(sheet, t, 6));
        // Three more features need rows 4 to 6.
        StatsTable longer = engine::new_stats_table({{"A", "x"}, {"B", "y"}, {"C", "z"}, {"D", "w"}, {"E", "v"}});
        ASSERT_TRUE(engine::init_statsXLS(sheet, longer));
        EXPECT_FALSE(engine::check_sheet_room(sheet, longer, 6));
        EXPECT_EQ(engine::dll_error_message(),
                  "row " + std::to_string(c.row + 1) + " holds " + c.named +
                      " under the table; move it down to let the table grow");
        EXPECT_EQ(engine::dll_error_routine(), "stats.init_statsXLS");
        engine::clear_dll_error();
    }

    // A sheet without a table, whose cells lie where the new table goes.
    engine::Worksheet notes;
    notes.set(0, 3, WorkbookCell::of_text("notes"));
    StatsTable fresh = engine::new_stats_table({{"A", "x"}});
    ASSERT_TRUE(engine::init_statsXLS(notes, fresh));
    EXPECT_TRUE(engine::check_sheet_room(notes, fresh, 3));
    EXPECT_FALSE(engine::check_sheet_room(notes, fresh, 4));
    EXPECT_EQ(engine::dll_error_message(),
              "row 1 holds D1 = \"notes\" where the table goes; move it away to make room for the table");
    engine::clear_dll_error();
}

// A row right under the table whose first cell holds anything (a label, a
// number typed in, a total, a feature's name once more) while every feature
// of the map has its row is no row of the table: it is refused, the row
// and the cell named, with what the analyst can do. The row is refused as
// such before its other cells are read (a formula there without its value
// is not what is wrong). A row left empty ends the table before it.
TEST(StatsSheets, ARowUnderTheTableThatNoFeatureTakesIsNamed) {
    using engine::WorkbookCell;
    const engine::Worksheet table = sheet_of_a_and_b();
    const WorkbookCell total = formula_cell("SUM(C2:C3)", 16), uncalculated = formula_cell("SUM(C2:C3)");
    const std::string remedy =
        "; move it down, leaving a row empty under the table, or use the map the table was made with";
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> features;
        std::size_t row;                                          // of the first cell below
        std::vector<std::pair<std::size_t, WorkbookCell>> cells;  // by column
        std::string message;                                      // "": the table is read
    } cases[] = {
        {"a label",
         {{"A", "x"}, {"B", "y"}},
         3,
         {{0, WorkbookCell::of_text("Total")}, {2, WorkbookCell::of_number(16)}},
         "Error reading in existing stats file: row 4 holds A4 = \"Total\", which is no feature of the map (the "
         "map's 2 features take rows 2 to 3)" +
             remedy},
        {"a label beside a formula without its value",
         {{"A", "x"}, {"B", "y"}},
         3,
         {{0, WorkbookCell::of_text("Total")}, {2, uncalculated}},
         "Error reading in existing stats file: row 4 holds A4 = \"Total\", which is no feature of the map (the "
         "map's 2 features take rows 2 to 3)" +
             remedy},
        {"a number typed in",
         {{"A", "x"}, {"B", "y"}},
         3,
         {{0, WorkbookCell::of_number(39)}},
         "Error reading in existing stats file: row 4 holds A4 = 39, which is no feature of the map (the map's 2 "
         "features take rows 2 to 3)" +
             remedy},
        {"a total in the first column",
         {{"A", "x"}, {"B", "y"}},
         3,
         {{0, total}},
         "Error reading in existing stats file: row 4 holds A4 = SUM(C2:C3), which is no feature of the map (the "
         "map's 2 features take rows 2 to 3)" +
             remedy},
        {"a feature's name once more",
         {{"A", "x"}, {"B", "y"}},
         3,
         {{0, WorkbookCell::of_text("A")}},
         "Error reading in existing stats file: row 4 holds A4 = \"A\", a feature whose row lies above it (the map's 2 "
         "features take rows 2 to 3)" +
             remedy},
        {"the table of a longer map",
         {{"A", "x"}},
         3,
         {},
         "Error reading in existing stats file: row 3 holds A3 = \"B\", which is no feature of the map (the map's one "
         "feature takes row 2)" +
             remedy},
        {"a label after a row left empty", {{"A", "x"}, {"B", "y"}}, 4, {{0, WorkbookCell::of_text("Total")}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        engine::Worksheet sheet = table;
        for (const auto &[column, cell] : c.cells) sheet.set(c.row, column, cell);
        StatsTable t = engine::new_stats_table(c.features);
        const bool read = engine::init_statsXLS(sheet, t);
        EXPECT_EQ(read, c.message.empty());
        if (read) {
            EXPECT_EQ(t.sheet_rows, 3u);
            EXPECT_TRUE(engine::check_sheet_room(sheet, t, 4));
        } else {
            EXPECT_EQ(engine::dll_error_message(), c.message);
            EXPECT_EQ(engine::dll_error_routine(), "stats.init_statsXLS");
        }
        engine::clear_dll_error();
    }
}

// A formula whose value the workbook does not store (as some writers leave
// it) cannot be read: the table refuses it where it reads it (a label, a
// name, a value, the first cell under the table), and reads past it
// elsewhere.
TEST(StatsSheets, AFormulaWithoutItsValueIsRefusedWhereTheTableReadsIt) {
    const engine::Worksheet table = sheet_of_a_and_b();
    const engine::WorkbookCell uncalculated = formula_cell("10+6");
    const struct {
        std::size_t row, column;
        bool read;
    } cases[] = {{0, 2, false}, {1, 0, false}, {2, 2, false}, {3, 0, false}, {3, 2, true}, {1, 3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(engine::cell_reference(c.row, c.column));
        engine::Worksheet sheet = table;
        sheet.set(c.row, c.column, uncalculated);
        StatsTable t = engine::new_stats_table({{"A", "x"}, {"B", "y"}});
        EXPECT_EQ(engine::init_statsXLS(sheet, t), c.read);
        if (!c.read) {
            EXPECT_EQ(engine::dll_error_message(),
                      "Cell " + engine::cell_reference(c.row, c.column) +
                          " of sheet \"Data\" holds the formula 10+6 without its value; open the workbook in a "
                          "spreadsheet program and save it, so that the value is stored");
        }
        engine::clear_dll_error();
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
