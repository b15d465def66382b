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
#include <optional>
#include <set>

#include "common/text.h"
#include "common/text_encoding.h"
#include "workbook/cell_reference.h"
#include "workbook/package_writer.h"
#include "workbook/workbook_layout.h"
#include "workbook/workbook_reader.h"
#include "workbook/xml_part.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// Decimals a number format can show.
constexpr int kMaxDecimals = 30;
// The first number format id a workbook's own formats may take.
constexpr int kFirstOwnFormat = 164;

// Edits of parts, by upper-cased part name.
using PartEdits = std::map<std::string, std::vector<PartEdit>>;

std::string column_letters(std::size_t column) {
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters;
}

std::string reference(std::size_t row, std::size_t column) { return column_letters(column) + std::to_string(row + 1); }

bool same_value(const WorkbookCell &a, const WorkbookCell &b) {
    const bool a_none = a.empty() || (a.kind == WorkbookCell::Kind::Text && a.text.empty());
    const bool b_none = b.empty() || (b.kind == WorkbookCell::Kind::Text && b.text.empty());
    if (a_none || b_none) return a_none == b_none;
    if (a.kind != b.kind) return false;
    return a.kind == WorkbookCell::Kind::Text ? a.text == b.text : a.number == b.number;
}

// A text as character data of a cell: control characters, which XML
// cannot hold or reads otherwise (a carriage return), written _xHHHH_ (and
// an underscore that would read so, _x005F_).
std::string cell_text(std::string_view text) {
    const std::string utf8 = text_to_utf8(text);
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool looks_escaped = c == '_' && i + 7 <= utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_' &&
                                   std::all_of(utf8.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                                               utf8.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                                               [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); });
        if ((c < 0x20 && c != '\t' && c != '\n') || looks_escaped) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "_x00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            out += '_';
        } else {
            out += static_cast<char>(c);
        }
    }
    return xml_escaped(out);
}

// A <c> element of the cell; false when its value cannot be written.
bool cell_xml(const std::string &prefix, std::size_t row, std::size_t column, const std::string &style,
              const WorkbookCell &cell, std::string &xml, std::string &error) {
    const std::string c = prefix + "c";
    xml =
        "<" + c + " r=\"" + reference(row, column) + "\"" + (style.empty() ? "" : " s=\"" + xml_escaped(style) + "\"");
    if (cell.kind == WorkbookCell::Kind::Number) {
        if (!std::isfinite(cell.number)) {
            error = "cell " + reference(row, column) + " cannot hold the number " + cell.as_text();
            return false;
        }
        xml += "><" + prefix + "v>" + cell.as_text() + "</" + prefix + "v></" + c + ">";
    } else if (cell.kind == WorkbookCell::Kind::Boolean) {
        xml += " t=\"b\"><" + prefix + "v>" + (cell.number != 0 ? "1" : "0") + "</" + prefix + "v></" + c + ">";
    } else if (cell.kind == WorkbookCell::Kind::Text && !cell.text.empty()) {
        const bool blanks = cell.text.front() == ' ' || cell.text.back() == ' ' || cell.text.front() == '\t' ||
                            cell.text.back() == '\t' || cell.text.find('\n') != std::string::npos;
        xml += " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t" + (blanks ? " xml:space=\"preserve\"" : "") + ">" +
               cell_text(cell.text) + "</" + prefix + "t></" + prefix + "is></" + c + ">";
    } else {
        xml += "/>";
    }
    return true;
}

// The start tag of an empty element (<a .../>) as the start tag of an
// element with content.
std::string opened(const std::string &tag) { return tag.substr(0, tag.size() - 2) + ">"; }

