/*
 * Reads the styles part once to learn its number format codes and their largest id, where the
 * numFmts and cellXfs lists lie, and which cell formats carry nothing but a number format. Each
 * wanted count of decimals then reuses the first such plain format showing its code, or gets a new
 * xf, with a new numFmt when neither a built-in id nor an own code fits. The results are the xf
 * index for each count and edits that insert the new elements before each list's end tag and tell
 * its count anew.
 */
#include "workbook/number_styles.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/text.h"
#include "workbook/workbook.h"
#include "workbook/xml_part.h"
#include "workbook/xml_tags.h"

namespace engine {
namespace {

// The first number format id a workbook's own formats may take.
constexpr int kFirstOwnFormat = 164;

}  // namespace

bool number_styles(ZipArchive &zip, const std::string &part, const std::set<int> &decimals,
                   std::map<int, std::string> &styles, PartEdits &edits, std::string &error) {
    // Nothing wanted, or no styles part: styles stays as it was and no edit is made.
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
        // One below the first own id, so a workbook without own formats gets 164 first.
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
                // content_end starts at the start tag's end and moves to the end tag's begin when
                // the list closes, so a self-closing list keeps the first.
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
                // One entry per xf, so an entry's position is that xf's index.
                reusable.push_back(plain_number_format(a));
            } else if (depth > 3 && in_cell_formats && !reusable.empty()) {
                // Any child of an xf makes it more than a number format, so it is not reused.
                reusable.back().clear();  // an alignment, a protection
            }
        }
        void end(std::string_view name) override {
            // depth is compared before it is lowered, so this matches the end tags of the root's
            // children.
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
                // An xf such as numFmtId="2" fontId="1" is not plain: the non-zero fontId falls
                // through to the last test, which returns "".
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
    // Without a cellXfs list there is nowhere to add a cell format, and styles gets no entries.
    if (!handler.cell_formats.found) return true;
    if (!written_in_utf8(handler.utf8, part, error)) return false;
    const std::string &p = handler.prefix;
    std::string new_formats, new_cell_formats;
    int added_formats = 0;
    for (const int wanted : decimals) {
        // Two wanted counts above kWorkbookDecimals share one code, so the second finds the xf the
        // first pushed onto reusable.
        const int d = std::min(wanted, kWorkbookDecimals);
        const std::string code = number_format_code(d);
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
            // A new id follows the largest read: own ids 164 and 170 give 171. It joins codes, so
            // the numFmts count includes it.
            id = ++handler.largest_id;
            handler.codes.emplace(code, id);
            new_formats += "<" + p + "numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
            ++added_formats;
        }
        // The new xf follows those already there: with five xfs read it is "5".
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
        // A self-closing list such as <cellXfs/> is replaced whole by an open list holding the
        // items.
        if (list.empty) {
            styles_edits.push_back(
                {list.place.begin,
                 list.place.end,
                 "<" + p + name + " count=\"" + std::to_string(count) + "\">" + items + "</" + p + name + ">"});
            return;
        }
        const TagValue v = tag_attribute(list.tag, "count");
        // The count value is replaced in place, v.at being its offset within the start tag, and
        // the items go before the end tag.
        if (v.found())
            styles_edits.push_back({list.place.begin + v.at, list.place.begin + v.at + v.size, std::to_string(count)});
        styles_edits.push_back({list.content_end, list.content_end, items});
    };
    if (handler.formats.found) {
        // The count is the number of codes held, those read and those added.
        append(handler.formats, "numFmts", new_formats, handler.codes.size());
    } else if (!new_formats.empty()) {
        // Without a numFmts list, one holding only the added formats goes right after the root's
        // start tag.
        styles_edits.push_back({handler.root_end,
                                handler.root_end,
                                "<" + p + "numFmts count=\"" + std::to_string(added_formats) + "\">" + new_formats +
                                    "</" + p + "numFmts>"});
    }
    // reusable holds one entry per xf, read or added, so its size is the new count.
    append(handler.cell_formats, "cellXfs", new_cell_formats, handler.reusable.size());
    return true;
}

}  // namespace engine
