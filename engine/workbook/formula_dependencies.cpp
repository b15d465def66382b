#include "workbook/formula_dependencies.h"

#include <algorithm>

#include "common/text.h"
#include "workbook/workbook.h"

namespace engine {
namespace {

// Names followed within names at most.
constexpr std::size_t kNameDepth = 64;

bool overlaps(const CellRange &a, const CellRange &b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_column <= b.last_column &&
           b.first_column <= a.last_column;
}

}  // namespace

FormulaDependencies::FormulaDependencies(const std::vector<SheetEntry> &sheets,
                                         const std::vector<std::pair<std::string, std::string>> &defined_names)
    : sheet_count_(sheets.size()), changed_(sheets.size()) {
    for (std::size_t i = 0; i < sheets.size(); ++i) sheet_index_.emplace(upper_ascii(sheets[i].name), i);
    // A name defined for several sheets reads what any of them reads.
    for (const auto &[name, text] : defined_names) definitions_[upper_ascii(name)].push_back(text);
}

void FormulaDependencies::resolve(const FormulaReferences &references, std::optional<std::size_t> sheet, Reads &out) {
    out.unknown |= references.unknown;
    for (const ReferenceArea &area : references.areas) {
        Area resolved{0, sheet_count_ == 0 ? 0 : sheet_count_ - 1, area.cells};
        if (!area.first_sheet.empty()) {
            const auto first = sheet_index_.find(area.first_sheet), last = sheet_index_.find(area.last_sheet);
            if (first == sheet_index_.end() || last == sheet_index_.end()) continue;  // no sheet of this workbook
            resolved.first_sheet = std::min(first->second, last->second);
            resolved.last_sheet = std::max(first->second, last->second);
        } else if (sheet) {
            resolved.first_sheet = resolved.last_sheet = *sheet;
        }
        if (!sheet) {
            // A name's relative reference moves with the cell that uses it.
            CellRange &c = resolved.cells;
            if (!area.first_row_fixed || !area.last_row_fixed) c.first_row = 0, c.last_row = kWorkbookRows - 1;
            if (!area.first_column_fixed || !area.last_column_fixed)
                c.first_column = 0, c.last_column = kWorkbookColumns - 1;
        }
        out.areas.push_back(resolved);
    }
    for (const std::string &name : references.names) {
        const Reads &named = name_reads(name);
        out.unknown |= named.unknown;
        out.areas.insert(out.areas.end(), named.areas.begin(), named.areas.end());
    }
}

const FormulaDependencies::Reads &FormulaDependencies::name_reads(const std::string &name) {
    static const Reads kNothing, kAnything{{}, true};
    if (const auto found = names_.find(name); found != names_.end()) return found->second;
    const auto definition = definitions_.find(name);
    if (definition == definitions_.end()) return kNothing;  // no such name: the formula shows an error
    // A name that stands for itself, through others, cannot be told; nor
    // can one followed through more names than a workbook sensibly nests.
    if (following_.size() >= kNameDepth || !following_.insert(name).second) return kAnything;
    Reads reads;
    for (const std::string &text : definition->second) resolve(formula_references(text), std::nullopt, reads);
    following_.erase(name);
    return names_[name] = std::move(reads);
}

void FormulaDependencies::add(FormulaCell formula) {
    Formula f{std::move(formula), {}};
    resolve(f.cell.reads, f.cell.sheet, f.reads);
    // What the formula reads is followed now; its parsed form is no more needed.
    f.cell.reads = {};
    formulas_.push_back(std::move(f));
}

void FormulaDependencies::change(std::size_t sheet, std::size_t row, std::size_t column) {
    if (sheet < changed_.size()) changed_[sheet].emplace(row, column);
}

bool FormulaDependencies::reads_change(const Reads &reads) const {
    if (reads.unknown) return true;
    for (const Area &area : reads.areas) {
        const CellRange &c = area.cells;
        for (std::size_t s = area.first_sheet; s <= area.last_sheet && s < changed_.size(); ++s) {
            const auto &cells = changed_[s];
            // The changed cells of the area's rows, row by row from its first column.
            auto at = cells.lower_bound({c.first_row, c.first_column});
            while (at != cells.end() && at->first <= c.last_row) {
                if (at->second >= c.first_column && at->second <= c.last_column) return true;
                at = cells.lower_bound({at->second < c.first_column ? at->first : at->first + 1, c.first_column});
            }
        }
        for (const Area &filled : changed_areas_)
            if (filled.first_sheet >= area.first_sheet && filled.first_sheet <= area.last_sheet &&
                overlaps(filled.cells, c))
                return true;
    }
    return false;
}

void FormulaDependencies::mark(const Formula &formula) {
    const FormulaCell &f = formula.cell;
    change(f.sheet, f.row, f.column);
    if (f.fills) changed_areas_.push_back({f.sheet, f.sheet, *f.fills});
}

std::vector<bool> FormulaDependencies::readers() {
    std::vector<bool> reads(formulas_.size(), false);
    const bool any = std::any_of(changed_.begin(), changed_.end(), [](const auto &cells) { return !cells.empty(); });
    if (!any) return reads;
    // A formula that reads one found earlier in the same pass is found in
    // that pass; the passes go down and up the formulas in turn, so that a
    // column of running totals takes one pass whichever way it runs.
    bool down = true;
    for (bool grew = true; grew; down = !down) {
        grew = false;
        for (std::size_t k = 0; k < formulas_.size(); ++k) {
            const std::size_t i = down ? k : formulas_.size() - 1 - k;
            if (reads[i] || !reads_change(formulas_[i].reads)) continue;
            reads[i] = true;
            grew = true;
            mark(formulas_[i]);
        }
    }
    return reads;
}

}  // namespace engine
