#include "workbook/workbook_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/files.h"
#include "common/text.h"
#include "workbook/cell_reference.h"
#include "workbook/part_names.h"
#include "workbook/workbook_lock.h"
#include "workbook/xml_part.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// The longest list a part of a workbook is read with: relationships,
// sheets, column ranges (a spreadsheet program makes at most 64000 cell
// formats).
constexpr std::size_t kMaxListEntries = 65536;

// What a reading may still keep: the cells of the first sheet and the
// bytes of every text (shared texts, cells' texts).
struct Budget {
    std::size_t cells;
    std::size_t text_bytes;
    std::size_t max_cells;
    std::size_t max_text_bytes;

    explicit Budget(std::size_t most_cells)
        : cells(most_cells),
          text_bytes(most_cells > std::numeric_limits<std::size_t>::max() / kWorkbookTextPerCell
                         ? std::numeric_limits<std::size_t>::max()
                         : most_cells * kWorkbookTextPerCell),
          max_cells(most_cells),
          max_text_bytes(text_bytes) {}

    std::string texts_passed() const { return "its texts take more than " + std::to_string(max_text_bytes) + " bytes"; }
    // Appends a piece of text read, within what texts may still take;
    // false when it would take more.
    bool append(std::string &to, std::string_view piece) const {
        if (to.size() + piece.size() > text_bytes) return false;
        to += piece;
        return true;
    }
    // Takes a text kept; false when texts may not take that much more.
    bool spend(std::size_t bytes) {
        if (bytes > text_bytes) return false;
        text_bytes -= bytes;
        return true;
    }
};

std::string too_long_list(const std::string &part, std::string_view what) {
    return "its part " + part + " lists more than " + std::to_string(kMaxListEntries) + " " + std::string(what);
}

// A text as a workbook stores it, its characters that XML cannot hold
// written _xHHHH_ (and an underscore that would read so, _x005F_).
std::string unescaped_text(const std::string &text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned code = 0;
        if (text.compare(at, 2, "_x") == 0 && at + 7 <= text.size() && text[at + 6] == '_' &&
            std::from_chars(text.data() + at + 2, text.data() + at + 6, code, 16).ptr == text.data() + at + 6) {
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | code >> 6);
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | code >> 12);
                out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            at += 7;
        } else {
            out += text[at++];
        }
    }
    return out;
}

bool read_count(const char *text, std::size_t &value) {
    if (!text) return false;
    const std::string_view v(text);
    return std::from_chars(v.data(), v.data() + v.size(), value).ptr == v.data() + v.size() && !v.empty();
}

// An encrypted workbook is a compound file (the older binary kind of
// document) that holds the package as the stream EncryptedPackage.
bool is_encrypted(const std::string &file_name) {
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(open_regular_input(file_name), std::fclose);
    if (!f) return false;
    static const unsigned char kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    unsigned char head[sizeof kCompoundFile];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head || std::memcmp(head, kCompoundFile, sizeof head) != 0)
        return false;
    // The stream's name, as a directory entry of the file spells it.
    std::string name;
    for (const char c : std::string_view("EncryptedPackage")) name += {c, '\0'};
    std::string window;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        window.append(buffer, got);
        if (window.find(name) != std::string::npos) return true;
        window.erase(0, window.size() - std::min(window.size(), name.size()));
    }
    return false;
}

struct Relationship {
    std::string type;
    std::string target;  // the part's name in the archive
    ElementPlace place;
};
using Relationships = std::map<std::string, Relationship>;

// The relationships of a part, by id; none when the part has no
// relationships file. False with `error` for a list that is damaged or
// refused.
bool relationships_of(ZipArchive &zip, const std::string &part, Relationships &found, std::string &error) {
    const std::string rels = relationships_part(part);
    struct Handler : XmlHandler {
        Relationships *found;
        std::string base, rels, current;
        void start(std::string_view name, const char **a) override {
            if (name != "Relationship") return;
            const char *id = attribute(a, "Id"), *type = attribute(a, "Type"), *target = attribute(a, "Target");
            const char *mode = attribute(a, "TargetMode");
            if (!id || !target || (mode && std::string_view(mode) == "External")) return;
            if (found->size() == kMaxListEntries) {
                refusal = too_long_list(rels, "relationships");
                return;
            }
            std::string t = target;
            current = id;
            (*found)[id] = {type ? type : "", normalised_part(t.starts_with('/') ? t : base + t), {event.begin, 0}};
        }
        void end(std::string_view name) override {
            if (name != "Relationship" || current.empty()) return;
            (*found)[current].place.end = event.end();
            current.clear();
        }
    } handler;
    handler.found = &found;
    handler.base = folder_of(part);
    handler.rels = rels;
    const Parsed parsed = parse_part(zip, rels, handler, error);
    if (parsed == Parsed::kMissing) {
        error.clear();
        return true;
    }
    return parsed == Parsed::kRead;
}