std::string number_code(int decimals) {
    return decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

// The cell formats that show numbers with so many decimals, found in the
// styles part or added to it: their indices by decimals, and the edits of
// the part. A workbook without styles shows such numbers in the general
// format.
bool number_styles(ZipArchive &zip, const std::string &part, const std::set<int> &decimals,
                   std::map<int, std::string> &styles, PartEdits &edits, std::string &error) {
    if (decimals.empty() || part.empty() || !zip.has_part(part)) return true;
    struct Handler : XmlHandler {
        std::string prefix;
        uint64_t root_end = 0;
        struct List {
            bool found = false, empty = false;
            ElementPlace place;
            std::string tag;
            uint64_t content_end = 0;
        } formats, cell_formats;
        std::map<std::string, int> codes;  // formatCode, numFmtId
        int largest_id = kFirstOwnFormat - 1;
        std::vector<std::string> reusable;  // by xf index: the numFmtId of a plain format, or ""
        int depth = 0;
        bool in_cell_formats = false;
        void start(std::string_view name, const char **a) override {
            ++depth;
            if (depth == 1) {
                prefix = tag_prefix(event.bytes);
                root_end = event.end();
            } else if (depth == 2 && (name == "numFmts" || name == "cellXfs")) {
                List &list = name == "numFmts" ? formats : cell_formats;
                list = {
                    true, tag_is_empty(event.bytes), {event.begin, event.end()}, std::string(event.bytes), event.end()};
                in_cell_formats = name == "cellXfs";
            } else if (depth == 3 && name == "numFmt") {
                const char *id = attribute(a, "numFmtId"), *code = attribute(a, "formatCode");
                int value = 0;
                if (id && code && std::from_chars(id, id + std::string_view(id).size(), value).ec == std::errc()) {
                    codes.emplace(code, value);
                    largest_id = std::max(largest_id, value);
                }
            } else if (depth == 3 && in_cell_formats && name == "xf") {
                reusable.push_back(plain_number_format(a));
            } else if (depth > 3 && in_cell_formats && !reusable.empty()) {
                reusable.back().clear();  // an alignment, a protection
            }
        }
        void end(std::string_view name) override {
            if (depth-- == 2 && (name == "numFmts" || name == "cellXfs")) {
                (name == "numFmts" ? formats : cell_formats).content_end = event.begin;
                in_cell_formats = false;
            }
        }
        // The number format of a cell format that holds nothing else.
        static std::string plain_number_format(const char **a) {
            std::string number;
            for (const char **at = a; *at; at += 2) {
                const std::string_view name = local_name(*at), value = at[1];
                if (name == "numFmtId")
                    number = value;
                else if ((name == "fontId" || name == "fillId" || name == "borderId" || name == "xfId") && value == "0")
                    continue;
                else if (!name.starts_with("apply"))
                    return "";
            }
            return number;
        }
    } handler;
    if (parse_part(zip, part, handler, error) != Parsed::kRead) return false;
    if (!handler.cell_formats.found) return true;
    if (!handler.utf8) {
        error = "its part " + part + " is not written in UTF-8";
        return false;
    }
    const std::string &p = handler.prefix;
    std::string new_formats, new_cell_formats;
    int added_formats = 0;
    for (const int wanted : decimals) {
        const int d = std::min(wanted, kMaxDecimals);
        const std::string code = number_code(d);
        // The format's built-in number, and the workbook's own of that code.
        const int built_in = d == 0 ? 1 : d == 2 ? 2 : 0;
        const auto known = handler.codes.find(code);
        const int own = known == handler.codes.end() ? 0 : known->second;
        const auto found = std::find_if(handler.reusable.begin(), handler.reusable.end(), [&](const std::string &id) {
            return !id.empty() &&
                   ((built_in != 0 && id == std::to_string(built_in)) || (own != 0 && id == std::to_string(own)));
        });
        if (found != handler.reusable.end()) {
            styles[wanted] = std::to_string(found - handler.reusable.begin());
            continue;
        }
        int id = built_in != 0 ? built_in : own;
        if (id == 0) {
            id = ++handler.largest_id;
            handler.codes.emplace(code, id);
            new_formats += "<" + p + "numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
            ++added_formats;
        }
        styles[wanted] = std::to_string(handler.reusable.size());
        handler.reusable.push_back(std::to_string(id));
        new_cell_formats += "<" + p + "xf numFmtId=\"" + std::to_string(id) +
                            "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    std::vector<PartEdit> &styles_edits = edits[upper_ascii(part)];
    // Appends to a list element, its count told anew.
    const auto append = [&](const Handler::List &list,
                            const std::string &name,
                            const std::string &items,
                            std::size_t count) {
        if (items.empty()) return;
        if (list.empty) {
            styles_edits.push_back(
                {list.place.begin,
                 list.place.end,
                 "<" + p + name + " count=\"" + std::to_string(count) + "\">" + items + "</" + p + name + ">"});
            return;
        }
        const TagValue v = tag_attribute(list.tag, "count");
        if (v.found())
            styles_edits.push_back({list.place.begin + v.at, list.place.begin + v.at + v.size, std::to_string(count)});
        styles_edits.push_back({list.content_end, list.content_end, items});
    };
    if (handler.formats.found) {
        append(handler.formats, "numFmts", new_formats, handler.codes.size());
    } else if (!new_formats.empty()) {
        styles_edits.push_back({handler.root_end,
                                handler.root_end,
                                "<" + p + "numFmts count=\"" + std::to_string(added_formats) + "\">" + new_formats +
                                    "</" + p + "numFmts>"});
    }
    append(handler.cell_formats, "cellXfs", new_cell_formats, handler.reusable.size());
    return true;
}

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
const Worksheet &WorkbookExtension::sheet() const { return layout_->cells; }

bool WorkbookExtension::write(std::FILE *stream, std::size_t table_rows, std::size_t table_columns,
                              std::string &error) {
    WorkbookLayout &layout = *layout_;
    const SheetLayout &sheet = layout.sheet;
    ZipArchive &zip = *layout.zip;
    const std::string &prefix = sheet.prefix;
    const auto in_table = [&](std::size_t r, std::size_t c) { return r < table_rows && c < table_columns; };

    // The cells written: those whose value changed, and formulas in the
    // table's cells.
    struct Written {
        std::size_t row, column;
        const WorkbookCell *cell;
        const CellPlace *place;
    };
    std::set<std::pair<std::size_t, std::size_t>> keys;
    for (const Worksheet *w : {&layout.cells, &layout.original})
        for (const auto &[r, cells] : w->rows)
            for (const auto &[c, cell] : cells) keys.emplace(r, c);
    for (const auto &[r, row] : sheet.rows)
        for (const auto &[c, place] : row.cells)
            if (place.formula && in_table(r, c)) keys.emplace(r, c);
    std::vector<Written> written;
    bool formula_written = false;
    for (const auto &[r, c] : keys) {
        if (r >= sheet.rows_read) {
            error = "cell " + reference(r, c) + " lies beyond the rows read";
            return false;
        }
        const auto row = sheet.rows.find(r);
        const CellPlace *place = nullptr;
        if (row != sheet.rows.end()) {
            const auto at = row->second.cells.find(c);
            if (at != row->second.cells.end()) place = &at->second;
        }
        const WorkbookCell &cell = layout.cells.cell(r, c);
        const bool formula = place && place->formula && in_table(r, c);
        if (!formula && same_value(cell, layout.original.cell(r, c))) continue;
        formula_written |= formula;
        written.push_back({r, c, &cell, place});
    }
    // A formula over several cells is written over whole or not at all.
    for (const CellRange &range : sheet.formula_ranges) {
        const bool touched = std::any_of(written.begin(), written.end(), [&](const Written &w) {
            return w.row >= range.first_row && w.row <= range.last_row && w.column >= range.first_column &&
                   w.column <= range.last_column;
        });
        if (touched &&
            !(in_table(range.first_row, range.first_column) && in_table(range.last_row, range.last_column))) {
            error = "the table would write over a part of the formula of cells " + range.text + " in sheet \"" +
                    sheet.name + "\", which spans cells outside the table";
            return false;
        }
    }

    // The style of each cell written: its own, its row's, its column's, or
    // for a number the format of its decimals.
    const auto own_style = [](const std::string &s) { return !s.empty() && s != "0"; };
    const auto style_of = [&](const Written &w, const std::map<int, std::string> *numbers) -> std::string {
        if (w.place && own_style(w.place->style)) return w.place->style;
        if (const auto row = sheet.rows.find(w.row); row != sheet.rows.end() && own_style(row->second.style))
            return row->second.style;
        for (const ColumnStyle &column : sheet.columns)
            if (w.column >= column.first && w.column <= column.last && own_style(column.style)) return column.style;
        if (w.cell->kind != WorkbookCell::Kind::Number || w.cell->decimals < 0 || !numbers) return "";
        const auto found = numbers->find(w.cell->decimals);
        return found == numbers->end() ? "" : found->second;
    };
    std::set<int> decimals;
    for (const Written &w : written)
        if (w.cell->kind == WorkbookCell::Kind::Number && w.cell->decimals >= 0 && style_of(w, nullptr).empty())
            decimals.insert(w.cell->decimals);
    PartEdits edits;
    std::map<int, std::string> numbers;
    if (!number_styles(zip, layout.styles_part, decimals, numbers, edits, error)) return false;

    // The sheet's edits: cells written over, cells and rows added.
    std::vector<PartEdit> &sheet_edits = edits[upper_ascii(sheet.part)];
    std::map<uint64_t, std::string> insertions;
    std::map<std::size_t, std::string> new_rows;  // rows without an element, by row
    std::size_t first_row = kWorkbookRows, last_row = 0, first_column = kWorkbookColumns, last_column = 0;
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
            if (!cell_xml(prefix, w.row, w.column, style_of(w, &numbers), *w.cell, xml, error)) return false;
            const bool holds_value = !same_value(*w.cell, WorkbookCell{});
            if (holds_value) {
                first_row = std::min(first_row, w.row);
                last_row = std::max(last_row, w.row);
                first_column = std::min(first_column, w.column);
                last_column = std::max(last_column, w.column);
            }
            if (w.place) {
                // An emptied cell without a style of its own goes, unless a
                // cell after it finds its column by it.
                const auto next = place->cells.upper_bound(w.column);
                const bool needed = next != place->cells.end() && !next->second.has_reference;
                if (!holds_value && !own_style(w.place->style) && !needed) xml.clear();
                sheet_edits.push_back({w.place->place.begin, w.place->place.end, xml});
                continue;
            }
            if (!holds_value) continue;
            span_first = std::min(span_first, w.column);
            span_last = std::max(span_last, w.column);
            if (!place) {
                new_rows[r] += xml;
                continue;
            }
            // A cell without its reference follows its column's neighbour,
            // so none follows a gap where a cell is added.
            const auto next = place->cells.upper_bound(w.column);
            if (next == place->cells.end())
                added += xml;
            else
                insertions[next->second.place.begin] += xml;
        }
        if (place && span_first <= span_last) {
            // The row's span of columns, where it says one, takes the new cells in.
            std::string tag = place->tag;
            const TagValue v = tag_attribute(tag, "spans");
            if (v.found()) {
                const std::string span = tag.substr(v.at, v.size);
                const std::size_t colon = span.find(':');
                std::size_t a = 0, b = 0;
                if (colon != std::string::npos &&
                    std::from_chars(span.data(), span.data() + colon, a).ec == std::errc() &&
                    std::from_chars(span.data() + colon + 1, span.data() + span.size(), b).ec == std::errc() &&
                    (span_first + 1 < a || span_last + 1 > b))
                    tag.replace(
                        v.at,
                        v.size,
                        std::to_string(std::min(a, span_first + 1)) + ":" + std::to_string(std::max(b, span_last + 1)));
            }
            if (tag_is_empty(tag)) {
                sheet_edits.push_back(
                    {place->place.begin, place->place.end, opened(tag) + added + "</" + prefix + "row>"});
            } else {
                if (tag != place->tag)
                    sheet_edits.push_back({place->place.begin, place->place.begin + place->tag.size(), tag});
                if (!added.empty()) {
                    const uint64_t at = place->cells.empty() ? place->place.begin + place->tag.size()
                                                             : place->cells.rbegin()->second.place.end;
                    insertions[at] += added;
                }
            }
        }
        i = end;
    }
    std::string rows_at_end;
    for (const auto &[r, cells] : new_rows) {
        const std::string xml =
            "<" + prefix + "row r=\"" + std::to_string(r + 1) + "\">" + cells + "</" + prefix + "row>";
        // A row without its number follows the row before it, so none
        // follows a gap where a row is added.
        const auto next = sheet.rows.upper_bound(r);
        const bool next_read = next != sheet.rows.end();
        if (next_read)
            insertions[next->second.place.begin] += xml;
        else if (sheet.next_row)
            insertions[sheet.next_row->begin] += xml;
        else
            rows_at_end += xml;
    }
    if (!rows_at_end.empty()) {
        if (tag_is_empty(sheet.sheet_data_tag))
            sheet_edits.push_back({sheet.sheet_data->begin,
                                   sheet.sheet_data->end,
                                   opened(sheet.sheet_data_tag) + rows_at_end + "</" + prefix + "sheetData>"});
        else
            insertions[sheet.sheet_data_end] += rows_at_end;
    }
    for (auto &[at, text] : insertions) sheet_edits.push_back({at, at, std::move(text)});
    // The dimension takes the cells written in.
    if (sheet.dimension && first_row <= last_row) {
        const TagValue v = tag_attribute(sheet.dimension_tag, "ref");
        const std::string ref = v.found() ? sheet.dimension_tag.substr(v.at, v.size) : "";
        const std::size_t colon = ref.find(':');
        std::size_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        if (parse_reference(std::string_view(ref).substr(0, colon), r0, c0) &&
            (colon == std::string::npos ? (r1 = r0, c1 = c0, true)
                                        : parse_reference(std::string_view(ref).substr(colon + 1), r1, c1))) {
            // A sheet without cells says A1.
            const bool empty_sheet = ref == "A1" && layout.original.rows.empty();
            const std::size_t nr0 = empty_sheet ? first_row : std::min(r0, first_row);
            const std::size_t nc0 = empty_sheet ? first_column : std::min(c0, first_column);
            const std::size_t nr1 = empty_sheet ? last_row : std::max(r1, last_row);
            const std::size_t nc1 = empty_sheet ? last_column : std::max(c1, last_column);
            std::string wanted = reference(nr0, nc0);
            if (nr0 != nr1 || nc0 != nc1) wanted += ":" + reference(nr1, nc1);
            if (wanted != ref)
                sheet_edits.push_back({sheet.dimension->begin + v.at, sheet.dimension->begin + v.at + v.size, wanted});
        }
    }
    if (!sheet_edits.empty() && !sheet.utf8) {
        error = "its part " + sheet.part + " is not written in UTF-8";
        return false;
    }

    // A formula written over leaves the calculation chain wrong: it goes,
    // with its relationship and its content type, and the spreadsheet
    // builds it anew.
    const bool drop_chain = formula_written && !layout.calc_chain_part.empty() && zip.has_part(layout.calc_chain_part);
    if (drop_chain) {
        if (layout.calc_chain_relationship)
            edits[upper_ascii(layout.workbook_rels)].push_back(
                {layout.calc_chain_relationship->begin, layout.calc_chain_relationship->end, ""});
        if (!drop_content_type(zip, layout.calc_chain_part, edits, error)) return false;
    }
    // The workbook is calculated anew when it is opened.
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
    if (!calculation.empty()) {
        if (!layout.workbook_utf8) {
            error = "its part " + layout.workbook_part + " is not written in UTF-8";
            return false;
        }
        auto &book = edits[upper_ascii(layout.workbook_part)];
        book.insert(book.end(), calculation.begin(), calculation.end());
    }

    PackageWriter out(zip.libraries(), stream);
    if (!out.is_open()) {
        error = "it cannot be written";
        return false;
    }
    for (const std::string &name : zip.entry_names()) {
        const std::string upper = upper_ascii(name);
        if (drop_chain && upper == upper_ascii(layout.calc_chain_part)) continue;
        const auto changed = edits.find(upper);
        const bool copied = changed == edits.end() || changed->second.empty()
                                ? copy_entry(zip, name, out, error)
                                : write_edited_part(zip, name, changed->second, out, error);
        if (!copied || !out.written(error)) return false;
    }
    return out.finish(zip, error);
}

}  // namespace engine
