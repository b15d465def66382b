// What a formula reads, as a workbook stores it (without its "="): the
// cells and ranges it names (B2, $C$2:C9, C:C, 2:5), on its own sheet or
// another ('My data'!C2, Data!A:A, a range of sheets First:Last!C2), the
// defined names it uses (a word that reads as a cell, such as tot2, is
// also kept as a name it may be), and whether it builds a reference the formula
// alone cannot tell (INDIRECT or OFFSET, a reference to another workbook
// [1]Data!C2, a table's structured reference, a range operator between
// anything but two cells). Texts in double quotes are no references. A
// function's name may stand apart from its "(" by blanks (INDIRECT (A1)).
// Sheet names and defined names come as written (a quote doubled in a
// quoted name read as one): whoever looks them up compares them as a
// spreadsheet program does (spreadsheet_names.h).
//
//     const FormulaReferences read = formula_references("SUM(Data!C2:C9)+Zones");
//     // read.areas: Data!C2:C9; read.names: Zones; read.unknown: false
//
// The parser errs on the side of reading: what it cannot tell for sure
// makes the formula one that could read anything (`unknown`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_reference.h"

namespace engine {

// A rectangle of cells on one sheet or a range of sheets. A whole column
// spans every row (and a whole row every column); a corner without its
// "$" moves when the formula is copied to another cell (a shared formula).
struct ReferenceArea {
    // The sheets named, as written ("" for the formula's own sheet;
    // last_sheet == first_sheet but for First:Last).
    std::string first_sheet, last_sheet;
    CellRange cells;
    bool first_row_fixed = true, first_column_fixed = true, last_row_fixed = true, last_column_fixed = true;

    // The area as the formula copied `rows` rows down and `columns`
    // columns right reads it (its corners kept within the sheet).
    ReferenceArea shifted(long rows, long columns) const;
};

// A defined name used, and the sheets written before it (Data!zones: the
// name of the sheet Data's scope; "" for none: the name of the formula's
// sheet, or else of the workbook).
struct NameReference {
    std::string first_sheet, last_sheet;
    std::string name;
};

struct FormulaReferences {
    std::vector<ReferenceArea> areas;
    std::vector<NameReference> names;  // defined names used
    // The cells written without "$" among the areas (tot2 of "TOT2*2"): a
    // defined name spelled like a cell is read as well.
    std::vector<NameReference> cell_like_names;
    bool unknown = false;  // it may read any cell of the workbook
};

FormulaReferences formula_references(std::string_view formula);

}  // namespace engine
