// Which formulas of a workbook read a cell that changed, directly or
// through other formulas, defined names or sheets: the references are
// followed until nothing more changes. A formula that could read anything
// (formula_references.h: INDIRECT, OFFSET, another workbook) reads what
// changed; a defined name reads what its definition reads (an unqualified
// or relative reference in it on any sheet, in any row or column it could
// move to); a reference to a sheet the workbook does not have reads
// nothing. An array formula that reads a change changes every cell it
// fills.
//
//     FormulaDependencies graph(layout.sheets, layout.defined_names);
//     graph.add({.sheet = 1, .row = 0, .column = 1, .reads = formula_references("Data!C2*2")});
//     graph.change(0, 1, 2);                 // Data!C2
//     const std::vector<bool> stale = graph.readers();   // {true}
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "workbook/formula_references.h"
#include "workbook/workbook_layout.h"

namespace engine {

// A formula of the workbook: its sheet (its place in the workbook's list
// of sheets), its cell, what it reads, and for an array formula or a data
// table the cells it fills.
struct FormulaCell {
    std::size_t sheet = 0, row = 0, column = 0;
    FormulaReferences reads;
    std::optional<CellRange> fills;
};

class FormulaDependencies {
public:
    FormulaDependencies(const std::vector<SheetEntry> &sheets,
                        const std::vector<std::pair<std::string, std::string>> &defined_names);

    void add(FormulaCell formula);
    // A cell whose value changed.
    void change(std::size_t sheet, std::size_t row, std::size_t column);
    // Whether each formula, in the order added, reads a changed cell.
    std::vector<bool> readers();

private:
    // A rectangle of cells on the sheets first to last of the list.
    struct Area {
        std::size_t first_sheet, last_sheet;
        CellRange cells;
    };
    struct Reads {
        std::vector<Area> areas;
        bool unknown = false;
    };
    struct Formula {
        FormulaCell cell;
        Reads reads;
    };

    // What the references read, from a formula of the sheet (none for a
    // defined name, whose unqualified references may stand on any sheet).
    void resolve(const FormulaReferences &references, std::optional<std::size_t> sheet, Reads &out);
    // What a defined name reads, its own names followed.
    const Reads &name_reads(const std::string &name);
    bool reads_change(const Reads &reads) const;
    void mark(const Formula &formula);

    std::map<std::string, std::size_t> sheet_index_;  // by upper-cased name
    std::size_t sheet_count_ = 0;
    std::map<std::string, std::vector<std::string>> definitions_;  // upper-cased name: its texts
    std::map<std::string, Reads> names_;                           // followed, or being followed
    std::set<std::string> following_;                              // names being followed
    std::vector<Formula> formulas_;
    std::vector<std::set<std::pair<std::size_t, std::size_t>>> changed_;  // per sheet (row, column)
    std::vector<Area> changed_areas_;                                     // cells filled by array formulas
};

}  // namespace engine
