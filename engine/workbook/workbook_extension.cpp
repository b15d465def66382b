// Writing a workbook extended in place (WorkbookExtension::write of
// workbook_extension.h): the cells that changed become edits of the first
// sheet's part, the cell formats that new numbers need edits of the
// styles, and the request to calculate anew an edit of the workbook part;
// the package is then written entry by entry (package_writer.h).
#include "workbook/workbook_extension.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "common/shown_name.h"
#include "common/text.h"
#include "workbook/cached_values.h"
#include "workbook/cell_reference.h"
#include "workbook/cell_text.h"
#include "workbook/locked_cells.h"
#include "workbook/number_styles.h"
#include "workbook/package_writer.h"
#include "workbook/read_budget.h"
#include "workbook/sheet_reader.h"
#include "workbook/workbook_layout.h"
#include "workbook/workbook_lock.h"
#include "workbook/workbook_reader.h"
#include "workbook/xml_part.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// Whether two cells hold the same value. A text is the same as a number
// or a boolean shown as that text: a code that the workbook keeps as a
// number is read as its text, and written back so.
bool same_value(const WorkbookCell &a, const WorkbookCell &b) {
    using Kind = WorkbookCell::Kind;
    const bool a_none = a.empty() || (a.kind == Kind::Text && a.text.empty());
    const bool b_none = b.empty() || (b.kind == Kind::Text && b.text.empty());
    if (a_none || b_none) return a_none == b_none;
    if (a.kind == Kind::Text || b.kind == Kind::Text) return a.as_text() == b.as_text();
    return a.kind == b.kind && a.number == b.number;
}

// The cell as written where `old` stood: a text that shows a number
// exactly, written where a number stood, stays a number (a code column
// that the workbook keeps as numbers).
WorkbookCell kept_type(const WorkbookCell &cell, const WorkbookCell &old) {
    double number = 0;
    if (cell.kind != WorkbookCell::Kind::Text || old.kind != WorkbookCell::Kind::Number ||
        !shows_number(cell.text, number))
        return cell;
    return WorkbookCell::of_number(number, cell.decimals);
}

// A <c> element of the cell; false when its value cannot be written.
bool cell_xml(const std::string &prefix, std::size_t row, std::size_t column, const std::string &style,
              const WorkbookCell &cell, std::string &xml, std::string &error) {
    const std::string c = prefix + "c";
    xml = "<" + c + " r=\"" + cell_reference(row, column) + "\"" +
          (style.empty() ? "" : " s=\"" + xml_escaped(style) + "\"");
    if (cell.kind == WorkbookCell::Kind::Number) {
        if (!std::isfinite(cell.number)) {
            error = "cell " + cell_reference(row, column) + " cannot hold the number " + cell.as_text();
            return false;
        }
        xml += "><" + prefix + "v>" + cell.as_text() + "</" + prefix + "v></" + c + ">";
    } else if (cell.kind == WorkbookCell::Kind::Boolean) {
        xml += " t=\"b\"><" + prefix + "v>" + (cell.number != 0 ? "1" : "0") + "</" + prefix + "v></" + c + ">";
    } else if (cell.kind == WorkbookCell::Kind::Text && !cell.text.empty()) {
        const bool blanks = cell.text.front() == ' ' || cell.text.back() == ' ' || cell.text.front() == '\t' ||
                            cell.text.back() == '\t' || cell.text.find('\n') != std::string::npos;
        xml += " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t" + (blanks ? " xml:space=\"preserve\"" : "") + ">" +
               escaped_cell_text(cell.text) + "</" + prefix + "t></" + prefix + "is></" + c + ">";
    } else {
        xml += "/>";
    }
    return true;
}

// The start tag of an empty element (<a .../>) as the start tag of an
// element with content.
std::string opened(const std::string &tag) { return tag.substr(0, tag.size() - 2) + ">"; }

