// Spreadsheet workbooks (.xlsx): the values of their cells, sheet by sheet.
// No spreadsheet program is involved: workbooks are written with
// libxlsxwriter and read back with minizip and expat (shared and inline
// strings, numbers, booleans and the cached values of formulas). Formatting
// other than a number's decimals is neither read nor written.
//
//     Workbook book;
//     book.sheets.push_back({"Sheet1", {}});
//     book.sheets[0].set(0, 0, WorkbookCell::of_text("stats"));
//     book.sheets[0].set(1, 2, WorkbookCell::of_number(3, 2));  // shown as 3.00
//     std::string bytes, error;
//     if (!workbook_bytes(book, bytes, error)) report(error);
//
// Neither routine touches the engine's pending error: the caller reports.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct WorkbookCell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::string text;   // a text cell's text
    double number = 0;  // a number cell's value
    int decimals = -1;  // a number shown with this many decimals; -1: as the spreadsheet likes

    static WorkbookCell of_text(std::string text);
    static WorkbookCell of_number(double number, int decimals = -1);
    bool empty() const { return kind == Kind::Empty; }
    // The cell as text: a text as it stands, a number in its shortest
    // decimal form with a full stop ("3", "2.5", "-9999"), an empty cell "".
    std::string as_text() const;
};

// One worksheet: rows[r][c] is the cell of row r + 1, column c + 1 as a
// spreadsheet numbers them. Only cells that hold a value are stored, so a
// sheet of a few cells far out (column XFD, row 1048576) takes no more
// room than those cells; the cells missing are empty.
struct Worksheet {
    std::string name;  // empty: the writer's default ("Sheet1", ...)
    std::map<std::size_t, std::map<std::size_t, WorkbookCell>> rows;
    // column_widths[c]: the width of column c + 1 in characters, written
    // only; 0 or no entry leaves the spreadsheet's default.
    std::vector<double> column_widths{};

    const WorkbookCell &cell(std::size_t row, std::size_t column) const;
    // Stores the cell; an empty cell removes the one there.
    void set(std::size_t row, std::size_t column, WorkbookCell cell);
};

struct Workbook {
    std::vector<Worksheet> sheets;  // in the workbook's order; the first is the first tab
    // Set by reading: the first thing the file holds besides its cells'
    // values and their decimals that writing the workbook again would lose
    // ("a formula in sheet \"Sheet1\"", "the part xl/charts/chart1.xml");
    // empty when the values are all it holds.
    std::string unkept;
};

// The largest sheet a workbook holds: 1048576 rows of 16384 columns.
constexpr std::size_t kWorkbookRows = 1048576;
constexpr std::size_t kWorkbookColumns = 16384;

// Reads every worksheet's cell values, a number with the decimals of a
// format that shows it so ("0", "0.00"), and notes in book.unkept what the
// file holds that the values do not carry: formulas, charts, drawings and
// other parts, fonts, fills, borders, other number formats, column widths,
// row heights, merged cells, named ranges, hidden sheets. False, with the
// reason in `error`, when the file cannot be opened or is not a workbook.
bool read_workbook(const std::string &file_name, Workbook &book, std::string &error);

// The bytes of an .xlsx file holding the workbook (at least one sheet: an
// empty workbook gets one empty sheet). False, with the reason in `error`,
// when a sheet name or a cell cannot be written.
bool workbook_bytes(const Workbook &book, std::string &bytes, std::string &error);

}  // namespace engine
