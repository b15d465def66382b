// Reading a workbook (read_workbook of workbook.h): its relationships lead
// from the package to the workbook part, its sheets, shared texts, styles
// and properties; each part is parsed while it is unpacked
// (workbook_parts.h), and what writing the workbook again would lose is
// noted rather than dropped.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <span>

#include "files.h"
#include "text.h"
#include "workbook.h"
#include "workbook_parts.h"
#include "workbook_settings.h"

namespace engine {
namespace {

// The longest list a part of a workbook is read with: relationships,
// sheets, cell formats, number formats (a spreadsheet program makes at
// most 64000 cell formats).
constexpr std::size_t kMaxListEntries = 65536;

// What a reading may still keep: the cells of every sheet together and
// the bytes of every text (shared texts, cells' texts, properties).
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

// Notes the first thing a workbook holds that writing it again would lose.
void note_unkept(std::string &unkept, const std::string &what) {
    if (unkept.empty()) unkept = what;
}

// The outcome of reading a part that may be missing or damaged (what it
// held is then missing too): false only when it is refused, `error` left
// as it was otherwise.
bool refused_only(Parsed parsed, std::string &error) {
    if (parsed == Parsed::kRefused) return false;
    error.clear();
    return true;
}

std::string too_long_list(const std::string &part, std::string_view what) {
    return "its part " + part + " lists more than " + std::to_string(kMaxListEntries) + " " + std::string(what);
}

struct Relationship {
    std::string type;
    std::string target;  // the part's name in the archive
};
using Relationships = std::map<std::string, Relationship>;

// The relationships of a part, by id; none when the part has no
// relationships file. A damaged list finds what it can; false with
// `error` only for a list that is refused.
bool relationships_of(ZipArchive &zip, const std::string &part, Relationships &found, std::string &error) {
    const std::size_t slash = part.rfind('/');
    const std::string rels =
        folder_of(part) + "_rels/" + (slash == std::string::npos ? part : part.substr(slash + 1)) + ".rels";
    struct Handler : XmlHandler {
        Relationships *found;
        std::string base, rels;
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
            (*found)[id] = {type ? type : "", normalised_part(t.starts_with('/') ? t : base + t)};
        }
        void end(std::string_view) override {}
    } handler;
    handler.found = &found;
    handler.base = folder_of(part);
    handler.rels = rels;
    return refused_only(parse_part(zip, rels, handler, error), error);
}

// The target of the first relationship whose type ends in `kind`, or "".
std::string target_of_kind(const Relationships &relationships, std::string_view kind) {
    for (const auto &[id, r] : relationships)
        if (r.type.ends_with(kind)) return r.target;
    return "";
}

struct SheetEntry {
    std::string name;
    std::string part;
};

// The sheets of the workbook part, and its window's active tab and first
// tab shown.
bool read_sheet_list(ZipArchive &zip, const std::string &workbook_part, const Relationships &relationships,
                     std::vector<SheetEntry> &sheets, Workbook &book, std::string &error) {
    struct Handler : XmlHandler {
        std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
        std::string unkept, part;
        std::size_t windows = 0, active = 0, first = 0;
        // A tab's number; one that is no number is noted.
        void read_tab(const char **a, std::string_view name, std::size_t &tab) {
            const char *v = attribute(a, name);
            if (!v) return;
            const std::string_view value(v);
            if (std::from_chars(value.data(), value.data() + value.size(), tab).ptr != value.data() + value.size())
                note_unkept(unkept, "the window setting " + std::string(name) + " \"" + std::string(value) + "\"");
        }
        void start(std::string_view name, const char **a) override {
            if (name == "definedName") note_unkept(unkept, "named ranges");
            if (name == "workbookProtection" && *a) note_unkept(unkept, "workbook protection");
            if (name == "customWorkbookViews") note_unkept(unkept, "custom views");
            note_settings(name, a, unkept);
            if (name == "workbookView" && ++windows == 1) {
                read_tab(a, "activeTab", active);
                read_tab(a, "firstSheet", first);
            } else if (name == "workbookView") {
                note_unkept(unkept, "a second workbook window");
            }
            if (name != "sheet") return;
            if (sheets.size() == kMaxListEntries) {
                refusal = too_long_list(part, "sheets");
                return;
            }
            const char *sheet_name = attribute(a, "name"), *id = attribute(a, "id", true);
            const char *state = attribute(a, "state");
            if (state && std::string_view(state) != "visible") note_unkept(unkept, "a hidden sheet");
            sheets.emplace_back(sheet_name ? sheet_name : "", id ? id : "");
        }
        void end(std::string_view) override {}
    } handler;
    handler.part = workbook_part;
    if (parse_part(zip, workbook_part, handler, error) != Parsed::kRead) return false;
    note_unkept(book.unkept, handler.unkept);
    if (handler.active >= std::max<std::size_t>(handler.sheets.size(), 1) ||
        handler.first >= std::max<std::size_t>(handler.sheets.size(), 1))
        note_unkept(book.unkept, "a window whose active or first tab is no sheet");
    book.active_sheet = handler.active;
    book.first_tab = handler.first;
    for (const auto &[name, id] : handler.sheets) {
        const auto r = relationships.find(id);
        if (r == relationships.end()) {
            error = "its sheet \"" + name + "\" has no part";
            return false;
        }
        sheets.push_back({name, r->second.target});
    }
    return true;
}

// The texts of <si> items: the <t> runs of each, phonetic runs left out.
// A workbook holds no more texts than cells, and they count against what
// texts may take.
bool read_shared_strings(ZipArchive &zip, const std::string &part, std::vector<std::string> &strings,
                         std::string &unkept, Budget &budget, std::string &error) {
    if (part.empty()) return true;  // a workbook without texts has none
    struct Handler : XmlHandler {
        std::vector<std::string> *strings;
        std::string *unkept;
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
            if (name == "rPh") {
                ++in_phonetic;
                note_unkept(*unkept, "phonetic text");
            }
            if (name == "rPr") note_unkept(*unkept, "formatted text");
        }
        void end(std::string_view name) override {
            if (name == "t") --in_t;
            if (name == "rPh") --in_phonetic;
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
    handler.unkept = &unkept;
    handler.budget = &budget;
    handler.part = part;
    // A missing or damaged part leaves the texts it held missing: a cell
    // that refers to one is refused.
    return refused_only(parse_part(zip, part, handler, error), error);
}

// A cell format (an entry of the styles' cellXfs): the decimals of a
// number format that shows a number with so many ("0", "0.00"), -1 for
// the general format; `kept` is false for what writing the workbook again
// would lose (a font, a fill, a border, an alignment, a date or any other
// number format).
struct CellFormat {
    int decimals = -1;
    bool kept = true;
};

// The decimals a number format code shows when it is "0" or "0." and
// zeros; -1 for any other code.
int plain_decimals(std::string_view code) {
    if (code == "0") return 0;
    if (code.size() < 3 || !code.starts_with("0.") || code.find_first_not_of('0', 2) != std::string_view::npos)
        return -1;
    return static_cast<int>(code.size() - 2);
}

// The cell formats of the styles part; none when it is missing or damaged
// (a cell that uses one is then noted). False with `error` when the part
// is refused.
bool read_cell_formats(ZipArchive &zip, const std::string &part, std::vector<CellFormat> &formats, std::string &error) {
    struct Handler : XmlHandler {
        std::map<std::string, std::string> codes;  // numFmtId, formatCode
        struct Xf {
            std::string number, font, fill, border;
            bool other = false;  // an alignment or a protection
        };
        std::vector<Xf> xfs;
        bool in_cell_xfs = false;
        std::string part;
        void start(std::string_view name, const char **a) override {
            const auto value = [&](std::string_view key) {
                const char *v = attribute(a, key);
                return std::string(v ? v : "0");
            };
            if (name == "numFmt") {
                if (codes.size() == kMaxListEntries) {
                    refusal = too_long_list(part, "number formats");
                    return;
                }
                codes[value("numFmtId")] = value("formatCode");
            }
            if (name == "cellXfs") in_cell_xfs = true;
            if (!in_cell_xfs) return;
            if (name == "xf") {
                if (xfs.size() == kMaxListEntries) {
                    refusal = too_long_list(part, "cell formats");
                    return;
                }
                xfs.push_back({value("numFmtId"), value("fontId"), value("fillId"), value("borderId")});
            }
            if ((name == "alignment" || name == "protection") && !xfs.empty()) xfs.back().other = true;
        }
        void end(std::string_view name) override {
            if (name == "cellXfs") in_cell_xfs = false;
        }
    } handler;
    handler.part = part;
    formats.clear();
    if (part.empty()) return true;
    const Parsed parsed = parse_part(zip, part, handler, error);
    if (parsed != Parsed::kRead) return refused_only(parsed, error);
    for (const Handler::Xf &xf : handler.xfs) {
        CellFormat format;
        format.kept = xf.font == "0" && xf.fill == "0" && xf.border == "0" && !xf.other;
        if (xf.number == "1") {
            format.decimals = 0;
        } else if (xf.number == "2") {
            format.decimals = 2;
        } else if (xf.number != "0") {
            const auto code = handler.codes.find(xf.number);
            format.decimals = code == handler.codes.end() ? -1 : plain_decimals(code->second);
            if (format.decimals < 0) format.kept = false;
        }
        formats.push_back(format);
    }
    return true;
}

// ------------------------------------------------------------ properties

// "2026-12-15T06:46:51Z" (seconds may have a fraction; an offset "+01:00"
// may stand for the Z) as seconds since 1970; false for another form.
bool parse_moment(std::string_view text, std::int64_t &seconds) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const auto number = [&](std::size_t at, std::size_t length, auto &value) {
        return at + length <= text.size() &&
               std::from_chars(text.data() + at, text.data() + at + length, value).ptr == text.data() + at + length;
    };
    if (text.size() < 20 || !number(0, 4, year) || text[4] != '-' || !number(5, 2, month) || text[7] != '-' ||
        !number(8, 2, day) || text[10] != 'T' || !number(11, 2, hour) || text[13] != ':' || !number(14, 2, minute) ||
        text[16] != ':' || !number(17, 2, second))
        return false;
    std::size_t at = 19;
    if (text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    int offset = 0;  // minutes east of UTC
    const std::string_view zone = text.substr(at);
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        unsigned hours = 0, minutes = 0;
        if (!number(at + 1, 2, hours) || !number(at + 4, 2, minutes) || hours > 23 || minutes > 59) return false;
        offset = static_cast<int>(hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
    } else if (zone != "Z") {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return false;
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    seconds = static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
    return true;
}

// A property of the document, by the local name of its element: the
// field that keeps it, or none for what describes the file's last save
// and the program that made it, which a new save replaces.
struct PropertyElement {
    std::string_view name;
    std::string WorkbookProperties::*field;
};
constexpr PropertyElement kCoreProperties[] = {
    {"title", &WorkbookProperties::title},
    {"subject", &WorkbookProperties::subject},
    {"creator", &WorkbookProperties::author},
    {"keywords", &WorkbookProperties::keywords},
    {"description", &WorkbookProperties::comments},
    {"category", &WorkbookProperties::category},
    {"contentStatus", &WorkbookProperties::status},
    {"created", nullptr},  // read as a moment
    {"lastModifiedBy", nullptr},
    {"modified", nullptr},
    {"revision", nullptr},
    {"lastPrinted", nullptr},
};
constexpr PropertyElement kExtendedProperties[] = {
    {"Company", &WorkbookProperties::company},
    {"Manager", &WorkbookProperties::manager},
    {"HyperlinkBase", &WorkbookProperties::hyperlink_base},
    {"Application", nullptr},
    {"AppVersion", nullptr},
    {"DocSecurity", nullptr},
    {"ScaleCrop", nullptr},
    {"HeadingPairs", nullptr},
    {"TitlesOfParts", nullptr},
    {"LinksUpToDate", nullptr},
    {"SharedDoc", nullptr},
    {"HyperlinksChanged", nullptr},
    {"TotalTime", nullptr},
};

// Reads the properties of one properties part (its root's children); a
// property neither kept nor replaced is noted when it holds anything.
bool read_property_part(ZipArchive &zip, const std::string &part, std::span<const PropertyElement> elements,
                        WorkbookProperties &properties, std::string &unkept, Budget &budget, std::string &error) {
    struct Handler : XmlHandler {
        std::span<const PropertyElement> elements;
        WorkbookProperties *properties;
        std::string *unkept;
        Budget *budget;
        std::string part, name, value;
        int depth = 0;
        bool holds_elements = false;
        void start(std::string_view element, const char **) override {
            if (++depth == 2) {
                name = element;
                value.clear();
                holds_elements = false;
            } else if (depth > 2) {
                holds_elements = true;
            }
        }
        void end(std::string_view) override {
            if (depth-- != 2) return;
            const auto known = std::find_if(
                elements.begin(), elements.end(), [&](const PropertyElement &e) { return e.name == name; });
            if (known == elements.end()) {
                if (holds_elements || value.find_first_not_of(" \t\r\n") != std::string::npos)
                    note_unkept(*unkept, "the document property " + name);
            } else if (known->field) {
                properties->*(known->field) = value;
            } else if (name == "created" && !value.empty() && !parse_moment(value, properties->created)) {
                note_unkept(*unkept, "a document creation date that cannot be read");
            }
        }
        void text(std::string_view t) override {
            if (depth != 2) return;
            if (!budget->spend(t.size())) {
                refusal = budget->texts_passed() + " (its part " + part + ")";
                return;
            }
            value += t;
        }
    } handler;
    handler.elements = elements;
    handler.properties = &properties;
    handler.unkept = &unkept;
    handler.budget = &budget;
    handler.part = part;
    // Properties that cannot be read are none: the workbook is read without.
    return refused_only(parse_part(zip, part, handler, error), error);
}

// ------------------------------------------------------------ sheets

// What the elements of a worksheet that hold more than cell values are,
// as a message names them; an element neither here nor among the plain
// ones below is named by its own name.
constexpr std::pair<std::string_view, std::string_view> kUnkeptElements[] = {
    {"f", "a formula"},
    {"cols", "column widths"},
    {"mergeCells", "merged cells"},
    {"conditionalFormatting", "conditional formatting"},
    {"dataValidations", "data validation"},
    {"hyperlinks", "links"},
    {"drawing", "a drawing or chart"},
    {"legacyDrawing", "comments"},
    {"tableParts", "a table"},
    {"autoFilter", "a filter"},
    {"pane", "frozen panes"},
    {"tabColor", "a tab colour"},
    {"sheetProtection", "sheet protection"},
    {"pageSetup", "print settings"},
    {"printOptions", "print settings"},
    {"rowBreaks", "page breaks"},
    {"colBreaks", "page breaks"},
    {"rPr", "formatted text"},
    {"rPh", "phonetic text"},
};
// Elements that hold cell values or settings every writer gives a sheet
// (workbook_settings.h checks their attributes).
constexpr std::string_view kPlainElements[] = {
    "worksheet",     "sheetPr",     "outlinePr",    "pageSetUpPr", "dimension", "sheetViews", "sheetView", "selection",
    "sheetFormatPr", "sheetData",   "row",          "c",           "v",         "is",         "t",         "r",
    "phoneticPr",    "pageMargins", "headerFooter",
};
// The parts of a header or a footer: plain while they hold no text, which
// prints nothing.
constexpr std::string_view kHeaderFooterTexts[] = {
    "oddHeader", "oddFooter", "evenHeader", "evenFooter", "firstHeader", "firstFooter"};

std::string unkept_element(std::string_view name) {
    for (const auto &[element, what] : kUnkeptElements)
        if (element == name) return std::string(what);
    for (std::string_view plain : kPlainElements)
        if (plain == name) return "";
    for (std::string_view plain : kHeaderFooterTexts)
        if (plain == name) return "";
    return "the " + std::string(name) + " element";
}

// A value read as a number of the form "0.75"; false for another text.
bool read_number(std::string_view text, double &value) { return text_to_real(text, value) && std::isfinite(value); }

// "B12" as row 11, column 1 (zero-based); false when it is no reference.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    std::size_t i = 0, c = 0, r = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kWorkbookColumns)
        c = c * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    const std::size_t letters = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kWorkbookRows)
        r = r * 10 + static_cast<std::size_t>(ref[i++] - '0');
    if (letters == 0 || i == letters || i != ref.size() || c == 0 || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

class SheetHandler : public XmlHandler {
public:
    SheetHandler(Worksheet &sheet, const std::vector<std::string> &shared, const std::vector<CellFormat> &formats,
                 Budget &budget)
        : sheet_(sheet), shared_(shared), formats_(formats), budget_(budget) {}

    void start(std::string_view name, const char **a) override {
        if (const std::string what = unkept_element(name); !what.empty()) note_unkept(unkept_, what);
        note_settings(name, a, unkept_);
        if (name == "row") {
            const char *r = attribute(a, "r");
            std::size_t number = 0;
            row_ = (r && std::from_chars(r, r + std::string_view(r).size(), number).ec == std::errc() && number > 0)
                       ? number - 1
                       : row_ + 1;
            column_ = static_cast<std::size_t>(-1);
        } else if (name == "c") {
            start_cell(a);
        } else if (name == "f") {
            has_formula_ = true;
        } else if (name == "v") {
            in_value_ = true;
            has_value_ = true;
        } else if (name == "is") {
            in_inline_ = true;
        } else if (name == "t" && in_inline_) {
            in_t_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "sheetView") {
            read_view(a);
        } else if (name == "pageMargins") {
            read_margins(a);
        } else if (std::find(std::begin(kHeaderFooterTexts), std::end(kHeaderFooterTexts), name) !=
                   std::end(kHeaderFooterTexts)) {
            in_header_footer_ = true;
        }
    }

    void end(std::string_view name) override {
        if (name == "v")
            in_value_ = false;
        else if (name == "t")
            in_t_ = false;
        else if (name == "is")
            in_inline_ = false;
        else if (name == "rPh")
            --phonetic_;
        else if (name == "c")
            finish_cell();
        else
            in_header_footer_ = false;
    }

    void text(std::string_view t) override {
        if (in_header_footer_) note_unkept(unkept_, "print headers and footers");
        const bool kept =
            in_value_ ? budget_.append(value_, t) : !(in_t_ && phonetic_ == 0) || budget_.append(inline_, t);
        if (!kept) refuse(budget_.texts_passed());
    }

    const std::string &unkept() const { return unkept_; }

private:
    void refuse(const std::string &why) { refusal = "in sheet \"" + sheet_.name + "\" " + why; }

    // The zoom, and whether the tab is selected; settings that would be
    // lost are noted with the others.
    void read_view(const char **a) {
        if (const char *selected = attribute(a, "tabSelected")) sheet_.selected = setting_value(selected) == "1";
        const char *zoom_text = attribute(a, "zoomScale");
        if (!zoom_text) return;
        const std::string_view value(zoom_text);
        int zoom = 0;
        const auto read = std::from_chars(value.data(), value.data() + value.size(), zoom);
        if (read.ec == std::errc() && read.ptr == value.data() + value.size() && zoom >= kWorkbookMinZoom &&
            zoom <= kWorkbookMaxZoom)
            sheet_.zoom = zoom;
        else
            note_unkept(unkept_, "a zoom of " + std::string(value) + " %");
    }

    // The print margins; those the writer cannot set (a negative one, a
    // header or footer margin of 0) are noted.
    void read_margins(const char **a) {
        Worksheet::Margins &m = sheet_.margins;
        const std::pair<const char *, double *> margins[] = {{"left", &m.left},
                                                             {"right", &m.right},
                                                             {"top", &m.top},
                                                             {"bottom", &m.bottom},
                                                             {"header", &m.header},
                                                             {"footer", &m.footer}};
        for (const auto &[name, margin] : margins) {
            const char *v = attribute(a, name);
            if (v && !read_number(v, *margin)) note_unkept(unkept_, "print margins that cannot be kept");
        }
        if (!(m.left >= 0 && m.right >= 0 && m.top >= 0 && m.bottom >= 0 && m.header > 0 && m.footer > 0))
            note_unkept(unkept_, "print margins that cannot be kept");
    }

    void start_cell(const char **a) {
        const char *ref = attribute(a, "r");
        std::size_t row = 0, column = 0;
        if (ref && parse_reference(ref, row, column)) {
            row_ = row;
            column_ = column;
        } else {
            ++column_;
        }
        const char *t = attribute(a, "t");
        type_ = t ? t : "n";
        decimals_ = -1;
        if (const char *style = attribute(a, "s")) {
            std::size_t index = 0;
            const std::string_view s(style);
            if (std::from_chars(s.data(), s.data() + s.size(), index).ec != std::errc() || index >= formats_.size()) {
                if (s != "0") note_unkept(unkept_, "cell formatting");
            } else if (!formats_[index].kept) {
                note_unkept(unkept_, "cell formatting (fonts, fills, borders or number formats)");
            } else {
                decimals_ = formats_[index].decimals;
            }
        }
        value_.clear();
        inline_.clear();
        has_value_ = false;
        has_formula_ = false;
    }

    void finish_cell() {
        if (row_ >= kWorkbookRows || column_ >= kWorkbookColumns) {
            refuse("a cell lies outside the largest sheet");
            return;
        }
        WorkbookCell cell;
        if (type_ == "inlineStr") {
            cell = WorkbookCell::of_text(std::move(inline_));
        } else if (!has_value_ || (has_formula_ && value_.empty())) {
            // An empty cell, a formula never calculated: only a format to keep.
        } else if (type_ == "s") {
            std::size_t index = 0;
            if (std::from_chars(value_.data(), value_.data() + value_.size(), index).ec != std::errc() ||
                index >= shared_.size()) {
                refuse("a cell refers to a missing text");
                return;
            }
            cell = WorkbookCell::of_text(shared_[index]);
        } else if (type_ == "b") {
            const std::string_view value = setting_value(value_);
            if (value != "1" && value != "0") {
                refuse("a cell holds the boolean \"" + value_ + "\" that cannot be read");
                return;
            }
            cell = WorkbookCell::of_boolean(value == "1");
        } else if (type_ == "n") {
            double number = 0;
            if (!text_to_real(value_, number)) {
                refuse("a cell holds the number \"" + value_ + "\" that cannot be read");
                return;
            }
            cell = WorkbookCell::of_number(number, decimals_);
        } else {
            // str: a text (a formula's is noted with the formula); an error
            // value (#N/A), a date as text or a value of another type is
            // read as its text, but cannot be written again as what it is.
            if (type_ == "e")
                note_unkept(unkept_, "an error value (" + value_ + ")");
            else if (type_ == "d")
                note_unkept(unkept_, "a date");
            else if (type_ != "str")
                note_unkept(unkept_, "a cell of type \"" + type_ + "\"");
            cell = WorkbookCell::of_text(std::move(value_));
        }
        cell.decimals = decimals_;
        if (cell.empty() && cell.decimals < 0) return;
        if (budget_.cells == 0) {
            refuse("it holds more than " + std::to_string(budget_.max_cells) + " cells");
            return;
        }
        --budget_.cells;
        if (!budget_.spend(cell.text.size())) {
            refuse(budget_.texts_passed());
            return;
        }
        sheet_.set(row_, column_, std::move(cell));
    }

    Worksheet &sheet_;
    const std::vector<std::string> &shared_;
    const std::vector<CellFormat> &formats_;
    Budget &budget_;
    int decimals_ = -1;
    std::string unkept_;
    std::size_t row_ = static_cast<std::size_t>(-1);
    std::size_t column_ = static_cast<std::size_t>(-1);
    std::string type_, value_, inline_;
    bool has_value_ = false, has_formula_ = false, in_value_ = false, in_inline_ = false, in_t_ = false;
    bool in_header_footer_ = false;
    int phonetic_ = 0;
};

}  // namespace

bool read_workbook(const std::string &file_name, Workbook &book, std::string &error, std::size_t max_cells) {
    book = Workbook{};
    if (std::FILE *f = open_regular_input(file_name)) {
        std::fclose(f);
    } else {
        error = errno == EINVAL ? std::string("it is not a regular file")
                                : std::string("it cannot be opened: ") + std::strerror(errno);
        return false;
    }
    const ReadingLibraries *libraries = reading_libraries(error);
    if (!libraries) return false;
    ZipArchive zip(*libraries, file_name);
    if (!zip.is_open()) {
        error = "it is not a workbook (no zip archive)";
        return false;
    }
    Budget budget(max_cells);
    Relationships package;
    if (!relationships_of(zip, "", package, error)) return false;
    std::string workbook_part = target_of_kind(package, "/officeDocument");
    if (workbook_part.empty()) workbook_part = "xl/workbook.xml";
    std::string core_part = target_of_kind(package, "/core-properties");
    if (core_part.empty()) core_part = "docProps/core.xml";
    std::string app_part = target_of_kind(package, "/extended-properties");
    if (app_part.empty()) app_part = "docProps/app.xml";

    Relationships relationships;
    if (!relationships_of(zip, workbook_part, relationships, error)) return false;
    std::vector<SheetEntry> entries;
    if (!read_sheet_list(zip, workbook_part, relationships, entries, book, error)) return false;
    const std::string strings_part = target_of_kind(relationships, "/sharedStrings");
    const std::string styles_part = target_of_kind(relationships, "/styles");
    std::vector<std::string> shared;
    if (!read_shared_strings(zip, strings_part, shared, book.unkept, budget, error)) return false;
    std::vector<CellFormat> formats;
    if (!read_cell_formats(zip, styles_part, formats, error)) return false;
    if (!read_property_part(zip, core_part, kCoreProperties, book.properties, book.unkept, budget, error) ||
        !read_property_part(zip, app_part, kExtendedProperties, book.properties, book.unkept, budget, error))
        return false;

    // Parts besides the workbook, its sheets, texts, styles, theme and
    // properties (a chart, a drawing, a picture, comments, macros) are
    // not written again.
    std::set<std::string> plain;
    for (const std::string &part : {std::string("[Content_Types].xml"),
                                    std::string("_rels/.rels"),
                                    std::string("docProps/app.xml"),
                                    std::string("docProps/core.xml"),
                                    std::string("xl/calcChain.xml"),
                                    core_part,
                                    app_part,
                                    workbook_part,
                                    strings_part,
                                    styles_part})
        plain.insert(upper_ascii(part));
    const std::size_t slash = workbook_part.rfind('/');
    plain.insert(upper_ascii(folder_of(workbook_part) + "_rels/" +
                             (slash == std::string::npos ? workbook_part : workbook_part.substr(slash + 1)) + ".rels"));
    for (const SheetEntry &entry : entries) plain.insert(upper_ascii(entry.part));
    const std::string theme_folder = upper_ascii(folder_of(target_of_kind(relationships, "/theme")));
    for (const std::string &name : zip.part_names()) {
        const std::string upper = upper_ascii(name);
        if (!plain.contains(upper) && !(!theme_folder.empty() && upper.starts_with(theme_folder)))
            note_unkept(book.unkept, "the part " + name);
    }

    for (const SheetEntry &entry : entries) {
        Worksheet sheet;
        sheet.name = entry.name;
        SheetHandler handler(sheet, shared, formats, budget);
        if (parse_part(zip, entry.part, handler, error) != Parsed::kRead) return false;
        if (!handler.unkept().empty()) note_unkept(book.unkept, handler.unkept() + " in sheet \"" + entry.name + "\"");
        book.sheets.push_back(std::move(sheet));
    }
    return true;
}

}  // namespace engine