// The edit of the [Content_Types].xml entry that drops the part's override.
bool drop_content_type(ZipArchive &zip, const std::string &part, PartEdits &edits, std::string &error) {
    const std::string types = "[Content_Types].xml";
    struct Handler : XmlHandler {
        std::string name;
        std::optional<ElementPlace> found;
        uint64_t begin = 0;
        bool matches = false;
        void start(std::string_view element, const char **a) override {
            if (element != "Override") return;
            const char *part_name = attribute(a, "PartName");
            matches = part_name && upper_ascii(part_name) == name;
            begin = event.begin;
        }
        void end(std::string_view element) override {
            if (element == "Override" && matches && !found) found = ElementPlace{begin, event.end()};
            matches = false;
        }
    } handler;
    handler.name = upper_ascii("/" + part);
    if (!zip.has_part(types)) return true;
    if (parse_part(zip, types, handler, error) != Parsed::kRead) return false;
    if (handler.found) edits[upper_ascii(types)].push_back({handler.found->begin, handler.found->end, ""});
    return true;
}

// The table's cells: the first `rows` rows of its first `columns` columns.
struct TableCells {
    std::size_t rows, columns;
    bool holds(std::size_t row, std::size_t column) const { return row < rows && column < columns; }
};

// A cell written: its place in the sheet, its value, its element where the
// sheet has one, and the style it is written with.
struct Written {
    std::size_t row, column;
    WorkbookCell cell;
    const CellPlace *place;
    std::string style{};
};

// What the sheet's part gets: edits of its bytes, texts inserted before a
// byte, the cells of rows that have no element yet, and the corners of the
// cells written that hold a value.
struct SheetEdits {
    std::vector<PartEdit> edits;
    std::map<uint64_t, std::string> insertions;
    std::map<std::size_t, std::string> new_rows;
    std::optional<CellRange> filled;
};

const CellPlace *cell_place(const SheetLayout &sheet, std::size_t r, std::size_t c) {
    const auto row = sheet.rows.find(r);
    if (row == sheet.rows.end()) return nullptr;
    const auto at = row->second.cells.find(c);
    return at == row->second.cells.end() ? nullptr : &at->second;
}

// The cells written: those whose value changed, and formulas in the
// table's cells. False when one lies beyond the rows read; `formula`
// tells whether a formula is written over.
bool written_cells(const WorkbookLayout &layout, const TableCells &table, std::vector<Written> &written, bool &formula,
                   std::string &error) {
    const SheetLayout &sheet = layout.sheet;
    std::set<std::pair<std::size_t, std::size_t>> keys;
    for (const Worksheet *w : {&layout.cells, &layout.original})
        for (const auto &[r, cells] : w->rows)
            for (const auto &[c, cell] : cells) keys.emplace(r, c);
    for (const auto &[r, row] : sheet.rows)
        for (const auto &[c, place] : row.cells)
            if (place.formula && table.holds(r, c)) keys.emplace(r, c);
    formula = false;
    for (const auto &[r, c] : keys) {
        if (r >= sheet.rows_read) {
            error = "cell " + cell_reference(r, c) + " lies beyond the rows read";
            return false;
        }
        const CellPlace *place = cell_place(sheet, r, c);
        const WorkbookCell &cell = layout.cells.cell(r, c);
        const bool over_formula = place && place->formula && table.holds(r, c);
        if (!over_formula && same_value(cell, layout.original.cell(r, c))) continue;
        formula |= over_formula;
        written.push_back({r, c, kept_type(cell, layout.original.cell(r, c)), place});
    }
    return true;
}

