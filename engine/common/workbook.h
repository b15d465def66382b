// Spreadsheet workbooks (.xlsx): the values of their cells, sheet by sheet.
// No spreadsheet program is involved: workbooks are written with
// libxlsxwriter and read back with minizip and expat (shared and inline
// strings, numbers, booleans and the cached values of formulas). Of their
// formatting only a cell's number of decimals, a sheet's zoom and print
// margins, which tabs are selected and the document's properties are read
// and written.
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
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// The largest sheet a workbook holds: 1048576 rows of 16384 columns.
constexpr std::size_t kWorkbookRows = 1048576;
constexpr std::size_t kWorkbookColumns = 16384;
// A sheet is shown at 10 to 400 percent.
constexpr int kWorkbookMinZoom = 10;
constexpr int kWorkbookMaxZoom = 400;

struct WorkbookCell {
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    std::string text;   // a text cell's text
    double number = 0;  // a number cell's value; a boolean's, 1 (true) or 0 (false)
    // The cell's number format: a number shown with this many decimals
    // ("0", "0.00"); -1: the general format, as the spreadsheet likes. A
    // text or an empty cell keeps the format for a number put there later.
    int decimals = -1;

    static WorkbookCell of_text(std::string text);
    static WorkbookCell of_number(double number, int decimals = -1);
    static WorkbookCell of_boolean(bool value);
    bool empty() const { return kind == Kind::Empty; }  // holds no value (it may hold a format)
    // The cell as text: a text as it stands, a number in its shortest
    // decimal form with a full stop ("3", "2.5", "-9999"), a boolean "TRUE"
    // or "FALSE", an empty cell "".
    std::string as_text() const;
};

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
    int zoom = 100;         // the sheet shown at this percentage, kWorkbookMinZoom to kWorkbookMaxZoom
    bool selected = false;  // its tab is selected (the active sheet's always is)
    // The printed page's margins in inches, at least 0; the header's and
    // the footer's more than 0.
    struct Margins {
        double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75, header = 0.3, footer = 0.3;
        bool operator==(const Margins &) const = default;
    } margins{};

    const WorkbookCell &cell(std::size_t row, std::size_t column) const;
    // Stores the cell; an empty cell without a format removes the one there.
    void set(std::size_t row, std::size_t column, WorkbookCell cell);
};

// The document's properties; an empty text is not written.
struct WorkbookProperties {
    std::string title, subject, author, manager, company, category, keywords, comments, status, hyperlink_base;
    std::int64_t created = 0;  // seconds since 1970 (UTC); 0: the time of writing
};

struct Workbook {
    std::vector<Worksheet> sheets;  // in the workbook's order; the first is the first tab
    // The sheet shown when the workbook opens, and the first tab the tab
    // bar shows (indices into sheets).
    std::size_t active_sheet = 0, first_tab = 0;
    WorkbookProperties properties;
    // Set by reading: the first thing the file holds besides what these
    // structures carry that writing the workbook again would lose ("a
    // formula in sheet \"Sheet1\"", "the part xl/charts/chart1.xml"); empty
    // when they carry all it holds.
    std::string unkept;
};

// A workbook read keeps at most this many cells (those of every sheet
// together, a cell that holds only a format counted too) unless its reader
// says otherwise, and texts of at most kWorkbookTextPerCell bytes a cell on
// average: a few kilobytes of zip archive can unpack to millions of cells.
constexpr std::size_t kWorkbookCellsRead = std::size_t{1} << 20;
constexpr std::size_t kWorkbookTextPerCell = 64;

// Reads every worksheet's cell values (texts, numbers, booleans), the
// decimals of a cell's format that shows a number so ("0", "0.00"), each
// sheet's zoom, print margins and whether its tab is selected, the active
// sheet and the first tab shown, and the document's properties, and notes
// in book.unkept what the file holds that these do not carry: formulas,
// error values, dates, charts, drawings and other parts, fonts, fills,
// borders, other number formats, column widths, row heights, grouped rows,
// merged cells, named ranges, hidden sheets, other view and print settings,
// other document properties. The place and size of the workbook's window,
// and a sheet's selection and scrolled position, are where a person left
// the workbook, which every save writes anew: they are not kept. False,
// with the reason in `error`, when the file cannot be
// opened or is not a workbook, when a part declares a document type
// (<!DOCTYPE>, which a workbook's parts may not hold: its entities would
// be read as nothing), and when the workbook holds more than `max_cells`
// cells or their texts more than kWorkbookTextPerCell bytes a cell (the
// error names the sheet where reading stopped, as soon as it passed the
// bound).
bool read_workbook(const std::string &file_name, Workbook &book, std::string &error,
                   std::size_t max_cells = kWorkbookCellsRead);

// The bytes of an .xlsx file holding the workbook (at least one sheet: an
// empty workbook gets one empty sheet). False, with the reason in `error`,
// when a sheet name, a cell, a zoom or print margins cannot be written, or
// when the active sheet or the first tab is none of its sheets.
bool workbook_bytes(const Workbook &book, std::string &bytes, std::string &error);

}  // namespace engine
