// Spreadsheet workbooks (.xlsx): the values of their cells. No
// spreadsheet program is involved: a new workbook is written with
// libxlsxwriter; an existing one is read and extended in place with
// minizip and expat (workbook_extension.h). Of a cell's formatting only
// its number of decimals is written, and of a sheet's the widths of its
// columns.
//
// Both writers, this one and the extension, write a sheet name or a
// cell's text as valid UTF-8 whatever bytes it holds: bytes that are not
// valid UTF-8 are read as Latin-1 (text_to_utf8, text_encoding.h). The
// texts the engine reads are UTF-8 already and pass unchanged; the writers
// decide again all the same, since a workbook is XML, where one invalid
// byte makes a spreadsheet refuse the whole file, and the texts of a
// Workbook are its caller's.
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
#include <string_view>
#include <vector>

namespace engine {

// The largest sheet a workbook holds: 1048576 rows of 16384 columns.
constexpr std::size_t kWorkbookRows = 1048576;
constexpr std::size_t kWorkbookColumns = 16384;
// The most decimals a number format shows.
constexpr int kWorkbookDecimals = 30;

struct WorkbookCell {
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    std::string text;   // a text cell's text
    double number = 0;  // a number cell's value; a boolean's, 1 (true) or 0 (false)
    // The cell's number format: a number shown with this many decimals
    // ("0", "0.00"); -1: the general format, as the spreadsheet likes. A
    // text or an empty cell keeps the format for a number put there later.
    int decimals = -1;
    // Whether the value is a formula's, as read from a workbook, and the
    // formula as the workbook stores it ("SUM(C2:C3)"; empty for a cell
    // that shares the formula of another). A formula never calculated
    // holds no value. A new workbook is written with values alone.
    bool formula = false;
    std::string formula_text{};

    static WorkbookCell of_text(std::string text);
    static WorkbookCell of_number(double number, int decimals = -1);
    static WorkbookCell of_boolean(bool value);
    bool empty() const { return kind == Kind::Empty; }        // holds no value (it may hold a format or a formula)
    bool uncalculated() const { return formula && empty(); }  // a formula whose value was never stored
    // The cell as text: a text as it stands, a number in its shortest
    // decimal form with a full stop ("3", "2.5", "-9999"), a boolean "TRUE"
    // or "FALSE", an empty cell "".
    std::string as_text() const;
};

// The number a text shows exactly, as a spreadsheet program stores a text
// typed in that reads as a number ("104", "-2.5"); false for a text that
// would not come back as itself ("007", "1e3", " 5") or is no number.
bool shows_number(const std::string &text, double &number);

// One worksheet: rows[r][c] is the cell of row r + 1, column c + 1 as a
// spreadsheet numbers them. Only cells that hold a value or a format are
// stored, so a sheet of a few cells far out (column XFD, row 1048576) takes
// no more room than those cells; the cells missing are empty.
struct Worksheet {
    std::string name;  // empty: the writer's default ("Sheet1", ...)
    std::map<std::size_t, std::map<std::size_t, WorkbookCell>> rows;
    // column_widths[c]: the width of column c + 1 in characters, written
    // only; 0 or no entry leaves the spreadsheet's default.
    std::vector<double> column_widths{};

    const WorkbookCell &cell(std::size_t row, std::size_t column) const;
    // Stores the cell; an empty cell without a format or a formula removes
    // the one there.
    void set(std::size_t row, std::size_t column, WorkbookCell cell);
};

struct Workbook {
    std::vector<Worksheet> sheets;  // in the workbook's order; the first is the first tab
};

// The code of the number format that shows a number with so many decimals
// ("0", "0.00"), at most kWorkbookDecimals.
std::string number_format_code(int decimals);

// A workbook's first sheet is read up to this many cells (a cell that
// holds only a format counted too) unless its reader says otherwise, and
// texts of at most kWorkbookTextPerCell bytes a cell on average: a few
// kilobytes of zip archive can unpack to millions of cells.
constexpr std::size_t kWorkbookCellsRead = std::size_t{1} << 20;
constexpr std::size_t kWorkbookTextPerCell = 64;

// The bytes of an .xlsx file holding the workbook (at least one sheet: an
// empty workbook gets one empty sheet), built in a scratch file of the
// temporary folder (the first of TMPDIR, TMP, TEMP and TEMPDIR that is set,
// else /tmp). False, with the reason in `error`, when a sheet name or a
// cell cannot be written, or when the scratch file cannot be made, written
// or read back (the folder and the system's reason: "no temporary file can
// be made for it in the folder /scratch (TMPDIR): Permission denied").
bool workbook_bytes(const Workbook &book, std::string &bytes, std::string &error);

}  // namespace engine
