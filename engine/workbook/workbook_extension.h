// An existing workbook whose first worksheet a table is written into, in
// place: the package is opened, the first worksheet's cells are read, the
// caller changes them, and the workbook is written again with only what
// the change needs changed. Every other entry of the package is copied as
// it is stored. What an extension may write anew:
// - in the first sheet's part, the changed cells, the rows that gain
//   cells, the sheet's dimension, and the stored values of its formulas;
//   every other byte (widths, heights, panes, merges, filters, validation,
//   conditional formats, comments, drawings, controls, embedded objects,
//   extensions, header and footer, outline) stays as it was;
// - in any worksheet's part, the stored values of the formulas that read
//   a cell the table changed, directly or through other formulas, names or
//   sheets (cached_values.h), and nothing else;
// - in the workbook part, the request to calculate on opening;
// - in the styles part, the cell formats that new numbers need;
// - when a formula is written over, the calculation chain goes, with its
//   relationship (in the workbook part's relationships) and its override
//   in [Content_Types].xml.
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
// they are; a cell whose value does not change stays as it is stored, and
// a text that shows a number exactly, written where a number stood, stays
// a number. Writing over a formula removes the calculation chain (the
// spreadsheet rebuilds it). When the table changes, every formula that
// reads a cell it changed loses its stored value and the spreadsheet is
// asked to calculate the workbook anew when it opens it, so that every
// program shows the figures of the new table (cached_values.h); every
// other formula keeps its stored value. A text is written as valid UTF-8
// whatever its bytes (workbook.h says why).
//
// Neither routine touches the engine's pending error: the caller reports.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    // values of formulas with the formulas; an error value or a date stored
    // as text as its text), from the sheet's own data only (sheet_reader.h).
    // Other sheets are neither read nor bounded. False, with the reason in
    // `error`, when the file cannot be opened, is open in a spreadsheet
    // program (workbook_lock.h), is encrypted or is not a workbook, when its
    // package is not whole or not valid (its zip directory, two entries of
    // one name: zip_archive.h), when a part it reads is damaged or not
    // well-formed XML or declares a document type (<!DOCTYPE>, which a
    // workbook's parts may not hold: its entities would be read as nothing),
    // and when the first worksheet holds more than `max_cells` cells, or its
    // texts and the shared texts more than kWorkbookTextPerCell bytes a cell
    // (the error names the sheet where reading stopped, as soon as it
    // passed the bound).
    bool open(const std::string &file_name, std::string &error, std::size_t max_cells = kWorkbookCellsRead,
              std::size_t rows = kWorkbookRows);
    bool is_open() const;

    // Whether the first worksheet is hidden (or very hidden).
    bool sheet_hidden() const;
    // The name of the first other worksheet whose first column holds these
    // texts from its second row on, under a text in its first row: where a
    // table of these names stands; "" for none. A worksheet that cannot be
    // read, or holds more than kWorkbookCellsRead cells, counts as none.
    std::string sheet_with_names(const std::vector<std::string> &names) const;

    // The first worksheet's cells as read, to be changed (only within the
    // rows read).
    Worksheet &sheet();
    const Worksheet &sheet() const;

    // Writes the workbook, with the sheet's cells as they now are, into the
    // stream (open for writing, at its start). The cells of the first
    // `table_rows` rows and `table_columns` columns are those a table
    // wrote: a formula among them is written over as a value typed in is,
    // even when its value is the same. False, with the reason in `error`
    // (what the stream holds then is to be discarded), when a spreadsheet
    // program has opened the workbook since it was read, when the stream
    // cannot be written, when a number is not finite, when the table would
    // write over a part of a formula shared with cells outside it, would
    // change a cell of an array formula or a data table, or would change a
    // locked cell of a protected sheet (as a spreadsheet program would
    // refuse), and when the table changes and a worksheet cannot be read
    // (each is read for its formulas) or the worksheets hold more than
    // kWorkbookCellsRead formulas. False with an empty `error` when the
    // engine's stop request ended the search for the formulas that read
    // the table (cached_values.h).
    bool write(std::FILE *stream, std::size_t table_rows, std::size_t table_columns, std::string &error);

private:
    std::unique_ptr<WorkbookLayout> layout_;
};

}  // namespace engine