// A formula over several cells is written over whole or not at all: an
// array formula or a data table not at all, as a spreadsheet program
// changes no cell of them but all at once; a shared formula whole, since
// its other cells hold no formula of their own.
bool formulas_written_whole(const SheetLayout &sheet, const std::vector<Written> &written, const TableCells &table,
                            std::string &error) {
    for (const FormulaRange &formula : sheet.formula_ranges) {
        const CellRange &range = formula.cells;
        const auto touched = std::find_if(
            written.begin(), written.end(), [&](const Written &w) { return range.holds(w.row, w.column); });
        if (touched == written.end()) continue;
        if (formula.kind != FormulaRange::Kind::kShared) {
            // An array formula as its cell holds it, on one line; a malformed
            // one may hold none.
            std::string what = "the data table";
            if (formula.kind == FormulaRange::Kind::kArray)
                what = formula.text.empty() ? "the empty array formula"
                                            : "the array formula " + shown_name(formula.text).str();
            error = "the table would change cell " + cell_reference(touched->row, touched->column) + ", part of " +
                    what + " of cells " + range.text() + " in sheet \"" + shown_name(sheet.name).str() +
                    "\", which a spreadsheet program changes only as a whole";
            return false;
        }
        if (!(table.holds(range.first_row, range.first_column) && table.holds(range.last_row, range.last_column))) {
            error = "the table would write over a part of the formula of cells " + range.text() + " in sheet \"" +
                    sheet.name + "\", which spans cells outside the table";
            return false;
        }
    }
    return true;
}

// The style of each cell written: its own, its row's, its column's, or
// for a number the format of its decimals (found in the styles or added
// to them).
bool written_styles(ZipArchive &zip, const WorkbookLayout &layout, std::vector<Written> &written, PartEdits &edits,
                    std::string &error) {
    const SheetLayout &sheet = layout.sheet;
    const auto own_style = [](const std::string &s) { return !s.empty() && s != "0"; };
    std::set<int> decimals;
    for (Written &w : written) {
        if (w.place && own_style(w.place->style)) {
            w.style = w.place->style;
        } else if (const auto row = sheet.rows.find(w.row); row != sheet.rows.end() && own_style(row->second.style)) {
            w.style = row->second.style;
        } else {
            for (const ColumnStyle &column : sheet.columns)
                if (w.column >= column.first && w.column <= column.last && own_style(column.style)) {
                    w.style = column.style;
                    break;
                }
        }
        if (w.style.empty() && w.cell.kind == WorkbookCell::Kind::Number && w.cell.decimals >= 0)
            decimals.insert(w.cell.decimals);
    }
    std::map<int, std::string> numbers;
    if (!number_styles(zip, layout.styles_part, decimals, numbers, edits, error)) return false;
    for (Written &w : written) {
        if (!w.style.empty() || w.cell.kind != WorkbookCell::Kind::Number || w.cell.decimals < 0) continue;
        if (const auto found = numbers.find(w.cell.decimals); found != numbers.end()) w.style = found->second;
    }
    return true;
}

// A protected sheet's locked cells stay as they are, as a spreadsheet
// program keeps them.
bool locked_cells_kept(ZipArchive &zip, const WorkbookLayout &layout, const std::vector<Written> &written,
                       std::string &error) {
    if (!layout.sheet.protected_cells || written.empty()) return true;
    std::set<std::string> unlocked;
    if (!unlocked_formats(zip, layout.styles_part, unlocked, error)) return false;
    for (const Written &w : written) {
        if (unlocked.contains(w.style.empty() ? "0" : w.style)) continue;
        error = "its sheet \"" + layout.sheet.name + "\" is protected, and the table would change its locked cell " +
                cell_reference(w.row, w.column) + "; remove the sheet's protection to extend the table";
        return false;
    }
    return true;
}

// The row's span of columns, where it says one, takes the new cells in:
// the row's start tag with its span widened to columns first to last.
std::string spanning_tag(const std::string &tag, std::size_t first, std::size_t last) {
    const TagValue v = tag_attribute(tag, "spans");
    if (!v.found()) return tag;
    const std::string span = tag.substr(v.at, v.size);
    const std::size_t colon = span.find(':');
    std::size_t a = 0, b = 0;
    if (colon == std::string::npos || std::from_chars(span.data(), span.data() + colon, a).ec != std::errc() ||
        std::from_chars(span.data() + colon + 1, span.data() + span.size(), b).ec != std::errc() ||
        (first + 1 >= a && last + 1 <= b))
        return tag;
    return std::string(tag).replace(
        v.at, v.size, std::to_string(std::min(a, first + 1)) + ":" + std::to_string(std::max(b, last + 1)));
}

