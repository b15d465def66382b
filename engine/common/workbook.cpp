/*
 * Reads the cell values of an xlsx workbook and writes workbooks back, reaching the zip, XML and
 * xlsx-writing libraries only through function tables from workbook_libraries.h. Reading opens the
 * archive and follows the package relationships from the root to the workbook part, then to its
 * sheets, shared strings and styles. It parses each sheet part with an XmlHandler that fills a
 * Worksheet. Along the way note_unkept records in Workbook::unkept the first feature that writing
 * the workbook again would lose. Writing builds the file in a temporary file, one sheet after
 * another, and returns its bytes.
 */
#include "workbook.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>

#include "files.h"
#include "text.h"
#include "workbook_libraries.h"

namespace engine {
namespace {

// A part of a workbook larger than this is not read (a damaged or hostile
// archive could announce any size).
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 29;
// Decimals a number format can show.
constexpr int kMaxDecimals = 30;
// The widest column a spreadsheet keeps, in characters.
constexpr double kMaxColumnWidth = 255;

// Static so that Worksheet::cell can return a reference to it for any cell that is not stored.
const WorkbookCell &empty_cell() {
    static const WorkbookCell cell;
    return cell;
}

// ------------------------------------------------------------------ reading

// The parts of the zip archive.
class ZipArchive {
public:
    // The handle is null when the file cannot be opened as a zip archive; read_workbook checks
    // is_open before any other member is used.
    ZipArchive(const ReadingLibraries &lib, const std::string &path) : lib_(lib), zip_(lib.unzOpen64(path.c_str())) {}
    ~ZipArchive() {
        if (zip_) lib_.unzClose(zip_);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool is_open() const { return zip_ != nullptr; }
    const ReadingLibraries &libraries() const { return lib_; }

    // The bytes of the named part (names compared without regard to case,
    // as the package format wants). False when there is no such part or it
    // cannot be read; `error` says which.
    bool part(const std::string &name, std::string &bytes, std::string &error) {
        bytes.clear();
        // Locating makes the part the current file, which the info, open, read and close calls
        // below act on.
        if (lib_.unzLocateFile(zip_, name.c_str(), 2) != UNZ_OK) {
            error = "it has no part " + name;
            return false;
        }
        unz_file_info64 info{};
        // The size comes from the archive's header and is checked against kMaxPartBytes (512 MiB)
        // before any memory is set aside for it.
        if (lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > kMaxPartBytes || lib_.unzOpenCurrentFile(zip_) != UNZ_OK) {
            error = "its part " + name + " cannot be read";
            return false;
        }
        bytes.resize(static_cast<std::size_t>(info.uncompressed_size));
        // The part is read with one call, and an empty part skips the read and counts 0. The cast
        // to unsigned holds because the size is at most kMaxPartBytes.
        const int read =
            bytes.empty() ? 0 : lib_.unzReadCurrentFile(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
        const bool whole = read == static_cast<int>(bytes.size());
        // The close runs before the length test, so the current file is closed even after a short
        // read.
        if (lib_.unzCloseCurrentFile(zip_) != UNZ_OK || !whole) {  // a CRC mismatch shows at the close
            error = "its part " + name + " is damaged";
            return false;
        }
        return true;
    }

    // The names of every part (folders left out).
    std::vector<std::string> part_names() {
        std::vector<std::string> names;
        // Walks the entries in archive order; a failing entry ends the walk with the names found
        // so far, and names ending in '/' are folder entries.
        for (int at = lib_.unzGoToFirstFile(zip_); at == UNZ_OK; at = lib_.unzGoToNextFile(zip_)) {
            char name[1024];
            unz_file_info64 info{};
            if (lib_.unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            const std::string n(name);
            if (!n.empty() && n.back() != '/') names.push_back(n);
        }
        return names;
    }

private:
    const ReadingLibraries &lib_;
    unzFile zip_;
};

// Notes the first thing a workbook holds that writing it again would lose.
void note_unkept(std::string &unkept, const std::string &what) {
    // A later note never replaces the first, and an empty `what` leaves an empty note empty, so
    // callers can pass on a handler's note whether or not it holds anything.
    if (unkept.empty()) unkept = what;
}

// Receives the parse of one XML part; names are local names (namespace
// dropped).
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// The parser is made with '|' as separator, so a namespaced name arrives as "uri|sheet" and
// becomes "sheet"; a name without a bar comes back unchanged.
std::string_view local_name(const XML_Char *name) {
    std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

// The value of the attribute with this local name. A relationship id is
// namespaced (r:id), the other attributes read here are not: `namespaced`
// tells which to take.
const char *attribute(const XML_Char **attributes, std::string_view name, bool namespaced = false) {
    // Expat passes attributes as name and value pairs ending in a null name. A name with a bar
    // carries a namespace, so "uri|id" is found only with `namespaced` set.
    for (const XML_Char **a = attributes; *a; a += 2) {
        const bool has_namespace = std::string_view(*a).find('|') != std::string_view::npos;
        if (has_namespace == namespaced && local_name(*a) == name) return a[1];
    }
    return nullptr;
}

bool parse_xml(const ReadingLibraries &lib, const std::string &xml, XmlHandler &handler, const std::string &part,
               std::string &error) {
    // The deleter frees the parser on every return and on exceptions thrown from a handler; a null
    // parser is taken as lack of memory.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(lib.XML_ParserCreateNS(nullptr, '|'),
                                                                   lib.XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    lib.XML_SetUserData(parser.get(), &handler);
    // Captureless lambdas convert to the C callbacks expat takes, and the user data carries the
    // handler to them.
    lib.XML_SetElementHandler(
        parser.get(),
        [](void *h, const XML_Char *name, const XML_Char **attributes) {
            static_cast<XmlHandler *>(h)->start(local_name(name), attributes);
        },
        [](void *h, const XML_Char *name) { static_cast<XmlHandler *>(h)->end(local_name(name)); });
    lib.XML_SetCharacterDataHandler(parser.get(), [](void *h, const XML_Char *text, int length) {
        static_cast<XmlHandler *>(h)->text(std::string_view(text, static_cast<std::size_t>(length)));
    });
    // The whole part goes to one call marked final; the int cast holds because zip.part keeps
    // parts within kMaxPartBytes.
    if (lib.XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
        error = "its part " + part + " is not well-formed XML (" +
                lib.XML_ErrorString(lib.XML_GetErrorCode(parser.get())) + " at line " +
                std::to_string(lib.XML_GetCurrentLineNumber(parser.get())) + ")";
        return false;
    }
    return true;
}

struct Relationship {
    std::string type;
    std::string target;  // the part's name in the archive
};

// "xl/worksheets/../sharedStrings.xml" as "xl/sharedStrings.xml".
std::string normalised_part(const std::string &path) {
    // Splits on '/', drops empty and "." pieces and lets ".." remove the piece before it, with
    // nothing above the root. For example, "/xl/./a/../b.xml" leaves the pieces xl and b.xml and
    // gives "xl/b.xml". The loop runs up to size() inclusive so that the piece after the last
    // slash is taken.
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string piece = path.substr(at, slash - at);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string &p : pieces) out += (out.empty() ? "" : "/") + p;
    return out;
}

// Keeps the trailing slash, so "xl/workbook.xml" gives "xl/" and a name can be appended directly;
// a part at the root gives "".
std::string folder_of(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// The relationships of a part, by id; none when the part has no
// relationships file.
std::map<std::string, Relationship> relationships_of(ZipArchive &zip, const std::string &part) {
    std::map<std::string, Relationship> found;
    const std::size_t slash = part.rfind('/');
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part gives
    // "_rels/.rels", the package's own relationships.
    const std::string rels =
        folder_of(part) + "_rels/" + (slash == std::string::npos ? part : part.substr(slash + 1)) + ".rels";
    std::string xml, error;
    // A missing or unreadable list gives no relationships, and its error is dropped.
    if (!zip.part(rels, xml, error)) return found;

    struct Handler : XmlHandler {
        std::map<std::string, Relationship> *found;
        std::string base;
        void start(std::string_view name, const XML_Char **a) override {
            if (name != "Relationship") return;
            const char *id = attribute(a, "Id"), *type = attribute(a, "Type"), *target = attribute(a, "Target");
            const char *mode = attribute(a, "TargetMode");
            // Entries without an id or target are passed over, as are external targets, which lie
            // outside the archive. A target starting with '/' is taken from the archive root and
            // any other from the part's folder. A repeated id keeps the last entry.
            if (!id || !target || (mode && std::string_view(mode) == "External")) return;
            std::string t = target;
            (*found)[id] = {type ? type : "", normalised_part(t.starts_with('/') ? t : base + t)};
        }
        void end(std::string_view) override {}
    } handler;
    handler.found = &found;
    handler.base = folder_of(part);
    parse_xml(zip.libraries(), xml, handler, rels, error);  // a damaged list of relationships finds what it can
    return found;
}

// The target of the first relationship whose type ends in `kind`, or "".
std::string target_of_kind(const std::map<std::string, Relationship> &relationships, std::string_view kind) {
    // The map is ordered by id, so with several matches the lowest id in string order wins.
    // Because `kind` begins with '/', only the whole last segment of the type is matched.
    for (const auto &[id, r] : relationships)
        if (r.type.ends_with(kind)) return r.target;
    return "";
}

struct SheetEntry {
    std::string name;
    std::string part;
};

// Reads the sheets in workbook order and then resolves each relationship id to a part. A sheet
// whose id has no relationship, including a missing id read as "", fails the whole read.
bool read_sheet_list(ZipArchive &zip, const std::string &workbook_part, std::vector<SheetEntry> &sheets,
                     std::string &unkept, std::string &error) {
    std::string xml;
    if (!zip.part(workbook_part, xml, error)) return false;
    const auto relationships = relationships_of(zip, workbook_part);
    struct Handler : XmlHandler {
        std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
        std::string unkept;
        void start(std::string_view name, const XML_Char **a) override {
            if (name == "definedName") note_unkept(unkept, "named ranges");
            // `*a` is the first attribute name, so a workbookProtection element without attributes
            // is not noted.
            if (name == "workbookProtection" && *a) note_unkept(unkept, "workbook protection");
            if (name != "sheet") return;
            const char *sheet_name = attribute(a, "name"), *id = attribute(a, "id", true);
            const char *state = attribute(a, "state");
            // Any state other than "visible", such as "hidden", is noted.
            if (state && std::string_view(state) != "visible") note_unkept(unkept, "a hidden sheet");
            sheets.emplace_back(sheet_name ? sheet_name : "", id ? id : "");
        }
        void end(std::string_view) override {}
    } handler;
    if (!parse_xml(zip.libraries(), xml, handler, workbook_part, error)) return false;
    note_unkept(unkept, handler.unkept);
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
bool read_shared_strings(ZipArchive &zip, const std::string &part, std::vector<std::string> &strings,
                         std::string &unkept, std::string &error) {
    std::string xml;
    // Without a shared strings part, or with one that cannot be read, the list stays empty and the
    // read still succeeds; a cell that refers to a text then fails in SheetHandler.
    if (part.empty() || !zip.part(part, xml, error)) return true;  // a workbook without texts has none
    struct Handler : XmlHandler {
        std::vector<std::string> *strings;
        std::string *unkept;
        int in_t = 0, in_phonetic = 0;
        void start(std::string_view name, const XML_Char **) override {
            // Each <si> opens a new text, and its <t> runs are appended to it. The counters allow
            // nesting, and the empty check passes over text met before the first <si>.
            if (name == "si") strings->emplace_back();
            if (name == "t") ++in_t;
            if (name == "rPh") ++in_phonetic;
            if (name == "rPr") note_unkept(*unkept, "formatted text");
        }
        void end(std::string_view name) override {
            if (name == "t") --in_t;
            if (name == "rPh") --in_phonetic;
        }
        void text(std::string_view t) override {
            if (in_t > 0 && in_phonetic == 0 && !strings->empty()) strings->back() += t;
        }
    } handler;
    handler.strings = &strings;
    handler.unkept = &unkept;
    return parse_xml(zip.libraries(), xml, handler, part, error);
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

std::vector<CellFormat> read_cell_formats(ZipArchive &zip, const std::string &part) {
    // Collects custom format codes by id, and xf entries only inside cellXfs, so a format's list
    // index matches a cell's style index s. Attributes that are left out read as "0".
    struct Handler : XmlHandler {
        std::map<std::string, std::string> codes;  // numFmtId, formatCode
        struct Xf {
            std::string number, font, fill, border;
            bool other = false;  // an alignment or a protection
        };
        std::vector<Xf> xfs;
        bool in_cell_xfs = false;
        void start(std::string_view name, const XML_Char **a) override {
            const auto value = [&](std::string_view key) {
                const char *v = attribute(a, key);
                return std::string(v ? v : "0");
            };
            if (name == "numFmt") codes[value("numFmtId")] = value("formatCode");
            if (name == "cellXfs") in_cell_xfs = true;
            if (!in_cell_xfs) return;
            if (name == "xf") xfs.push_back({value("numFmtId"), value("fontId"), value("fillId"), value("borderId")});
            if ((name == "alignment" || name == "protection") && !xfs.empty()) xfs.back().other = true;
        }
        void end(std::string_view name) override {
            if (name == "cellXfs") in_cell_xfs = false;
        }
    } handler;
    std::string xml, error;
    std::vector<CellFormat> formats;
    // Any failure leaves no formats, so every style index other than "0" is then noted as unkept
    // formatting.
    if (part.empty() || !zip.part(part, xml, error) || !parse_xml(zip.libraries(), xml, handler, part, error))
        return formats;
    for (const Handler::Xf &xf : handler.xfs) {
        CellFormat format;
        format.kept = xf.font == "0" && xf.fill == "0" && xf.border == "0" && !xf.other;
        // Built-in formats 1 and 2 show 0 and 2 decimals, and 0 is the general format. Any other
        // id must name a custom code with plain decimals, or the format is not kept; another
        // built-in id finds no custom code and is not kept.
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
    return formats;
}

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
    {"headerFooter", "print headers and footers"},
    {"rowBreaks", "page breaks"},
    {"colBreaks", "page breaks"},
    {"rPr", "formatted text"},
};
// Elements that hold cell values or settings every writer gives a sheet.
constexpr std::string_view kPlainElements[] = {
    "worksheet",     "sheetPr",    "outlinePr",   "pageSetUpPr", "dimension", "sheetViews", "sheetView", "selection",
    "sheetFormatPr", "sheetData",  "row",         "c",           "v",         "is",         "t",         "r",
    "rPh",           "phoneticPr", "pageMargins",
};

// Looks in the unkept table first and then in the plain list; any other element is named by
// itself, so "extLst" gives "the extLst element".
std::string unkept_element(std::string_view name) {
    for (const auto &[element, what] : kUnkeptElements)
        if (element == name) return std::string(what);
    for (std::string_view plain : kPlainElements)
        if (plain == name) return "";
    return "the " + std::string(name) + " element";
}

bool attribute_is(const XML_Char **a, std::string_view name, std::string_view value) {
    const char *v = attribute(a, name);
    // "true" is accepted where "1" is asked for, as the other spelling of an XML boolean.
    return v && (std::string_view(v) == value || (value == "1" && std::string_view(v) == "true"));
}

// "B12" as row 11, column 1 (zero-based); false when it is no reference.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    // "B12": the letters give c = 2 and the digits r = 12, so the cell is row 11, column 1. Each
    // loop stops growing once past the sheet limit, so the sums cannot overflow. Lower-case
    // letters and '$' make no reference. A value just past the limit can still parse, and
    // finish_cell then rejects the cell.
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

// Tracks the current position: a row without a valid r follows the previous row, and a cell
// without a valid reference follows the previous cell. row_ and column_ start at the largest
// size_t so that adding one wraps to 0. Because column_ is reset at each row, a first cell without
// r gets column 0.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(Worksheet &sheet, const std::vector<std::string> &shared, const std::vector<CellFormat> &formats)
        : sheet_(sheet), shared_(shared), formats_(formats) {}

    void start(std::string_view name, const XML_Char **a) override {
        if (const std::string what = unkept_element(name); !what.empty()) note_unkept(unkept_, what);
        if (name == "row") {
            if (attribute_is(a, "customHeight", "1")) note_unkept(unkept_, "row heights");
            if (attribute_is(a, "hidden", "1")) note_unkept(unkept_, "hidden rows");
            if (attribute_is(a, "customFormat", "1")) note_unkept(unkept_, "row formatting");
            const char *r = attribute(a, "r");
            std::size_t number = 0;
            // from_chars reads digits from the start, so "12x" still gives 12; a number that is
            // missing, unreadable or zero moves to the next row.
            row_ = (r && std::from_chars(r, r + std::string_view(r).size(), number).ec == std::errc() && number > 0)
                       ? number - 1
                       : row_ + 1;
            column_ = static_cast<std::size_t>(-1);
        } else if (name == "c") {
            const char *ref = attribute(a, "r");
            std::size_t row = 0, column = 0;
            // A valid reference sets the row as well, so a cell is placed where its reference
            // says, whatever its row element says.
            if (ref && parse_reference(ref, row, column)) {
                row_ = row;
                column_ = column;
            } else {
                ++column_;
            }
            const char *t = attribute(a, "t");
            type_ = t ? t : "n";
            decimals_ = -1;
            // A style index that is not a number, or that lies past the known formats, counts as
            // formatting unless it is "0". A kept format passes on its decimals.
            if (const char *style = attribute(a, "s")) {
                std::size_t index = 0;
                const std::string_view s(style);
                if (std::from_chars(s.data(), s.data() + s.size(), index).ec != std::errc() ||
                    index >= formats_.size()) {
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
        } else if (name == "f") {
            // The formula itself is noted through kUnkeptElements; this flag only lets finish_cell
            // pass over a formula that has no calculated value.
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
    }

    void text(std::string_view t) override {
        if (in_value_)
            value_ += t;
        else if (in_t_ && phonetic_ == 0)
            inline_ += t;
    }

    // Holds only the first error, because finish_cell does nothing once one is set.
    const std::string &error() const { return error_; }
    const std::string &unkept() const { return unkept_; }

private:
    void finish_cell() {
        if (!error_.empty()) return;
        // A cell that comes before any row and has no reference still has row_ at the largest
        // size_t, so it fails here.
        if (row_ >= kWorkbookRows || column_ >= kWorkbookColumns) {
            error_ = "a cell lies outside the largest sheet";
            return;
        }
        WorkbookCell cell;
        // Inline text is taken even without a <v>. For other types, a cell without a value, or a
        // formula whose cached value is empty, adds nothing.
        if (type_ == "inlineStr") {
            cell = WorkbookCell::of_text(inline_);
        } else if (!has_value_ || (has_formula_ && value_.empty())) {
            return;  // a formatted empty cell, or a formula never calculated
        } else if (type_ == "s") {
            // The value of an "s" cell is an index into the shared texts.
            std::size_t index = 0;
            if (std::from_chars(value_.data(), value_.data() + value_.size(), index).ec != std::errc() ||
                index >= shared_.size()) {
                error_ = "a cell refers to a missing text";
                return;
            }
            cell = WorkbookCell::of_text(shared_[index]);
        } else if (type_ == "b") {
            // Booleans become text, so they are written back as the words TRUE and FALSE.
            cell = WorkbookCell::of_text(value_ == "1" ? "TRUE" : "FALSE");
        } else if (type_ == "n") {
            double number = 0;
            // The cell keeps the decimals of its style, which is -1 for the general format or for
            // no style.
            if (!text_to_real(value_, number)) {
                error_ = "a cell holds the number \"" + value_ + "\" that cannot be read";
                return;
            }
            cell = WorkbookCell::of_number(number, decimals_);
        } else {  // str (a formula's text), e (an error such as #N/A), d (a date as text)
            cell = WorkbookCell::of_text(value_);
        }
        sheet_.set(row_, column_, std::move(cell));
    }

    Worksheet &sheet_;
    const std::vector<std::string> &shared_;
    const std::vector<CellFormat> &formats_;
    int decimals_ = -1;
    std::string unkept_;
    std::size_t row_ = static_cast<std::size_t>(-1);
    std::size_t column_ = static_cast<std::size_t>(-1);
    std::string type_, value_, inline_, error_;
    bool has_value_ = false, has_formula_ = false, in_value_ = false, in_inline_ = false, in_t_ = false;
    int phonetic_ = 0;
};

// ------------------------------------------------------------------ writing

// A file that is removed when the object goes.
class TemporaryFile {
public:
    // mkstemp replaces the X's and creates the file, so the name is unique. The descriptor is
    // closed because the writer opens the file by path. On failure path_ stays empty, and
    // workbook_bytes checks for that.
    TemporaryFile() {
        const std::string dir = std::filesystem::temp_directory_path().string();
        std::string pattern = dir + "/veldra_workbook_XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        path_ = pattern;
        dir_ = dir;
    }
    ~TemporaryFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const std::string &path() const { return path_; }
    // Not const because the writer's options take a non-const char pointer, which data() of a
    // non-const string gives.
    std::string &dir() { return dir_; }

private:
    std::string path_, dir_;
};

bool read_whole_file(const std::string &path, std::string &bytes) {
    // Reads in 64 KiB pieces until fread returns 0, and ferror tells a read failure from the end
    // of the file.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    bytes.clear();
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, n);
    return !std::ferror(f.get());
}

std::string number_format(int decimals) {
    // The inverse of plain_decimals: 0 gives "0" and 3 gives "0.000".
    return decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

// Adds one sheet: its name, then its column widths, then its cells row by row in map order. An
// empty name lets the writer choose a default. `formats` is shared by all sheets of one workbook,
// so each count of decimals gets one format. The first failure returns with `error` set.
bool write_sheet(const XlsxWriter &lxw, lxw_workbook *workbook, const Worksheet &sheet,
                 std::map<int, lxw_format *> &formats, std::string &error) {
    // Checked first: the library would print its own warning.
    if (!sheet.name.empty() && lxw.workbook_validate_sheet_name(workbook, sheet.name.c_str()) != LXW_NO_ERROR) {
        error = "the sheet name \"" + sheet.name + "\" cannot be used";
        return false;
    }
    lxw_worksheet *ws = lxw.workbook_add_worksheet(workbook, sheet.name.empty() ? nullptr : sheet.name.c_str());
    if (!ws) {
        error = "the sheet name \"" + sheet.name + "\" cannot be used";
        return false;
    }
    if (sheet.column_widths.size() > kWorkbookColumns) {
        error = "a sheet holds at most " + std::to_string(kWorkbookColumns) + " columns";
        return false;
    }
    for (std::size_t c = 0; c < sheet.column_widths.size(); ++c) {
        const double width = sheet.column_widths[c];
        // !(width > 0) also passes over NaN, and widths above 255 characters are cut to
        // kMaxColumnWidth.
        if (!(width > 0)) continue;
        const auto column = static_cast<lxw_col_t>(c);
        if (lxw.worksheet_set_column(ws, column, column, std::min(width, kMaxColumnWidth), nullptr) != LXW_NO_ERROR) {
            error = "the width of column " + std::to_string(c + 1) + " cannot be set";
            return false;
        }
    }
    for (const auto &[r, cells] : sheet.rows) {
        for (const auto &[c, cell] : cells) {
            // Rows and columns are checked against the sheet limits before the narrowing casts
            // below.
            if (r >= kWorkbookRows || c >= kWorkbookColumns) {
                error = "a sheet holds at most " + std::to_string(kWorkbookRows) + " rows of " +
                        std::to_string(kWorkbookColumns) + " columns";
                return false;
            }
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == WorkbookCell::Kind::Text) {
                e = lxw.worksheet_write_string(ws, row, column, cell.text.c_str(), nullptr);
            } else if (cell.kind == WorkbookCell::Kind::Number) {
                lxw_format *format = nullptr;
                if (cell.decimals >= 0) {
                    // Decimals above kMaxDecimals are cut to 30. f is a reference into the map, so
                    // a format made here is found again by later cells and sheets.
                    const int decimals = std::min(cell.decimals, kMaxDecimals);
                    lxw_format *&f = formats[decimals];
                    if (!f) {
                        f = lxw.workbook_add_format(workbook);
                        // A null format is taken as lack of memory, and workbook_bytes frees the
                        // workbook as the exception passes.
                        if (!f) throw std::bad_alloc();
                        lxw.format_set_num_format(f, number_format(decimals).c_str());
                    }
                    format = f;
                }
                e = lxw.worksheet_write_number(ws, row, column, cell.number, format);
            }
            if (e != LXW_NO_ERROR) {
                error = "cell " + std::to_string(r + 1) + ", " + std::to_string(c + 1) + " cannot be written (" +
                        lxw.lxw_strerror(e) + ")";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

WorkbookCell WorkbookCell::of_text(std::string text) {
    WorkbookCell cell;
    cell.kind = Kind::Text;
    cell.text = std::move(text);
    return cell;
}

// decimals of -1 mean the general format, as CellFormat gives it.
WorkbookCell WorkbookCell::of_number(double number, int decimals) {
    WorkbookCell cell;
    cell.kind = Kind::Number;
    cell.number = number;
    cell.decimals = decimals;
    return cell;
}

std::string WorkbookCell::as_text() const {
    // Numbers come from to_chars in its shortest form that reads back the same, with the decimals
    // ignored: 0.1 gives "0.1" and 1e21 gives "1e+21".
    if (kind == Kind::Text) return text;
    if (kind == Kind::Empty) return "";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// A missing row or column gives the shared empty cell, so looking up a cell never adds an entry.
const WorkbookCell &Worksheet::cell(std::size_t row, std::size_t column) const {
    const auto r = rows.find(row);
    if (r == rows.end()) return empty_cell();
    const auto c = r->second.find(column);
    return c == r->second.end() ? empty_cell() : c->second;
}

// An empty cell erases the entry, and a row left without cells is erased too, so set never leaves
// an empty row behind.
void Worksheet::set(std::size_t row, std::size_t column, WorkbookCell cell) {
    if (!cell.empty()) {
        rows[row][column] = std::move(cell);
        return;
    }
    const auto r = rows.find(row);
    if (r == rows.end()) return;
    r->second.erase(column);
    if (r->second.empty()) rows.erase(r);
}

// The root relationships name the workbook part. Its list gives the sheets, and its relationships
// give the shared strings, styles and theme. Every archive part is then checked against these, and
// each sheet is parsed last. A failure returns at once with `error` set, and book.sheets keeps the
// sheets read before it.
bool read_workbook(const std::string &file_name, Workbook &book, std::string &error) {
    book.sheets.clear();
    // The file is opened only to check that it is a readable regular file, then closed so the zip
    // library can open it by name; EINVAL is reported as a file that is not regular.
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
    book.unkept.clear();
    const std::vector<std::string> part_names = zip.part_names();
    std::string workbook_part = target_of_kind(relationships_of(zip, ""), "/officeDocument");
    // When no root relationship has that type, the usual part name is tried.
    if (workbook_part.empty()) workbook_part = "xl/workbook.xml";
    std::vector<SheetEntry> entries;
    if (!read_sheet_list(zip, workbook_part, entries, book.unkept, error)) return false;
    const auto relationships = relationships_of(zip, workbook_part);
    const std::string strings_part = target_of_kind(relationships, "/sharedStrings");
    const std::string styles_part = target_of_kind(relationships, "/styles");
    std::vector<std::string> shared;
    if (!read_shared_strings(zip, strings_part, shared, book.unkept, error)) return false;
    const std::vector<CellFormat> formats = read_cell_formats(zip, styles_part);

    // Parts besides the workbook, its sheets, texts, styles, theme and
    // properties (a chart, a drawing, a picture, comments, macros) are
    // not written again.
    std::vector<std::string> plain = {"[Content_Types].xml",
                                      "_rels/.rels",
                                      "docProps/app.xml",
                                      "docProps/core.xml",
                                      workbook_part,
                                      strings_part,
                                      styles_part,
                                      "xl/calcChain.xml"};
    // The workbook's relationships part, named the same way as in relationships_of, is known too.
    const std::size_t slash = workbook_part.rfind('/');
    plain.push_back(folder_of(workbook_part) + "_rels/" +
                    (slash == std::string::npos ? workbook_part : workbook_part.substr(slash + 1)) + ".rels");
    for (const SheetEntry &entry : entries) plain.push_back(entry.part);
    // The whole folder of the theme part counts as known, so "xl/theme/theme1.xml" lets every part
    // under "xl/theme/" pass. Names are compared in upper case because part names ignore case.
    const std::string theme_folder = upper_ascii(folder_of(target_of_kind(relationships, "/theme")));
    for (const std::string &name : part_names) {
        const std::string upper = upper_ascii(name);
        const bool is_plain = std::any_of(
            plain.begin(), plain.end(), [&](const std::string &p) { return !p.empty() && upper_ascii(p) == upper; });
        if (!is_plain && !(theme_folder.size() > 0 && upper.starts_with(theme_folder)))
            note_unkept(book.unkept, "the part " + name);
    }

    for (const SheetEntry &entry : entries) {
        std::string xml;
        if (!zip.part(entry.part, xml, error)) return false;
        Worksheet sheet;
        sheet.name = entry.name;
        // Each sheet gets a new handler, and with it its own position, error and note; the shared
        // texts and formats are only read.
        SheetHandler handler(sheet, shared, formats);
        if (!parse_xml(zip.libraries(), xml, handler, entry.part, error)) return false;
        if (!handler.error().empty()) {
            error = "in sheet \"" + entry.name + "\" " + handler.error();
            return false;
        }
        // The sheet's first unkept feature is named together with the sheet, and it is recorded
        // only if nothing earlier was noted.
        if (!handler.unkept().empty()) note_unkept(book.unkept, handler.unkept() + " in sheet \"" + entry.name + "\"");
        book.sheets.push_back(std::move(sheet));
    }
    return true;
}

bool workbook_bytes(const Workbook &book, std::string &bytes, std::string &error) {
    // The temporary file is removed when `file` goes out of scope, on each return and on
    // exceptions.
    TemporaryFile file;
    if (file.path().empty()) {
        error = "no temporary file can be made for it";
        return false;
    }
    const XlsxWriter *loaded = xlsx_writer(error);
    if (!loaded) return false;
    const XlsxWriter &lxw = *loaded;
    lxw_workbook_options options{};
    // The writer keeps its own working files in the same temporary folder.
    options.tmpdir = file.dir().data();
    lxw_workbook *workbook = lxw.workbook_new_opt(file.path().c_str(), &options);
    if (!workbook) throw std::bad_alloc();
    std::map<int, lxw_format *> formats;
    static const Worksheet kEmpty;
    bool written = true;
    try {
        // A book without sheets is written with one empty sheet named by the writer; after a
        // failure, the remaining sheets are not tried.
        if (book.sheets.empty()) written = write_sheet(lxw, workbook, kEmpty, formats, error);
        for (const Worksheet &sheet : book.sheets)
            if (written) written = write_sheet(lxw, workbook, sheet, formats, error);
    } catch (...) {
        lxw.lxw_workbook_free(workbook);
        throw;
    }
    // A failed sheet frees the workbook without closing it; closing is what writes the file.
    if (!written) {
        lxw.lxw_workbook_free(workbook);
        return false;
    }
    // Closing writes the file, and its bytes are then read back whole.
    const lxw_error e = lxw.workbook_close(workbook);
    if (e != LXW_NO_ERROR) {
        error = std::string("it cannot be written (") + lxw.lxw_strerror(e) + ")";
        return false;
    }
    if (!read_whole_file(file.path(), bytes)) {
        error = "its temporary file cannot be read back";
        return false;
    }
    return true;
}

}  // namespace engine
