#include "workbook/cached_values.h"

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "common/runaway.h"
#include "common/text.h"
#include "workbook/formula_dependencies.h"
#include "workbook/read_budget.h"
#include "workbook/xml_part.h"

namespace engine {
namespace {

// A formula longer than a spreadsheet program writes (8192 characters) is
// read this far and counts as one that could read anything.
constexpr std::size_t kLongestFormula = 1u << 16;

// A formula of a worksheet: its cell, what it reads, the cells it fills
// (an array formula's, a data table's), and its stored value with those of
// the other cells it fills.
struct FoundFormula {
    std::size_t row = 0, column = 0;
    FormulaReferences reads;
    std::optional<CellRange> fills;
    std::optional<ElementPlace> value;
    std::vector<ElementPlace> filled_values;
};

// The formulas of a worksheet: its own cells only (worksheet, sheetData,
// row, c, then f and v, of the workbook's namespace), as the first sheet is
// read. A cell without its reference follows the cell before it, a row
// without its number the row before it. An array formula or a data table
// stands in its first cell, with the range it fills; each other cell of
// the range holds its part of the result as a value alone (<c><v>), which
// goes with the formula.
class SheetFormulas : public XmlHandler {
public:
    // `left`: how many more formulas, and values of the cells they fill,
    // may be read; the formulas and values of the `skipped` cells are not
    // read.
    SheetFormulas(const CellSet *skipped, std::size_t &left, std::vector<FoundFormula> &found)
        : skipped_(skipped), left_(left), found_(found) {}

    void start(std::string_view name, const char **a) override {
        static constexpr std::string_view kPath[] = {"worksheet", "sheetData", "row", "c"};
        ++depth_;
        if (depth_ != own_ + 1 || !is_spreadsheet_namespace(event.space)) return;
        if (own_ < std::size(kPath) ? name != kPath[own_] : (name != "f" && name != "v")) return;
        ++own_;
        if (name == "row") {
            std::size_t number = 0;
            row_ = read_count(attribute(a, "r"), number) && number > 0 ? number - 1 : next_row_;
            next_row_ = row_ + 1;
            next_column_ = 0;
        } else if (name == "c") {
            const char *r = attribute(a, "r");
            std::size_t row = 0, column = 0;
            column_ = r && parse_reference(r, row, column) ? column : next_column_;
            next_column_ = column_ + 1;
            formula_ = false;
            text_.clear();
            type_.clear();
            shared_.reset();
            fills_.reset();
            value_.reset();
        } else if (name == "f") {
            formula_ = in_formula_ = true;
            const char *t = attribute(a, "t");
            const char *si = attribute(a, "si");
            const char *ref = attribute(a, "ref");
            type_ = t ? t : "";
            if (type_ == "shared" && si) shared_ = si;
            CellRange range;
            if ((type_ == "array" || type_ == "dataTable") && ref && parse_range(ref, range)) fills_ = range;
        } else if (name == "v") {
            value_ = ElementPlace{event.begin, 0};
        }
    }

    void end(std::string_view name) override {
        if (depth_-- != own_) return;
        --own_;
        if (name == "v" && value_) value_->end = event.end();
        if (name == "f") in_formula_ = false;
        if (name == "c" && formula_) finish_cell();
        if (name == "c" && !formula_ && value_) filled_cell();
    }

    void text(std::string_view t) override {
        if (in_formula_ && text_.size() <= kLongestFormula) text_ += t;
    }

private:
    struct Master {
        std::size_t row, column;
        FormulaReferences reads;
    };
    // A range an array formula or a data table fills, and its formula's
    // place in found_.
    struct Filled {
        CellRange cells;
        std::size_t formula;
    };

    bool counted() {
        if (left_ == 0) {
            refusal = "its sheets hold more than " + std::to_string(kWorkbookCellsRead) + " formulas";
            return false;
        }
        --left_;
        return true;
    }

    // Ranges filled are kept by first column while the rows run through
    // them; ranges do not overlap, so a new one ends those whose columns
    // it shares (which lie above it).
    void fill_from(const CellRange &cells, std::size_t formula) {
        auto at = filled_.upper_bound(cells.first_column);
        if (at != filled_.begin() && std::prev(at)->second.cells.last_column >= cells.first_column) --at;
        while (at != filled_.end() && at->first <= cells.last_column) at = filled_.erase(at);
        filled_.emplace(cells.first_column, Filled{cells, formula});
    }

    // A cell with a value and no formula: the value of a range filled goes
    // with its formula.
    void filled_cell() {
        auto at = filled_.upper_bound(column_);
        if (at == filled_.begin()) return;
        const Filled &filled = std::prev(at)->second;
        if (!filled.cells.holds(row_, column_) || (skipped_ && skipped_->contains({row_, column_})) || !counted())
            return;
        found_[filled.formula].filled_values.push_back(*value_);
    }