// The sheet's edits: cells written over, cells and rows added.
bool sheet_edits(const SheetLayout &sheet, const std::vector<Written> &written, SheetEdits &out, std::string &error) {
    const std::string &prefix = sheet.prefix;
    for (std::size_t i = 0; i < written.size();) {
        const std::size_t r = written[i].row;
        std::size_t end = i;
        while (end < written.size() && written[end].row == r) ++end;
        const auto row = sheet.rows.find(r);
        const RowPlace *place = row == sheet.rows.end() ? nullptr : &row->second;
        std::string added;  // cells added at the end of the row
        std::size_t span_first = kWorkbookColumns, span_last = 0;
        for (std::size_t k = i; k < end; ++k) {
            const Written &w = written[k];
            std::string xml;
            if (!cell_xml(prefix, w.row, w.column, w.style, w.cell, xml, error)) return false;
            const bool holds_value = !same_value(w.cell, WorkbookCell{});
            if (holds_value) {
                if (!out.filled) out.filled = CellRange{w.row, w.column, w.row, w.column};
                CellRange &f = *out.filled;
                f = {std::min(f.first_row, w.row),
                     std::min(f.first_column, w.column),
                     std::max(f.last_row, w.row),
                     std::max(f.last_column, w.column)};
            }
            if (w.place) {
                // An emptied cell without a style of its own goes, unless a
                // cell after it finds its column by it.
                const auto next = place->cells.upper_bound(w.column);
                const bool needed = next != place->cells.end() && !next->second.has_reference;
                const bool own_style = !w.place->style.empty() && w.place->style != "0";
                if (!holds_value && !own_style && !needed) xml.clear();
                out.edits.push_back({w.place->place.begin, w.place->place.end, xml});
                continue;
            }
            if (!holds_value) continue;
            span_first = std::min(span_first, w.column);
            span_last = std::max(span_last, w.column);
            if (!place) {
                out.new_rows[r] += xml;
                continue;
            }
            // A cell without its reference follows its column's neighbour,
            // so none follows a gap where a cell is added.
            const auto next = place->cells.upper_bound(w.column);
            if (next == place->cells.end())
                added += xml;
            else
                out.insertions[next->second.place.begin] += xml;
        }
        if (place && span_first <= span_last) {
            const std::string tag = spanning_tag(place->tag, span_first, span_last);
            if (tag_is_empty(tag)) {
                out.edits.push_back(
                    {place->place.begin, place->place.end, opened(tag) + added + "</" + prefix + "row>"});
            } else {
                if (tag != place->tag)
                    out.edits.push_back({place->place.begin, place->place.begin + place->tag.size(), tag});
                if (!added.empty()) {
                    const uint64_t at = place->cells.empty() ? place->place.begin + place->tag.size()
                                                             : place->cells.rbegin()->second.place.end;
                    out.insertions[at] += added;
                }
            }
        }
        i = end;
    }
    return true;
}

// The rows that gain their first cells, each where it belongs among the
// rows: a row without its number follows the row before it, so none
// follows a gap where a row is added.
void add_rows(const SheetLayout &sheet, SheetEdits &out) {
    const std::string &prefix = sheet.prefix;
    std::string rows_at_end;
    for (const auto &[r, cells] : out.new_rows) {
        const std::string xml =
            "<" + prefix + "row r=\"" + std::to_string(r + 1) + "\">" + cells + "</" + prefix + "row>";
        const auto next = sheet.rows.upper_bound(r);
        if (next != sheet.rows.end())
            out.insertions[next->second.place.begin] += xml;
        else if (sheet.next_row)
            out.insertions[sheet.next_row->begin] += xml;
        else
            rows_at_end += xml;
    }
    if (rows_at_end.empty()) return;
    if (tag_is_empty(sheet.sheet_data_tag))
        out.edits.push_back({sheet.sheet_data->begin,
                             sheet.sheet_data->end,
                             opened(sheet.sheet_data_tag) + rows_at_end + "</" + prefix + "sheetData>"});
    else
        out.insertions[sheet.sheet_data_end] += rows_at_end;
}

