/*
 * Escapes and unescapes cell text the way a workbook stores it. On write, control characters other
 * than tab and newline, and any underscore that starts a run which would read as an escape, become
 * _x00HH_ before XML escaping. On read, every _xHHHH_ with four hex digits is turned back into its
 * UTF-8 character.
 */
#include "workbook/cell_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/text_encoding.h"
#include "workbook/xml_tags.h"

namespace engine {

std::string escaped_cell_text(std::string_view text) {
    const std::string utf8 = text_to_utf8(text);
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // An underscore followed by xHHHH_ would be undone on reading, so that underscore itself
        // is written as _x005F_ (0x5F gives the hex digits 5 and F).
        const bool looks_escaped = c == '_' && i + 7 <= utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_' &&
                                   std::all_of(utf8.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                                               utf8.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                                               [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); });
        // A carriage return, 0x0D, becomes _x000D_.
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

std::string unescaped_cell_text(const std::string &text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned code = 0;
        // from_chars must consume exactly the four characters; otherwise the underscore is copied
        // as it stands.
        if (text.compare(at, 2, "_x") == 0 && at + 7 <= text.size() && text[at + 6] == '_' &&
            std::from_chars(text.data() + at + 2, text.data() + at + 6, code, 16).ptr == text.data() + at + 6) {
            append_utf8(out, code);
            at += 7;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace engine