// The relationship whose type ends in `kind`, or null.
const Relationship *of_kind(const Relationships &relationships, std::string_view kind) {
    for (const auto &[id, r] : relationships)
        if (r.type.ends_with(kind)) return &r;
    return nullptr;
}

// The workbook part: its sheets (name, relationship id), where its
// calculation settings lie or would go.
bool read_workbook_part(ZipArchive &zip, WorkbookLayout &layout,
                        std::vector<std::pair<std::string, std::string>> &sheets, std::string &error) {
    struct Handler : XmlHandler {
        WorkbookLayout *layout;
        std::vector<std::pair<std::string, std::string>> *sheets;
        int depth = 0;
        void start(std::string_view name, const char **a) override {
            if (++depth == 1) layout->workbook_prefix = tag_prefix(event.bytes);
            if (name == "calcPr" && depth == 2) {
                layout->calc_properties = ElementPlace{event.begin, 0};
                layout->calc_properties_tag = std::string(event.bytes);
            }
            if (name != "sheet") return;
            if (sheets->size() == kMaxListEntries) {
                refusal = too_long_list(layout->workbook_part, "sheets");
                return;
            }
            const char *sheet_name = attribute(a, "name"), *id = attribute(a, "id", true);
            sheets->emplace_back(sheet_name ? sheet_name : "", id ? id : "");
        }
        void end(std::string_view name) override {
            if (depth-- != 2) return;
            // The calculation settings follow these in a workbook part.
            if (name == "sheets" || name == "functionGroups" || name == "externalReferences" || name == "definedNames")
                layout->calc_properties_at = event.end();
            if (name == "calcPr") layout->calc_properties->end = event.end();
        }
    } handler;
    handler.layout = &layout;
    handler.sheets = &sheets;
    if (parse_part(zip, layout.workbook_part, handler, error) != Parsed::kRead) return false;
    layout.workbook_utf8 = handler.utf8;
    return true;
}

// The texts of <si> items: the <t> runs of each, phonetic runs left out.
// The first sheet holds no more texts than cells, and they count against
// what texts may take. A part that is damaged is refused.
bool read_shared_strings(ZipArchive &zip, const std::string &part, std::vector<std::string> &strings, Budget &budget,
                         std::string &error) {
    if (part.empty() || !zip.has_part(part)) return true;  // a workbook without texts has none
    struct Handler : XmlHandler {
        std::vector<std::string> *strings;
        Budget *budget;
        std::string part;
        int in_t = 0, in_phonetic = 0;
        void start(std::string_view name, const char **) override {
            if (name == "si") {
                if (strings->size() == budget->max_cells) {
                    refusal = "its part " + part + " holds more than " + std::to_string(budget->max_cells) + " texts";
                    return;
                }
                strings->emplace_back();
            }
            if (name == "t") ++in_t;
            if (name == "rPh") ++in_phonetic;
        }
        void end(std::string_view name) override {
            if (name == "t") --in_t;
            if (name == "rPh") --in_phonetic;
            if (name == "si") strings->back() = unescaped_text(strings->back());
        }
        void text(std::string_view t) override {
            if (in_t == 0 || in_phonetic > 0 || strings->empty()) return;
            if (!budget->spend(t.size())) {
                refusal = budget->texts_passed() + " (its part " + part + ")";
                return;
            }
            strings->back() += t;
        }
    } handler;
    handler.strings = &strings;
    handler.budget = &budget;
    handler.part = part;
    return parse_part(zip, part, handler, error) == Parsed::kRead;
}

// The first worksheet: the values of the cells of the rows read, and where
// its rows, cells, data and dimension lie.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(SheetLayout &layout, Worksheet &sheet, const std::vector<std::string> &shared, Budget &budget)
        : layout_(layout), sheet_(sheet), shared_(shared), budget_(budget) {}

    void start(std::string_view name, const char **a) override {
        if (name == "row") {
            start_row(a);
        } else if (name == "c") {
            start_cell(a);
        } else if (name == "f") {
            start_formula(a);
        } else if (name == "v") {
            in_value_ = true;
            has_value_ = true;
        } else if (name == "is") {
            in_inline_ = true;
        } else if (name == "t" && in_inline_) {
            in_t_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "sheetData") {
            layout_.sheet_data = ElementPlace{event.begin, event.end()};
            layout_.sheet_data_tag = std::string(event.bytes);
            layout_.prefix = tag_prefix(event.bytes);
        } else if (name == "dimension") {
            layout_.dimension = ElementPlace{event.begin, event.end()};
            layout_.dimension_tag = std::string(event.bytes);
        } else if (name == "col") {
            read_column(a);
        }
    }

    void end(std::string_view name) override {
        if (name == "v") {
            in_value_ = false;
        } else if (name == "t") {
            in_t_ = false;
        } else if (name == "is") {
            in_inline_ = false;
        } else if (name == "rPh") {
            --phonetic_;
        } else if (name == "c") {
            finish_cell();
        } else if (name == "row") {
            if (row_place_) {
                row_place_->content_end = event.begin;
                row_place_->place.end = event.end();
                row_place_ = nullptr;
            }
        } else if (name == "sheetData") {
            layout_.sheet_data_end = event.begin;
        }
    }

    void text(std::string_view t) override {
        const bool kept =
            in_value_ ? budget_.append(value_, t) : !(in_t_ && phonetic_ == 0) || budget_.append(inline_, t);
        if (!kept) refuse(budget_.texts_passed());
    }