// The dimension takes the cells written in.
void dimension_edit(const WorkbookLayout &layout, SheetEdits &out) {
    const SheetLayout &sheet = layout.sheet;
    if (!sheet.dimension || !out.filled) return;
    const TagValue v = tag_attribute(sheet.dimension_tag, "ref");
    const std::string ref = v.found() ? sheet.dimension_tag.substr(v.at, v.size) : "";
    CellRange old;
    if (!parse_range(ref, old)) return;
    const CellRange &filled = *out.filled;
    // A sheet without cells says A1.
    const bool empty_sheet = old.text() == "A1" && layout.original.rows.empty();
    const CellRange wanted = empty_sheet ? filled
                                         : CellRange{std::min(old.first_row, filled.first_row),
                                                     std::min(old.first_column, filled.first_column),
                                                     std::max(old.last_row, filled.last_row),
                                                     std::max(old.last_column, filled.last_column)};
    if (wanted.text() != ref)
        out.edits.push_back({sheet.dimension->begin + v.at, sheet.dimension->begin + v.at + v.size, wanted.text()});
}

// A formula written over leaves the calculation chain wrong: it goes,
// with its relationship and its content type, and the spreadsheet builds
// it anew.
bool drop_calculation_chain(ZipArchive &zip, const WorkbookLayout &layout, PartEdits &edits, std::string &error) {
    if (layout.calc_chain_relationship)
        edits[upper_ascii(layout.workbook_rels)].push_back(
            {layout.calc_chain_relationship->begin, layout.calc_chain_relationship->end, ""});
    return drop_content_type(zip, layout.calc_chain_part, edits, error);
}

// The workbook is calculated anew when it is opened.
bool calculate_anew(const WorkbookLayout &layout, PartEdits &edits, std::string &error) {
    std::vector<PartEdit> calculation;
    if (layout.calc_properties) {
        const std::string &tag = layout.calc_properties_tag;
        const TagValue v = tag_attribute(tag, "fullCalcOnLoad");
        const uint64_t at = layout.calc_properties->begin;
        if (!v.found())
            calculation.push_back({at + tag_name_end(tag), at + tag_name_end(tag), " fullCalcOnLoad=\"1\""});
        else if (tag.compare(v.at, v.size, "1") != 0 && tag.compare(v.at, v.size, "true") != 0)
            calculation.push_back({at + v.at, at + v.at + v.size, "1"});
    } else if (layout.calc_properties_at > 0) {
        calculation.push_back({layout.calc_properties_at,
                               layout.calc_properties_at,
                               "<" + layout.workbook_prefix + "calcPr fullCalcOnLoad=\"1\"/>"});
    }
    if (calculation.empty()) return true;
    if (!written_in_utf8(layout.workbook_utf8, layout.workbook_part, error)) return false;
    auto &book = edits[upper_ascii(layout.workbook_part)];
    book.insert(book.end(), calculation.begin(), calculation.end());
    return true;
}

// The package written entry by entry: a part with edits packed anew, the
// part left out (`dropped`, upper-cased; "" for none) not at all, every
// other entry copied as it is stored.
bool write_package(ZipArchive &zip, const PartEdits &edits, const std::string &dropped, std::FILE *stream,
                   std::string &error) {
    PackageWriter out(zip.libraries(), stream);
    if (!out.is_open()) {
        error = "it cannot be written";
        return false;
    }
    for (std::size_t i = 0; i < zip.entry_count(); ++i) {
        const std::string upper = upper_ascii(zip.entry_name(i));
        if (!dropped.empty() && upper == dropped) continue;
        const auto changed = edits.find(upper);
        const bool copied = changed == edits.end() || changed->second.empty()
                                ? copy_entry(zip, i, out, error)
                                : write_edited_part(zip, i, changed->second, out, error);
        if (!copied || !out.written(error)) return false;
    }
    return out.finish(zip, error);
}

}  // namespace

