// The stored values of the formulas that could read the table's sheet,
// dropped when the table changes, so that every program that opens the
// workbook computes them anew: a spreadsheet program may show a formula's
// stored value until it is told to calculate (LibreOffice does, the
// workbook's request to calculate on opening notwithstanding), and a
// reader that shows only stored values then shows none rather than a stale
// one.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "workbook/package_writer.h"
#include "workbook/workbook_layout.h"

namespace engine {

// The cells of the table's sheet written anew (row, column).
using CellSet = std::set<std::pair<std::size_t, std::size_t>>;

// Adds to `edits` the edits that drop the stored values (<v>) of every
// formula of the table's sheet but those of the cells written anew, and of
// every formula of the workbook's other worksheets that could read the
// table's sheet (sheet_references.h). False, with `error`, when a
// worksheet cannot be read, is not written in UTF-8, or holds more than
// kWorkbookCellsRead such formulas.
bool drop_cached_values(ZipArchive &zip, const WorkbookLayout &layout, const CellSet &written, PartEdits &edits,
                        std::string &error);

}  // namespace engine
