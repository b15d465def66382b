/*
 * Reads a worksheet part as XML events into a sheet, keeping the byte places that a later edit
 * needs. own_element admits an element only where the worksheet's layout allows it, and path_
 * stacks the admitted ones. Anything else, or any element outside the spreadsheet namespace,
 * raises foreign_depth_ so that its whole subtree is skipped. text gathers a cell's value, inline
 * text or formula within the budget, and the end of a cell calls finish_cell, which turns type and
 * value into a WorkbookCell. Rows and cells must come in ascending order, and every problem ends
 * in refuse.
 */
#include "workbook/sheet_reader.h"

#include "common/text.h"
#include "common/text_encoding.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// Characters of a value that cannot be read shown in its refusal: it may be
// any length.
constexpr std::size_t kShownValue = 32;

// Cut to kShownValue characters without splitting one, with "..." added when anything was cut.
std::string shown(const std::string &value) {
    const std::string_view cut = utf8_prefix_characters(value, kShownValue);
    return std::string(cut) + (cut.size() < value.size() ? "..." : "");
}

}  // namespace

bool SheetReader::own_element(std::string_view name, In &in) const {
    // With nothing admitted yet, only the root worksheet is its own.
    if (path_.empty()) {
        in = In::kWorksheet;
        return name == "worksheet";
    }
    switch (path_.back()) {
        case In::kWorksheet:
            if (name == "sheetData") {
                in = In::kSheetData;
            } else if (name == "cols") {
                in = In::kCols;
            } else if (name == "dimension" || name == "sheetProtection") {
                in = In::kLeaf;
            } else {
                return false;
            }
            return true;
        case In::kSheetData:
            in = In::kRow;
            return name == "row";
        case In::kRow:
            in = In::kCell;
            return name == "c";
        case In::kCell:
            if (name == "v") {
                in = In::kValue;
            } else if (name == "f") {
                in = In::kFormula;
            } else if (name == "is") {
                in = In::kInline;
            } else {
                return false;
            }
            return true;
        case In::kInline:
            // A text, or its runs; the phonetic runs (rPh) are no part of it.
            in = name == "t" ? In::kText : In::kRun;
            // Any other child gets kRun but is refused, so its subtree is skipped.
            return name == "t" || name == "r";
        case In::kRun:
            in = In::kText;
            return name == "t";
        case In::kCols:
            in = In::kLeaf;
            return name == "col";
        default:
            return false;
    }
}

void SheetReader::start(std::string_view name, const char **a) {
    In in = In::kLeaf;
    // Once inside a foreign element, known names beneath it are foreign too.
    if (foreign_depth_ > 0 || !is_spreadsheet_namespace(event.space) || !own_element(name, in)) {
        ++foreign_depth_;
        return;
    }
    // Only admitted elements are pushed, so end pops exactly what start pushed.
    path_.push_back(in);
    switch (in) {
        case In::kSheetData:
            layout_.sheet_data = ElementPlace{event.begin, event.end()};
            layout_.sheet_data_tag = std::string(event.bytes);
            layout_.prefix = tag_prefix(event.bytes);
            break;
        case In::kRow:
            start_row(a);
            break;
        case In::kCell:
            start_cell(a);
            break;
        case In::kValue:
            has_value_ = true;
            break;
        case In::kFormula:
            start_formula(a);
            break;
        case In::kLeaf:
            if (name == "dimension") {
                layout_.dimension = ElementPlace{event.begin, event.end()};
                layout_.dimension_tag = std::string(event.bytes);
            } else if (name == "sheetProtection") {
                // The sheet's cells count as protected only when sheet is true.
                layout_.protected_cells = is_true(attribute(a, "sheet"));
            } else if (name == "col") {
                read_column(a);
            }
            break;
        default:
            break;
    }
}

void SheetReader::end(std::string_view) {
    if (foreign_depth_ > 0) {
        --foreign_depth_;
        return;
    }
    const In in = path_.back();
    path_.pop_back();
    switch (in) {
        case In::kCell:
            finish_cell();
            break;
        case In::kRow:
            // Null for rows from rows_read on, whose places are not kept.
            if (row_place_) {
                row_place_->content_end = event.begin;
                row_place_->place.end = event.end();
                row_place_ = nullptr;
            }
            break;
        case In::kSheetData:
            layout_.sheet_data_end = event.begin;
            break;
        default:
            break;
    }
}