private:
    void refuse(const std::string &why) { refusal = "in sheet \"" + layout_.name + "\" " + why; }

    void start_row(const char **a) {
        std::size_t number = 0;
        const bool has_reference = read_count(attribute(a, "r"), number) && number > 0;
        const std::size_t row = has_reference ? number - 1 : row_ + 1;
        if (row_ != static_cast<std::size_t>(-1) && row <= row_) {
            refuse("its rows are not in order");
            return;
        }
        if (row >= kWorkbookRows) {
            refuse("a row lies outside the largest sheet");
            return;
        }
        row_ = row;
        column_ = static_cast<std::size_t>(-1);
        if (row >= layout_.rows_read) {
            if (!layout_.next_row) {
                layout_.next_row = ElementPlace{event.begin, event.end()};
            }
            return;
        }
        row_place_ = &layout_.rows[row];
        row_place_->place.begin = event.begin;
        row_place_->tag = std::string(event.bytes);
        if (const char *s = attribute(a, "s"); s && is_true(attribute(a, "customFormat"))) row_place_->style = s;
    }

    void start_cell(const char **a) {
        const char *ref = attribute(a, "r");
        std::size_t row = 0, column = 0;
        const std::size_t previous = column_;
        has_reference_ = ref && parse_reference(ref, row, column);
        if (has_reference_) {
            if (row != row_) {
                refuse("a cell lies outside its row");
                return;
            }
            column_ = column;
        } else {
            ++column_;
        }
        if (previous != static_cast<std::size_t>(-1) && column_ <= previous) {
            refuse("the cells of a row are not in order");
            return;
        }
        cell_begin_ = event.begin;
        const char *t = attribute(a, "t");
        type_ = t ? t : "n";
        const char *s = attribute(a, "s");
        style_ = s ? s : "";
        value_.clear();
        inline_.clear();
        has_value_ = false;
        has_formula_ = false;
    }

    void start_formula(const char **a) {
        has_formula_ = true;
        const char *t = attribute(a, "t");
        const char *ref = attribute(a, "ref");
        if (!t || !ref || std::string_view(t) == "normal" || row_ >= layout_.rows_read) return;
        CellRange range;
        if (!parse_range(ref, range)) {
            refuse("a formula spans the cells \"" + std::string(ref) + "\" that cannot be read");
            return;
        }
        if (layout_.formula_ranges.size() == kMaxListEntries) {
            refuse("more than " + std::to_string(kMaxListEntries) + " formulas span several cells");
            return;
        }
        layout_.formula_ranges.push_back(range);
    }

    void read_column(const char **a) {
        std::size_t first = 0, last = 0;
        const char *style = attribute(a, "style");
        if (!style || !read_count(attribute(a, "min"), first) || !read_count(attribute(a, "max"), last) || first == 0 ||
            last < first)
            return;
        if (layout_.columns.size() == kMaxListEntries) {
            refuse("more than " + std::to_string(kMaxListEntries) + " column ranges are formatted");
            return;
        }
        layout_.columns.push_back({first - 1, last - 1, style});
    }

    void finish_cell() {
        if (row_ >= kWorkbookRows || column_ >= kWorkbookColumns) {
            refuse("a cell lies outside the largest sheet");
            return;
        }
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
        row_place_->cells[column_] = {{cell_begin_, event.end()}, style_, has_reference_, has_formula_};
        WorkbookCell cell;
        if (type_ == "inlineStr") {
            cell = WorkbookCell::of_text(unescaped_text(inline_));
        } else if (!has_value_ || (has_formula_ && value_.empty())) {
            // An empty cell, a formula never calculated: no value.
        } else if (type_ == "s") {
            std::size_t index = 0;
            if (!read_count(value_.c_str(), index) || index >= shared_.size()) {
                refuse("a cell refers to a missing text");
                return;
            }
            cell = WorkbookCell::of_text(shared_[index]);
        } else if (type_ == "b") {
            if (value_ != "1" && value_ != "0" && value_ != "true" && value_ != "false") {
                refuse("a cell holds the boolean \"" + value_ + "\" that cannot be read");
                return;
            }
            cell = WorkbookCell::of_boolean(is_true(value_.c_str()));
        } else if (type_ == "n") {
            double number = 0;
            if (!text_to_real(value_, number)) {
                refuse("a cell holds the number \"" + value_ + "\" that cannot be read");
                return;
            }
            cell = WorkbookCell::of_number(number);
        } else {
            // str (a formula's text), e (an error value such as #N/A), d (a
            // date stored as text): read as its text.
            cell = WorkbookCell::of_text(std::move(value_));
        }
        if (cell.empty()) return;
        if (!budget_.spend(cell.text.size())) {
            refuse(budget_.texts_passed());
            return;
        }
        sheet_.set(row_, column_, std::move(cell));
    }

    SheetLayout &layout_;
    Worksheet &sheet_;
    const std::vector<std::string> &shared_;
    Budget &budget_;
    RowPlace *row_place_ = nullptr;
    std::size_t row_ = static_cast<std::size_t>(-1);
    std::size_t column_ = static_cast<std::size_t>(-1);
    uint64_t cell_begin_ = 0;
    std::string type_, style_, value_, inline_;
    bool has_reference_ = true;
    bool has_value_ = false, has_formula_ = false, in_value_ = false, in_inline_ = false, in_t_ = false;
    int phonetic_ = 0;
};

}  // namespace

