// Statistics tables: one row per map feature with its two names and one
// value column per image, as a text file or as the first worksheet of a
// workbook. An existing table is read back into the rows of the map's
// features, the new images' columns are appended, and the whole table is
// written again, so a series of commands builds a table column by column.
//
// Texts are written as UTF-8. Text layout, lines ending with CR LF:
//     "stats", "code", "1", "2"
//     "A", "x",     3,    12
//     "B", "y",     7, -9999
// Labels and names in double quotes joined by a comma and a blank; a
// missing value is -9999, any other value is written with D decimals
// right-aligned in 5 characters when D is 2 or less, in 10 when D is 3 or
// more (a longer number takes the room it needs).
//
// Workbook layout: the labels in row 1, then one row per feature with its
// names as texts and its values as numbers shown with D decimals (-9999,
// missing, without decimals); the values are those the text layout shows.
// An empty name leaves its cell empty. A cell that already has a number
// format keeps it. Cells of the sheet outside the table, and the other
// sheets, are kept.
//
// Failures set the pending error under "stats.<routine>" and return false.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/files.h"
#include "workbook/workbook.h"

namespace engine {

// A table holds at most this many value columns (with the two name
// columns, 256 labels).
constexpr std::size_t kMaxValueColumns = 254;
constexpr std::size_t kMaxTableFields = kMaxValueColumns + 2;
constexpr std::size_t kStatsLabelLength = 20;

struct StatsRow {
    std::string name1;
    std::string name2;
    std::vector<double> values;  // values[j - 1] is value column j; absent ones are missing
};

struct StatsTable {
    // Entry 0 heads the first name column, 1 the second, j + 1 value column j.
    std::vector<std::string> labels{"stats", "code"};
    std::vector<StatsRow> rows;    // one per feature, in the map's order
    std::size_t columns_read = 0;  // value columns of the existing table
    // Rows of a workbook's sheet that the existing table takes, its labels'
    // included (0: none).
    std::size_t sheet_rows = 0;

    std::size_t value_columns() const { return labels.size() - 2; }
    // The value of a row in value column j (from 1); -9999 when none was set.
    double value(std::size_t row, std::size_t column) const;
    void set_value(std::size_t row, std::size_t column, double value);
    // Appends a value column labelled with the label cut to 20 characters,
    // missing in every row, and returns its number. Fails (0, pending error
    // under `routine`) when the table already holds 254 value columns.
    std::size_t add_column(const std::string &label, const char *routine);
};

// A table of the features' names and no columns yet.
StatsTable new_stats_table(const std::vector<std::pair<std::string, std::string>> &names);

// Reads an existing text table, open for reading at its start, into the
// table's rows (labels and columns_read too). A byte-order mark before the
// first line is dropped; each line is read as UTF-8 where valid, else as
// Latin-1 (text_encoding.h), so a table written from a Latin-1 map, in
// either encoding, matches that map's names (which are read the same way);
// labels keep 20 characters, names 255. A file of nothing but blanks, tabs
// and line ends holds no table. A first line with more than
// two double quotes is the header; otherwise the first line is already
// data and the labels are "stats", "1", "2", ... Each data line belongs to
// the next feature and must begin with its first name (quoted names may
// hold commas); values that are not numbers read as -9999. False with the
// pending error (routine "stats.init_stats") when a data line names
// another feature ("Feature name [C] in stats file row 3 does not match
// feature name [B] in map file."), when there are more data lines than
// features (the line named, with what to do: "Error reading in existing
// stats file: line 5 holds "Total", which is no feature of the map (...);
// remove the line, ..."), when a line has more than 256 fields (the line
// named), or when the file cannot be read (the file and the reason).
bool init_stats(TextFile &file, StatsTable &table);

// The same for the first worksheet of a workbook (routine
// "stats.init_statsXLS"): labels from row 1 up to its first empty cell,
// data rows from row 2 up to the first row whose first cell is empty
// (but for the row of a feature without a first name, which holds that
// feature's second name and values in the table's columns); the rows named
// in the messages are the sheet's own. A row under the table whose first
// cell holds anything (a label, a total) once every feature has its row is
// refused, the row and the cell named, with what to do: "Error reading in
// existing stats file: row 6 holds A6 = "Total", which is no feature of
// the map (the map's 4 features take rows 2 to 5); move it down, leaving a
// row empty under the table, ...". Fails too when row 1 holds more than
// 256 labels, and when a cell it reads holds a formula whose value the
// workbook does not store ("Cell C2 of sheet "Data" holds the formula
// 10+6 without its value; ...").
bool init_statsXLS(const Worksheet &sheet, StatsTable &table);

// Whether the table, written with `columns` columns, finds room in the
// sheet: the rows it grows into (below the rows it took when it was read)
// hold no value and no formula in those columns. False with the pending
// error (routine "stats.init_statsXLS") naming the first such cell: "row 4
// holds C4 = SUM(C2:C3) under the table; move it down to let the table
// grow".
bool check_sheet_room(const Worksheet &sheet, const StatsTable &table, std::size_t columns);

// Writes the whole table in the text layout with D decimals.
void save_stats(TextFile &file, const StatsTable &table, int decimals);

// Writes the whole table into the sheet, over the values of the cells it
// held before (their number formats stay). A feature's name that reads as
// a number exactly ("104") is written as that number, as a spreadsheet
// program stores a text given to a cell, unless the table read keeps a
// name of that column that reads as a number as a text; the labels stay
// texts.
void save_statsXLS(Worksheet &sheet, const StatsTable &table, int decimals);

// Cells a workbook may hold beside the largest table of a map (notes,
// other sheets).
constexpr std::size_t kCellsBesideTable = 65536;
// The most cells a workbook extended with a table of `features` features
// is read with: the largest such table (a label row and a row per feature,
// 256 columns each) and kCellsBesideTable more.
std::size_t stats_workbook_cells(std::size_t features);

// One value as the text layout writes it ("    3", " 3.00", "-9999").
std::string stats_value_text(double value, int decimals);

}  // namespace engine
