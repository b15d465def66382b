// Which formulas of a workbook read a cell that changed, directly or
// through other formulas, defined names or sheets. A formula that could
// read anything (formula_references.h: INDIRECT, OFFSET, another workbook)
// reads what changed; a defined name reads what its definition reads (an
// unqualified or relative reference in it on any sheet, in any row or
// column it could move to), and one that stands for itself, through
// others, or is nested deeper than a workbook sensibly nests names, reads
// anything; a word that reads as a cell and is also a defined name (tot2)
// reads both; a reference to a sheet the workbook does not have reads
// nothing. An array formula that reads a change changes every cell it
// fills.
//
// Sheets and names are found as a spreadsheet program finds them
// (spreadsheet_names.h), each by its own spelling: two sheets that the
// program keeps apart (Kelvin with the letter K and with the Kelvin sign)
// stay apart. A name is looked up in a scope: a name that a formula uses
// unqualified is that of its sheet's scope, or else the workbook's; one
// used in a name's definition that of the name's own scope (a sheet's,
// or else the workbook's; the workbook's alone for a name of the
// workbook's); Data!zones is the name of the sheet Data's scope alone.
// Where the program would take two names as one, so does the search,
// reading both: two sheets of one name in capitals (a workbook may hold
// them, as another writer made it) are read as a range of sheets from the
// first to the last, and the definitions of one name in one scope are one
// name, which reads what any of them reads. The scopes of such sheets stay
// apart, as LibreOffice keeps them: it renames the later sheet on opening
// ("AB" beside "ab" becomes "AB -1"), so a name of the scope of one
// (localSheetId, a place in the list of sheets) is no name of the other,
// where the workbook's name of that spelling counts; and a name after a
// sheet's name (AB!nm) is that of the first sheet so named.
//
// The program may have been set to Turkish, where i and İ are one letter
// and ı and I another: the search finds what a name means in either
// locale, by keys in which the four i's are one letter
// (any_locale_spreadsheet_name_key), as it finds two sheets or names of
// one key. 'izmir'!A1 reads the sheet İzmir; a formula's unqualified name
// is also the workbook's unless its sheet's scope holds the name by the
// key of each locale (spreadsheet_name_key and
// turkish_spreadsheet_name_key), where neither looks further. So the
// search finds every formula that a program in either locale computes
// from a change, and at worst a few more, whose stored values go for the
// cost of a calculation alone.
//
// The search is one pass over a worklist: what every formula and name
// reads is indexed by sheet, rows and columns (area_index.h), and each
// changed cell, and each formula found, takes its readers out of the
// index; names are nodes of their own, which hand a change on to the
// formulas and names that use them. Its work grows with the formulas and
// references of the workbook (times the depth of the index), however the
// formulas chain across sheets.
//
//     FormulaDependencies graph(layout.sheets, layout.defined_names);
//     graph.add({.sheet = 1, .row = 0, .column = 1, .reads = formula_references("Data!C2*2")});
//     graph.change(0, 1, 2);                 // Data!C2
//     const std::vector<bool> stale = *graph.readers();   // {true}
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Told now and then how far a search is (done out of total); true asks it
// to stop.
using SearchProgress = std::function<bool(std::size_t done, std::size_t total)>;

class FormulaDependencies {
public:
    FormulaDependencies(const std::vector<SheetEntry> &sheets, const std::vector<DefinedName> &defined_names);

    void add(FormulaCell formula);
    // A cell whose value changed.
    void change(std::size_t sheet, std::size_t row, std::size_t column);
    // Whether each formula, in the order added, reads a changed cell; none
    // when `progress` asked to stop.
    std::optional<std::vector<bool>> readers(const SearchProgress &progress = {});
    // The work of the last search: the references indexed, the nodes of
    // the index visited, the readers found and the formulas and names
    // marked.
    std::size_t work() const { return work_; }

private:
    // A rectangle of cells on the sheets first to last of the list, read by
    // a node (a name's number, or the names' count plus a formula's).
    struct Area {
        std::size_t first_sheet, last_sheet;
        CellRange cells;
        std::uint32_t reader;
    };
    struct Formula {
        std::size_t sheet, row, column;
        std::optional<CellRange> fills;
    };
    struct Use {
        std::uint32_t name, user;
    };
    // The sheets of one key (any_locale_spreadsheet_name_key): the first
    // and the last of them in the list of sheets.
    struct SheetSpan {
        std::size_t first, last;
    };

    // Indexes what the references read, for `node`, from a formula of the
    // sheet (none for a defined name, whose unqualified references may
    // stand on any sheet), its unqualified names looked up in the scope of
    // the sheet `scope` (none: the workbook's).
    void resolve(const FormulaReferences &references, std::optional<std::size_t> sheet,
                 std::optional<std::size_t> scope, std::uint32_t node);
    // The sheets a sheet's name names (none when the workbook has none of
    // that name).
    const SheetSpan *sheets_named(const std::string &name) const;
    // Adds to the uses the names that `user` reaches by `reference`,
    // written in the scope of the sheet `scope` (none: the workbook's).
    void use_names(const NameReference &reference, std::optional<std::size_t> scope, std::uint32_t user);
    // Marks as reading anything the names that stand for themselves or
    // nest deeper than kNameDepth.
    void unfollowed_names();

    // The scopes of the sheets a sheet's name names, as a program of
    // either locale finds the sheet: the first sheet of the name's key in
    // each locale (and in any locale); none when the workbook has no sheet
    // of that name.
    std::vector<std::size_t> scopes_named(const std::string &name) const;

    // Sheets by their keys in any locale; the first sheet of each key of a
    // locale (spreadsheet_name_key, turkish_spreadsheet_name_key). A
    // sheet's scope in the search is its place in the list of sheets,
    // kWorkbookScope the workbook's.
    static constexpr std::size_t kWorkbookScope = SIZE_MAX;
    std::map<std::string, SheetSpan> sheet_index_;
    std::map<std::string, std::size_t> first_sheet_, first_turkish_sheet_;
    // The defined names by scope and key in any locale: a node each, the
    // first nodes. Their own scopes with their keys of each locale.
    using ScopedKey = std::pair<std::size_t, std::string>;
    std::size_t sheet_count_ = 0, name_count_ = 0;
    std::map<ScopedKey, std::uint32_t> name_index_;
    std::set<ScopedKey> names_, turkish_names_;
    std::vector<Area> areas_;
    std::vector<Use> uses_;
    std::vector<bool> unknown_;  // per node: reads anything
    std::vector<Formula> formulas_;
    std::vector<Area> changes_;
    std::size_t work_ = 0;
};

}  // namespace engine