std::unique_ptr<WorkbookLayout> read_workbook(const std::string &file_name, std::size_t max_cells, std::size_t rows,
                                              std::string &error) {
    if (std::FILE *f = open_regular_input(file_name)) {
        std::fclose(f);
    } else {
        error = errno == EINVAL ? std::string("it is not a regular file")
                                : std::string("it cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    if (workbook_in_use(file_name, error)) return nullptr;
    if (is_encrypted(file_name)) {
        error = "it is encrypted";
        return nullptr;
    }
    const PackageLibraries *libraries = package_libraries(error);
    if (!libraries) return nullptr;
    auto layout = std::make_unique<WorkbookLayout>();
    layout->path = file_name;
    layout->zip = std::make_unique<ZipArchive>(*libraries, file_name);
    ZipArchive &zip = *layout->zip;
    if (!zip.is_open()) {
        error = "it is not a workbook (no zip archive)";
        return nullptr;
    }
    if (!zip.is_whole(error)) return nullptr;
    Budget budget(max_cells);
    Relationships package;
    if (!relationships_of(zip, "", package, error)) return nullptr;
    const Relationship *document = of_kind(package, "/officeDocument");
    layout->workbook_part = document ? document->target : "xl/workbook.xml";
    layout->workbook_rels = relationships_part(layout->workbook_part);

    Relationships relationships;
    if (!relationships_of(zip, layout->workbook_part, relationships, error)) return nullptr;
    std::vector<std::pair<std::string, std::string>> sheets;
    if (!read_workbook_part(zip, *layout, sheets, error)) return nullptr;
    if (const Relationship *styles = of_kind(relationships, "/styles")) layout->styles_part = styles->target;
    if (const Relationship *chain = of_kind(relationships, "/calcChain")) {
        layout->calc_chain_part = chain->target;
        layout->calc_chain_relationship = chain->place;
    }
    // The first worksheet: chart sheets and dialog sheets are no worksheets.
    SheetLayout &sheet = layout->sheet;
    for (const auto &[name, id] : sheets) {
        const auto r = relationships.find(id);
        if (r == relationships.end() || !zip.has_part(r->second.target)) {
            error = "its sheet \"" + name + "\" has no part";
            return nullptr;
        }
        if (r->second.type.ends_with("/worksheet")) {
            sheet.name = name;
            sheet.part = r->second.target;
            break;
        }
    }
    if (sheet.part.empty()) {
        error = "it holds no worksheet";
        return nullptr;
    }
    std::vector<std::string> shared;
    const Relationship *strings = of_kind(relationships, "/sharedStrings");
    if (!read_shared_strings(zip, strings ? strings->target : "", shared, budget, error)) return nullptr;

    sheet.rows_read = rows;
    layout->cells.name = sheet.name;
    SheetHandler handler(sheet, layout->cells, shared, budget);
    if (parse_part(zip, sheet.part, handler, error) != Parsed::kRead) return nullptr;
    if (!sheet.sheet_data) {
        error = "its sheet \"" + sheet.name + "\" holds no cell data";
        return nullptr;
    }
    sheet.utf8 = handler.utf8;
    layout->original = layout->cells;
    return layout;
}

}  // namespace engine