    void finish_cell() {
        if ((skipped_ && skipped_->contains({row_, column_})) || !counted()) return;
        FoundFormula f{row_, column_, {}, fills_, value_, {}};
        if (type_ == "dataTable") {
            // A data table reads its input cells and whatever its formulas read.
            f.reads.unknown = true;
        } else if (!text_.empty() || !shared_) {
            if (text_.size() > kLongestFormula)
                f.reads.unknown = true;
            else
                f.reads = formula_references(text_);
            if (shared_ && masters_.size() < kMaxListEntries) masters_[*shared_] = {row_, column_, f.reads};
        } else if (const auto master = masters_.find(*shared_); master != masters_.end()) {
            // A cell that shares the formula of another reads what that
            // formula reads, its cells moved as far as the cell is from it,
            // its names where they are: a name spelled like a cell (tot2)
            // too, which a spreadsheet program that reads it as the name
            // does not move.
            const Master &m = master->second;
            const long rows = static_cast<long>(row_) - static_cast<long>(m.row);
            const long columns = static_cast<long>(column_) - static_cast<long>(m.column);
            f.reads.names = m.reads.names;
            f.reads.cell_like_names = m.reads.cell_like_names;
            f.reads.unknown = m.reads.unknown;
            for (const ReferenceArea &area : m.reads.areas) f.reads.areas.push_back(area.shifted(rows, columns));
        } else {
            f.reads.unknown = true;  // its formula is not known
        }
        if (fills_) fill_from(*fills_, found_.size());
        found_.push_back(std::move(f));
    }

    const CellSet *skipped_;
    std::size_t &left_;
    std::vector<FoundFormula> &found_;
    std::size_t depth_ = 0, own_ = 0;  // elements open; of those, the worksheet's own from the root
    std::size_t row_ = 0, next_row_ = 0, column_ = 0, next_column_ = 0;
    bool formula_ = false, in_formula_ = false;
    std::string text_, type_;
    std::optional<std::string> shared_;      // the shared formula's number (si)
    std::optional<CellRange> fills_;         // an array formula's or a data table's cells
    std::optional<ElementPlace> value_;      // the cell's <v>
    std::map<std::string, Master> masters_;  // each shared formula's first cell
    std::map<std::size_t, Filled> filled_;   // by first column
};

}  // namespace

bool drop_cached_values(ZipArchive &zip, const WorkbookLayout &layout, const CellSet &changed, const CellSet &written,
                        PartEdits &edits, std::string &error) {
    const std::string table_part = upper_ascii(layout.sheet.part);
    FormulaDependencies graph(layout.sheets, layout.defined_names);
    struct Value {
        std::size_t sheet;
        std::optional<ElementPlace> place;
        std::vector<ElementPlace> filled;
    };
    std::vector<Value> values;  // of the formulas, in the order added
    std::vector<bool> utf8(layout.sheets.size(), true);
    std::optional<std::size_t> table;
    std::size_t left = kWorkbookCellsRead;
    for (std::size_t s = 0; s < layout.sheets.size(); ++s) {
        const std::string &part = layout.sheets[s].worksheet_part;
        if (part.empty()) continue;
        const bool is_table = !table && upper_ascii(part) == table_part;
        if (is_table) table = s;
        std::vector<FoundFormula> found;
        SheetFormulas handler(is_table ? &written : nullptr, left, found);
        if (parse_part(zip, part, handler, error) != Parsed::kRead) return false;
        utf8[s] = handler.utf8;
        for (FoundFormula &f : found) {
            values.push_back({s, f.value, std::move(f.filled_values)});
            graph.add({s, f.row, f.column, std::move(f.reads), f.fills});
        }
    }
    if (!table) return true;
    for (const auto &[row, column] : changed) graph.change(*table, row, column);
    // The search shows its progress and stops at the engine's stop request.
    const std::optional<std::vector<bool>> found = graph.readers([](std::size_t done, std::size_t total) {
        while (total > static_cast<std::size_t>(INT32_MAX)) done /= 2, total /= 2;
        return run_away_progress(static_cast<int32_t>(done), static_cast<int32_t>(total));
    });
    if (!found) {
        error.clear();
        return false;
    }
    const std::vector<bool> &stale = *found;
    std::map<std::size_t, std::vector<PartEdit>> dropped;  // by sheet
    for (std::size_t i = 0; i < stale.size(); ++i) {
        if (!stale[i]) continue;
        std::vector<ElementPlace> places = values[i].filled;
        if (values[i].place) places.push_back(*values[i].place);
        for (const ElementPlace &place : places) dropped[values[i].sheet].push_back({place.begin, place.end, ""});
    }
    for (auto &[s, found] : dropped) {
        const std::string &part = layout.sheets[s].worksheet_part;
        if (!written_in_utf8(utf8[s], part, error)) return false;
        std::vector<PartEdit> &part_edits = edits[upper_ascii(part)];
        part_edits.insert(part_edits.end(), found.begin(), found.end());
    }
    return true;
}

}  // namespace engine
