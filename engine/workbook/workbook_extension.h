// An existing workbook whose first worksheet a table is written into, in
// place: the package is opened, the first worksheet's cells are read, the
// caller changes them, and the workbook is written again with only what
// the change needs changed. Every other entry of the package is copied as
// it is stored; in the sheet's part only the changed cells, the rows that
// gain cells and the sheet's dimension are written anew, every other byte
// (widths, heights, panes, merges, filters, validation, conditional
// formats, comments, drawings, header and footer, outline) stays as it was.
//
//     WorkbookExtension book;
//     if (!book.open(path, error, most_cells, rows)) report(error);
//     book.sheet().set(0, 3, WorkbookCell::of_text("Jan"));
//     if (!book.write(output.binary().handle(), table_rows, table_columns, error)) report(error);
//
// What a written cell shows: a cell the table writes over keeps its own
// style; a cell without one takes the style its row or its column gives,
// and a number with neither shows its WorkbookCell::decimals (one cell
// format per number of decimals, added to the styles once and used again
// after). Texts are written as inline texts, so the shared texts stay as
// they are. Writing over a formula removes the calculation chain (the
// spreadsheet rebuilds it); every extension asks the spreadsheet to
// calculate the workbook anew when it opens it, so that formulas that read
// the table show its new values.
//
// Neither routine touches the engine's pending error: the caller reports.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "workbook/workbook.h"

namespace engine {

struct WorkbookLayout;

class WorkbookExtension {
public:
    WorkbookExtension();
    ~WorkbookExtension();
    WorkbookExtension(const WorkbookExtension &) = delete;
    WorkbookExtension &operator=(const WorkbookExtension &) = delete;

    // Reads the first worksheet (the first sheet of the workbook's list that
    // is a worksheet, as a spreadsheet's Worksheets(1)): the values of the
    // cells of its first `rows` rows (texts, numbers, booleans, the cached
    // values of formulas; an error value or a date stored as text as its
    // text). Other sheets are neither read nor bounded. False, with the
    // reason in `error`, when the file cannot be opened, is open in a
    // spreadsheet program (workbook_lock.h), is encrypted or is not a
    // workbook, when its package is not whole or not valid (its zip
    // directory, two entries of one name: zip_archive.h), when a part it
    // reads is damaged or not well-formed XML or declares a document type
    // (<!DOCTYPE>, which a workbook's parts may not hold: its entities would
    // be read as nothing), and when the first worksheet holds more than
    // `max_cells` cells, or its texts and the shared texts more than
    // kWorkbookTextPerCell bytes a cell (the error names the sheet where
    // reading stopped, as soon as it passed the bound).
    bool open(const std::string &file_name, std::string &error, std::size_t max_cells = kWorkbookCellsRead,
              std::size_t rows = kWorkbookRows);
    bool is_open() const;

    // The first worksheet's cells as read, to be changed (only within the
    // rows read).
    Worksheet &sheet();
    const Worksheet &sheet() const;

    // Writes the workbook, with the sheet's cells as they now are, into the
    // stream (open for writing, at its start). The cells of the first
    // `table_rows` rows and `table_columns` columns are those a table
    // wrote: a formula among them is written over as a value typed in is,
    // even when its value is the same. False, with the reason in `error`,
    // when a spreadsheet program has opened the workbook since it was read,
    // when the stream cannot be written, when a number is not finite, and
    // when the table would write over a part of a formula shared with
    // cells outside it (or of an array formula).
    bool write(std::FILE *stream, std::size_t table_rows, std::size_t table_columns, std::string &error);

private:
    std::unique_ptr<WorkbookLayout> layout_;
};

}  // namespace engine
