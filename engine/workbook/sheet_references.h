// Which formulas of a workbook could read one of its sheets: those that
// name the sheet (Data!C2, 'My data'!C2:C9, a range of sheets First:Last!C2
// that spans it), that use a defined name standing for cells of it (at any
// remove), or that build their references from texts (INDIRECT), whose
// targets cannot be told from the formula. A formula that only might read
// the sheet counts as one that does: what the answer decides is whether a
// formula's stored value may be stale.
//
//     SheetReferences table("Data", layout.sheets, layout.defined_names);
//     if (table.read_by("SUM(Data!C2:C9)")) drop_the_cached_value();
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook/workbook_layout.h"

namespace engine {

class SheetReferences {
public:
    SheetReferences(const std::string &sheet, const std::vector<SheetEntry> &sheets,
                    const std::vector<std::pair<std::string, std::string>> &defined_names);

    // Whether the formula (as a workbook stores it, without its "=") could
    // read the sheet.
    bool read_by(std::string_view formula) const;

private:
    // Whether the formula names the sheet itself or builds references
    // from texts, defined names left aside.
    bool names_sheet(std::string_view formula) const;
    // Whether the sheet named (a name as written before "!", its quotes
    // undone) is the sheet or a range of sheets that spans it.
    bool is_sheet(std::string_view named) const;

    std::string sheet_;               // upper-cased
    std::vector<std::string> order_;  // every sheet's name, upper-cased, in the workbook's order
    std::set<std::string> names_;     // defined names that stand for cells of the sheet, upper-cased
};

}  // namespace engine
