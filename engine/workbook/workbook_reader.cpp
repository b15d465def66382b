/*
 * Reads a workbook file for in-place extension and returns the layout that writing it again will
 * use. `read_workbook` first runs the cheap checks (the file can be opened, no lock file, not
 * encrypted) and only then loads the libraries and opens the zip archive. From there it follows
 * relationships: the package's relationships name the workbook part, and the workbook part's
 * relationships name the styles, calculation chain, shared strings and sheet parts. The workbook
 * part supplies the sheet list, the defined names and the place for calculation settings. The
 * first worksheet is then parsed by `SheetReader`, which needs the shared texts already read. A
 * single `ReadBudget` is shared by the defined names, the shared strings and the sheet, so text
 * read in one part reduces what the others may read.
 */
#include "workbook/workbook_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/files.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text.h"
#include "workbook/cell_text.h"
#include "workbook/part_names.h"
#include "workbook/read_budget.h"
#include "workbook/sheet_reader.h"
#include "workbook/workbook_lock.h"
#include "workbook/xml_part.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// For example, with `what` = "sheets" the message reads "its part <part> lists more than
// <kMaxListEntries> sheets".
std::string too_long_list(const std::string &part, std::string_view what) {
    return "its part " + part + " lists more than " + std::to_string(kMaxListEntries) + " " + std::string(what);
}

// An encrypted workbook is a compound file (the older binary kind of
// document) that holds the package as the stream EncryptedPackage.
bool is_encrypted(const std::string &file_name) {
    // A file that cannot be opened as a regular file counts as not encrypted; the caller has
    // already refused files that cannot be opened.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(open_regular_input(file_name), std::fclose);
    if (!f) return false;
    static const unsigned char kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    unsigned char head[sizeof kCompoundFile];
    // A file shorter than the header, or whose header differs, is no compound file and so is not
    // encrypted.
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head || std::memcmp(head, kCompoundFile, sizeof head) != 0)
        return false;
    // The stream's name, as a directory entry of the file spells it.
    std::string name;
    // Each character is followed by a zero byte, giving the two-byte little-endian form that names
    // take in the file's directory entries.
    for (const char c : std::string_view("EncryptedPackage")) name += {c, '\0'};
    std::string window;
    char buffer[1 << 16];
    std::size_t got = 0;
    // The whole file is scanned in 64 KiB reads, because the directory entry may lie anywhere in
    // it.
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        window.append(buffer, got);
        if (window.find(name) != std::string::npos) return true;
        // Only the last `name.size()` bytes are kept, so a name split across two reads is still
        // found and the window never grows beyond one read plus that tail.
        window.erase(0, window.size() - std::min(window.size(), name.size()));
    }
    return false;
}

