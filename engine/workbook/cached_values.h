// The stored values of the formulas that read a cell the table changed,
// dropped when the table changes, so that every program that opens the
// workbook computes them anew: a spreadsheet program may show a formula's
// stored value until it is told to calculate (LibreOffice does, the
// workbook's request to calculate on opening notwithstanding), and a
// reader that shows only stored values then shows none rather than a stale
// one. Every other formula keeps its stored value, so that such a reader
// still shows it.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "workbook/package_writer.h"
#include "workbook/workbook_layout.h"

namespace engine {

// Cells of the table's sheet (row, column).
using CellSet = std::set<std::pair<std::size_t, std::size_t>>;

// Adds to `edits` the edits that drop the stored values (<v>) of every
// formula of the workbook's worksheets that reads one of the `changed`
// cells of the table's sheet, directly or through other formulas, names
// or sheets (formula_dependencies.h): of an array formula or a data table,
// those of every cell it fills, as the spreadsheet computes them all anew.
// The formulas of the cells `written` over are the table's values now, and
// neither read nor dropped. False, with `error`, when a worksheet cannot be
// read or is not written in UTF-8 where a value goes, or the worksheets
// hold more than kWorkbookCellsRead formulas (each other cell that an
// array formula or a data table fills counted as one); false with an empty
// `error` when the engine's stop request ended the search for those
// formulas (it shows its progress meanwhile).
bool drop_cached_values(ZipArchive &zip, const WorkbookLayout &layout, const CellSet &changed, const CellSet &written,
                        PartEdits &edits, std::string &error);

}  // namespace engine