void SheetReader::text(std::string_view t) {
    if (foreign_depth_ > 0 || path_.empty()) return;
    std::string *to = path_.back() == In::kValue     ? &value_
                      : path_.back() == In::kText    ? &inline_
                      : path_.back() == In::kFormula ? &formula_
                                                     : nullptr;
    // A text may arrive in several calls; each piece is appended only while it fits the text
    // budget still left.
    if (to && !budget_.append(*to, t)) refuse(budget_.texts_passed());
}

void SheetReader::start_row(const char **a) {
    std::size_t number = 0;
    // r is one-based; without it, or with 0, the row follows the last. Before the first row, row_
    // holds its largest value, so row_ + 1 wraps to 0.
    const bool has_reference = read_count(attribute(a, "r"), number) && number > 0;
    const std::size_t row = has_reference ? number - 1 : row_ + 1;
    // An equal row is refused too: two rows numbered 3 fail.
    if (row_ != static_cast<std::size_t>(-1) && row <= row_) {
        refuse("its rows are not in order (row " + std::to_string(row + 1) + " follows row " +
               std::to_string(row_ + 1) + ")");
        return;
    }
    if (row >= kWorkbookRows) {
        refuse("row " + std::to_string(row + 1) + " lies outside the largest sheet");
        return;
    }
    row_ = row;
    // Reset to its largest value so that a first cell without r gets column 0.
    column_ = static_cast<std::size_t>(-1);
    // Rows from rows_read on are only counted; the first of them keeps its place in next_row.
    if (row >= layout_.rows_read) {
        if (!layout_.next_row) layout_.next_row = ElementPlace{event.begin, event.end()};
        return;
    }
    row_place_ = &layout_.rows[row];
    row_place_->place.begin = event.begin;
    row_place_->tag = std::string(event.bytes);
    // The row's style counts only when customFormat is true.
    if (const char *s = attribute(a, "s"); s && is_true(attribute(a, "customFormat"))) row_place_->style = s;
}

void SheetReader::start_cell(const char **a) {
    const char *ref = attribute(a, "r");
    std::size_t row = 0, column = 0;
    const std::size_t previous = column_;
    has_reference_ = ref && parse_reference(ref, row, column);
    if (has_reference_) {
        // A cell's own reference must name the current row: B4 in row 3 is refused.
        if (row != row_) {
            refuse("cell " + std::string(ref) + " lies outside its row " + std::to_string(row_ + 1));
            return;
        }
        column_ = column;
    } else {
        ++column_;
    }
    // Columns must rise strictly within a row; previous holds its largest value for the row's
    // first cell.
    if (previous != static_cast<std::size_t>(-1) && column_ <= previous) {
        refuse("the cells of row " + std::to_string(row_ + 1) + " are not in order (" + cell_reference(row_, column_) +
               " follows " + cell_reference(row_, previous) + ")");
        return;
    }
    cell_begin_ = event.begin;
    const char *t = attribute(a, "t");
    // A cell without t is a number.
    type_ = t ? t : "n";
    const char *s = attribute(a, "s");
    style_ = s ? s : "";
    value_.clear();
    inline_.clear();
    formula_.clear();
    has_value_ = false;
    has_formula_ = false;
    spans_cells_ = false;
}

void SheetReader::start_formula(const char **a) {
    has_formula_ = true;
    const char *t = attribute(a, "t");
    const char *ref = attribute(a, "ref");
    // Only shared, array and data table formulas of kept rows that have a ref get a range; any t
    // other than shared or array counts as a data table.
    if (!t || !ref || std::string_view(t) == "normal" || row_ >= layout_.rows_read) return;
    FormulaRange range;
    if (!parse_range(ref, range.cells)) {
        refuse("the formula of cell " + cell_reference(row_, column_) + " spans the cells \"" + shown(ref) +
               "\" that cannot be read");
        return;
    }
    if (layout_.formula_ranges.size() == kMaxListEntries) {
        refuse("more than " + std::to_string(kMaxListEntries) + " formulas span several cells");
        return;
    }
    const std::string_view kind(t);
    range.kind = kind == "shared"  ? FormulaRange::Kind::kShared
                 : kind == "array" ? FormulaRange::Kind::kArray
                                   : FormulaRange::Kind::kDataTable;
    layout_.formula_ranges.push_back(range);
    spans_cells_ = true;
}