// `place` starts with the start tag's offset; `end` is filled in when the element's end tag is
// seen.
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
    // Passing an empty `part` asks for the package's own relationships, as `read_workbook` does.
    const std::string rels = relationships_part(part);
    struct Handler : XmlHandler {
        Relationships *found;
        std::string base, rels, current;
        void start(std::string_view name, const char **a) override {
            if (name != "Relationship") return;
            const char *id = attribute(a, "Id"), *type = attribute(a, "Type"), *target = attribute(a, "Target");
            const char *mode = attribute(a, "TargetMode");
            // External targets and entries without an id or a target are skipped, since they name
            // no part inside the archive.
            if (!id || !target || (mode && std::string_view(mode) == "External")) return;
            // Once the limit is reached, the refusal is set and no further entry is recorded.
            if (found->size() == kMaxListEntries) {
                refusal = too_long_list(rels, "relationships");
                return;
            }
            std::string t = target;
            // `current` remembers the id so the matching end event can close its place. A relative
            // target is joined to the folder of `part`, and one starting with '/' is taken from
            // the archive root. An id seen twice keeps the later entry.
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
    // A missing relationships file is no error: the map stays empty and the message `parse_part`
    // wrote is cleared.
    if (parsed == Parsed::kMissing) {
        error.clear();
        return true;
    }
    return parsed == Parsed::kRead;
}

// The relationship whose type ends in `kind`, or null.
const Relationship *of_kind(const Relationships &relationships, std::string_view kind) {
    // The map is ordered by id text, so when several relationships match, the smallest id wins;
    // for example, "rId10" sorts before "rId2".
    for (const auto &[id, r] : relationships)
        if (r.type.ends_with(kind)) return &r;
    return nullptr;
}

// A sheet as the workbook part lists it.
struct ListedSheet {
    std::string name, id;  // its name and its relationship's id
    bool hidden = false;
};

// The workbook part: its sheets (name, relationship id), its defined
// names, where its calculation settings lie or would go.
bool read_workbook_part(ZipArchive &zip, WorkbookLayout &layout, std::vector<ListedSheet> &sheets, ReadBudget &budget,
                        std::string &error) {
    struct Handler : XmlHandler {
        WorkbookLayout *layout;
        std::vector<ListedSheet> *sheets;
        ReadBudget *budget;
        int depth = 0;
        bool in_name = false;
        void start(std::string_view name, const char **a) override {
            // The root element's prefix is recorded so that elements written into this part later
            // can use the same prefix.
            if (++depth == 1) layout->workbook_prefix = tag_prefix(event.bytes);
            // Only a `calcPr` that is a direct child of the root counts; its end offset is filled
            // in when it closes.
            if (name == "calcPr" && depth == 2) {
                layout->calc_properties = ElementPlace{event.begin, 0};
                layout->calc_properties_tag = std::string(event.bytes);
            }
            // A `definedName` is counted only at depth 3, which is inside `definedNames`. A
            // missing name becomes "", and a `localSheetId` that is missing or not a count leaves
            // the name in workbook scope.
            if (name == "definedName" && depth == 3) {
                if (layout->defined_names.size() == kMaxListEntries) {
                    refusal = too_long_list(layout->workbook_part, "defined names");
                    return;
                }
                const char *defined = attribute(a, "name");
                std::size_t sheet = 0;
                layout->defined_names.push_back({defined ? defined : "", "", std::nullopt});
                if (read_count(attribute(a, "localSheetId"), sheet)) layout->defined_names.back().sheet = sheet;
                in_name = true;
            }
            // `sheet` elements are collected at any depth, unlike `calcPr` and `definedName`.
            if (name != "sheet") return;
            if (sheets->size() == kMaxListEntries) {
                refusal = too_long_list(layout->workbook_part, "sheets");
                return;
            }
            const char *sheet_name = attribute(a, "name"), *id = attribute(a, "id", true);
            const char *state = attribute(a, "state");
            // Any state other than "visible" counts as hidden, which covers both hidden and very
            // hidden sheets.
            sheets->push_back(
                {sheet_name ? sheet_name : "", id ? id : "", state && std::string_view(state) != "visible"});
        }
        void text(std::string_view t) override {
            if (!in_name) return;
            // Text of defined names draws on the same budget as cell texts.
            if (!budget->spend(t.size())) {
                refusal = budget->texts_passed() + " (its part " + layout->workbook_part + ")";
                return;
            }
            layout->defined_names.back().text += t;
        }
        void end(std::string_view name) override {
            // `in_name` is cleared at any end tag. The post-decrement test lets only the end tags
            // of the root's direct children through.
            in_name = false;
            if (depth-- != 2) return;
            // The calculation settings follow these in a workbook part.
            if (name == "sheets" || name == "functionGroups" || name == "externalReferences" || name == "definedNames")
                layout->calc_properties_at = event.end();
            // This is safe: a depth-2 `calcPr` start has already set `calc_properties`.
            if (name == "calcPr") layout->calc_properties->end = event.end();
        }
    } handler;
    handler.layout = &layout;
    handler.sheets = &sheets;
    handler.budget = &budget;
    if (parse_part(zip, layout.workbook_part, handler, error) != Parsed::kRead) return false;
    layout.workbook_utf8 = handler.utf8;
    return true;
}

// The texts of <si> items: the <t> runs of each, phonetic runs left out.
// The first sheet holds no more texts than cells, and they count against
// what texts may take. A part that is damaged is refused.
bool read_shared_strings(ZipArchive &zip, const std::string &part, std::vector<std::string> &strings,
                         ReadBudget &budget, std::string &error) {
    // With no shared-strings relationship, or no such part in the archive, the list stays empty.
    if (part.empty() || !zip.has_part(part)) return true;  // a workbook without texts has none
    struct Handler : XmlHandler {
        std::vector<std::string> *strings;
        ReadBudget *budget;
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
            // Counters rather than flags keep the nesting right; the `t` runs inside `rPh` stay
            // excluded until that element closes.
            if (name == "t") ++in_t;
            if (name == "rPh") ++in_phonetic;
        }
        void end(std::string_view name) override {
            if (name == "t") --in_t;
            if (name == "rPh") --in_phonetic;
            // Unescaping is applied to the item's text after all its runs have been joined.
            if (name == "si") strings->back() = unescaped_cell_text(strings->back());
        }
        void text(std::string_view t) override {
            // Text outside any `si` element is ignored, because there is no item to append it to.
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

}  // namespace

std::unique_ptr<WorkbookLayout> read_workbook(const std::string &file_name, std::size_t max_cells, std::size_t rows,
                                              std::string &error) {
    // The checks run from cheapest to costliest: a refusal of the file, then a lock file, then
    // encryption. All of them come before the libraries are loaded.
    if (const std::string why = refusal_reason(file_name); !why.empty()) {
        error = with_reason("it cannot be opened", why);
        return nullptr;
    }
    // `workbook_in_use` writes `error` only when it returns true.
    if (workbook_in_use(file_name, error)) return nullptr;
    // An encrypted workbook is no zip archive, so without this check it would be reported as "not
    // a workbook".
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
    // Whether it could be read at all comes first: a file that cannot be
    // read is no zip archive either.
    if (!zip.is_whole(error)) return nullptr;
    if (!zip.is_open()) {
        error = "it is not a workbook (no zip archive)";
        return nullptr;
    }
    // This one budget is spent by `read_workbook_part`, `read_shared_strings` and `SheetReader` in
    // turn.
    ReadBudget budget(max_cells);
    Relationships package;
    if (!relationships_of(zip, "", package, error)) return nullptr;
    const Relationship *document = of_kind(package, "/officeDocument");
    // Without an officeDocument relationship, the usual workbook part name is assumed.
    layout->workbook_part = document ? document->target : "xl/workbook.xml";
    layout->workbook_rels = relationships_part(layout->workbook_part);

    Relationships relationships;
    if (!relationships_of(zip, layout->workbook_part, relationships, error)) return nullptr;
    std::vector<ListedSheet> sheets;
    if (!read_workbook_part(zip, *layout, sheets, budget, error)) return nullptr;
    if (const Relationship *styles = of_kind(relationships, "/styles")) layout->styles_part = styles->target;
    // The relationship's place in `workbook_rels` is kept along with the calculation chain's part
    // name.
    if (const Relationship *chain = of_kind(relationships, "/calcChain")) {
        layout->calc_chain_part = chain->target;
        layout->calc_chain_relationship = chain->place;
    }
    // The first worksheet: chart sheets and dialog sheets are no worksheets.
    SheetLayout &sheet = layout->sheet;
    // Every listed sheet is added to `layout->sheets` in the workbook's order. A sheet without a
    // part is an error only before the first worksheet is found; after that it is listed with an
    // empty part. For example, with sheets Chart1 (a chart sheet), Data (a worksheet) and X (no
    // part), Chart1 is listed with "", Data becomes the sheet read, and X is listed with "".
    for (const auto &[name, id, hidden] : sheets) {
        const auto r = relationships.find(id);
        const bool found = r != relationships.end() && zip.has_part(r->second.target);
        if (!found && sheet.part.empty()) {
            error = "its sheet \"" + shown_name(name) + "\" has no part";
            return nullptr;
        }
        const bool worksheet = found && r->second.type.ends_with("/worksheet");
        layout->sheets.push_back({name, worksheet ? r->second.target : "", hidden});
        if (worksheet && sheet.part.empty()) {
            sheet.name = name;
            sheet.part = r->second.target;
        }
    }
    if (sheet.part.empty()) {
        error = "it holds no worksheet";
        return nullptr;
    }
    std::vector<std::string> shared;
    const Relationship *strings = of_kind(relationships, "/sharedStrings");
    // Shared texts must be read before the sheet, because cells refer to them by index.
    if (!read_shared_strings(zip, strings ? strings->target : "", shared, budget, error)) return nullptr;

    // `rows_read` must be set before the `SheetReader` is built, because it limits which rows are
    // recorded.
    sheet.rows_read = rows;
    layout->cells.name = sheet.name;
    SheetReader handler(sheet, layout->cells, shared, budget);
    if (parse_part(zip, sheet.part, handler, error) != Parsed::kRead) return nullptr;
    // Without a `sheetData` element there is no place to write rows, so the workbook is refused.
    if (!sheet.sheet_data) {
        error = "its sheet \"" + sheet.name + "\" holds no cell data";
        return nullptr;
    }
    sheet.utf8 = handler.utf8;
    // `original` holds a copy of the cells as read, separate from `cells`.
    layout->original = layout->cells;
    layout->shared_strings = std::move(shared);
    return layout;
}

}  // namespace engine
