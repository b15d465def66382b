/*
 * Reads start tags as raw text, without an XML parser: it finds where the qualified name ends, its
 * prefix, whether the tag closes itself, and where an attribute's value lies, so that a caller can
 * splice a new value in place. xml_escaped turns text into references for such splicing.
 */
#include "workbook/xml_tags.h"

namespace engine {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::size_t tag_name_end(std::string_view tag) {
    // Starts at 1 to pass the '<'. The name runs to the first blank, '/' or '>', so "<x:row
    // r=\"1\">" gives 6.
    std::size_t at = 1;
    while (at < tag.size() && !is_blank(tag[at]) && tag[at] != '/' && tag[at] != '>') ++at;
    return at;
}

std::string tag_prefix(std::string_view tag) {
    const std::string_view name = tag.substr(1, tag_name_end(tag) - 1);
    const std::size_t colon = name.find(':');
    // "x:row" has its colon at 1, giving "x:"; an unprefixed name gives "".
    return colon == std::string_view::npos ? "" : std::string(name.substr(0, colon + 1));
}

bool tag_is_empty(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

TagValue tag_attribute(std::string_view tag, std::string_view name) {
    // Walks the name="value" pairs after the element name. For `<row r="3">` the name "r" starts
    // at 5 and its quote is at 7, so {8, 1} is returned. A malformed pair or the tag's end gives
    // not found. Names are compared as written, so a prefixed attribute must be asked for with its
    // prefix.
    std::size_t at = tag_name_end(tag);
    for (;;) {
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') return {};
        const std::size_t name_begin = at;
        while (at < tag.size() && !is_blank(tag[at]) && tag[at] != '=') ++at;
        const std::string_view found = tag.substr(name_begin, at - name_begin);
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || tag[at] != '=') return {};
        ++at;
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return {};
        const char quote = tag[at++];
        // The value ends at the next matching quote, so it may hold the other quote or a '>'.
        const std::size_t close = tag.find(quote, at);
        if (close == std::string_view::npos) return {};
        if (found == name) return {at, close - at};
        at = close + 1;
    }
}

// Both quotes are escaped, so the result fits an attribute value in either quote style.
std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace engine