void SheetReader::read_column(const char **a) {
    std::size_t first = 0, last = 0;
    const char *style = attribute(a, "style");
    // Column ranges without a style or with unreadable bounds are skipped. min and max are
    // one-based, so min 2 and max 5 give columns 1 to 4.
    if (!style || !read_count(attribute(a, "min"), first) || !read_count(attribute(a, "max"), last) || first == 0 ||
        last < first)
        return;
    if (layout_.columns.size() == kMaxListEntries) {
        refuse("more than " + std::to_string(kMaxListEntries) + " column ranges are formatted");
        return;
    }
    layout_.columns.push_back({first - 1, last - 1, style});
}

void SheetReader::finish_cell() {
    // The column is bounded only here, whether it came from r or from counting.
    if (row_ >= kWorkbookRows || column_ >= kWorkbookColumns) {
        refuse("a cell lies outside the largest sheet");
        return;
    }
    // Every cell counts against the budget, those of rows not kept as well.
    if (budget_.cells == 0) {
        refuse("it holds more than " + std::to_string(budget_.max_cells) + " cells");
        return;
    }
    --budget_.cells;
    if (row_ >= layout_.rows_read) return;
    if (!row_place_) {
        refuse("a cell lies outside a row");
        return;
    }
    // A cell's place runs from its start tag to the end of its end tag.
    row_place_->cells[column_] = {{cell_begin_, event.end()}, style_, has_reference_, has_formula_};
    // The formula goes with the range it spans, also where the range does
    // not begin at its cell, as a malformed array's does.
    if (spans_cells_) layout_.formula_ranges.back().text = formula_;
    WorkbookCell cell;
    // A formula whose value was never stored (a text formula's may be
    // empty) holds none.
    const bool uncalculated = has_formula_ && (!has_value_ || (value_.empty() && type_ != "str"));
    // An inline text is read whatever its value element holds.
    if (type_ == "inlineStr") {
        cell = WorkbookCell::of_text(unescaped_cell_text(inline_));
    } else if (!has_value_ || uncalculated) {
        // An empty cell, or a formula never calculated: no value.
    } else if (type_ == "s") {
        std::size_t index = 0;
        // The index is zero-based and must name one of the shared texts read.
        if (!read_count(value_.c_str(), index) || index >= shared_.size()) {
            refuse("cell " + cell_reference(row_, column_) + " refers to the shared text \"" + shown(value_) +
                   "\", which the workbook does not hold");
            return;
        }
        cell = WorkbookCell::of_text(shared_[index]);
    } else if (type_ == "b") {
        if (value_ != "1" && value_ != "0" && value_ != "true" && value_ != "false") {
            refuse("cell " + cell_reference(row_, column_) + " holds the boolean \"" + shown(value_) +
                   "\" that cannot be read");
            return;
        }
        cell = WorkbookCell::of_boolean(is_true(value_.c_str()));
    } else if (type_ == "n") {
        double number = 0;
        if (!text_to_real(value_, number)) {
            refuse("cell " + cell_reference(row_, column_) + " holds the number \"" + shown(value_) +
                   "\" that cannot be read");
            return;
        }
        cell = WorkbookCell::of_number(number);
    } else {
        // str (a formula's text), e (an error value such as #N/A), d (a
        // date stored as text): read as its text.
        cell = WorkbookCell::of_text(std::move(value_));
    }
    cell.formula = has_formula_;
    if (has_formula_) cell.formula_text = std::move(formula_);
    // A cell with neither value nor formula is not stored, though its place was kept above.
    if (cell.empty() && !cell.formula) return;
    // Its text and formula are taken from the text budget; append only checked each text against
    // what was left.
    if (!budget_.spend(cell.text.size() + cell.formula_text.size())) {
        refuse(budget_.texts_passed());
        return;
    }
    sheet_.set(row_, column_, std::move(cell));
}

}  // namespace engine