WorkbookExtension::WorkbookExtension() = default;
WorkbookExtension::~WorkbookExtension() = default;

bool WorkbookExtension::open(const std::string &file_name, std::string &error, std::size_t max_cells,
                             std::size_t rows) {
    layout_ = read_workbook(file_name, max_cells, rows, error);
    return layout_ != nullptr;
}

bool WorkbookExtension::is_open() const { return layout_ != nullptr; }
Worksheet &WorkbookExtension::sheet() { return layout_->cells; }

bool WorkbookExtension::sheet_hidden() const {
    for (const SheetEntry &s : layout_->sheets)
        if (upper_ascii(s.worksheet_part) == upper_ascii(layout_->sheet.part)) return s.hidden;
    return false;
}

std::string WorkbookExtension::sheet_with_names(const std::vector<std::string> &names) const {
    for (const SheetEntry &s : layout_->sheets) {
        if (s.worksheet_part.empty() || upper_ascii(s.worksheet_part) == upper_ascii(layout_->sheet.part)) continue;
        SheetLayout place;
        place.name = s.name;
        place.part = s.worksheet_part;
        place.rows_read = names.size() + 1;
        Worksheet cells;
        ReadBudget budget(kWorkbookCellsRead);
        SheetReader reader(place, cells, layout_->shared_strings, budget);
        std::string error;
        if (parse_part(*layout_->zip, s.worksheet_part, reader, error) != Parsed::kRead) continue;
        bool holds = !cells.cell(0, 0).as_text().empty();
        for (std::size_t r = 0; holds && r < names.size(); ++r) holds = cells.cell(r + 1, 0).as_text() == names[r];
        if (holds) return s.name;
    }
    return "";
}
const Worksheet &WorkbookExtension::sheet() const { return layout_->cells; }

bool WorkbookExtension::write(std::FILE *stream, std::size_t table_rows, std::size_t table_columns,
                              std::string &error) {
    const WorkbookLayout &layout = *layout_;
    // A spreadsheet program may have opened the workbook since it was read:
    // its next save would drop what is written now.
    if (workbook_in_use(layout.path, error)) return false;
    const SheetLayout &sheet = layout.sheet;
    ZipArchive &zip = *layout.zip;
    const TableCells table{table_rows, table_columns};

    std::vector<Written> written;
    bool formula_written = false;
    if (!written_cells(layout, table, written, formula_written, error) ||
        !formulas_written_whole(sheet, written, table, error))
        return false;
    PartEdits edits;
    if (!written_styles(zip, layout, written, edits, error) || !locked_cells_kept(zip, layout, written, error))
        return false;
    SheetEdits changes;
    if (!sheet_edits(sheet, written, changes, error)) return false;
    add_rows(sheet, changes);
    for (auto &[at, text] : changes.insertions) changes.edits.push_back({at, at, std::move(text)});
    dimension_edit(layout, changes);
    if (!changes.edits.empty() && !written_in_utf8(sheet.utf8, sheet.part, error)) return false;
    edits[upper_ascii(sheet.part)] = std::move(changes.edits);
    CellSet changed, rewritten;
    for (const Written &w : written) {
        changed.emplace(w.row, w.column);
        if (w.place) rewritten.emplace(w.row, w.column);
    }
    if (!written.empty() && !drop_cached_values(zip, layout, changed, rewritten, edits, error)) return false;

    const bool drop_chain = formula_written && !layout.calc_chain_part.empty() && zip.has_part(layout.calc_chain_part);
    if (drop_chain && !drop_calculation_chain(zip, layout, edits, error)) return false;
    if (!calculate_anew(layout, edits, error)) return false;
    return write_package(zip, edits, drop_chain ? upper_ascii(layout.calc_chain_part) : "", stream, error);
}

}  // namespace engine
