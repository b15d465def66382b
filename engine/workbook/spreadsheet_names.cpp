#include "workbook/spreadsheet_names.h"

#include <algorithm>
#include <iterator>

#include "common/text_encoding.h"
#include "workbook/spreadsheet_names_table.h"

namespace engine {
namespace {

// The code point of the well-formed UTF-8 character at `at` and its length
// in bytes; a length of 0 when there is none (a stray byte, a character cut
// short, one written longer than it need be, a surrogate, beyond U+10FFFF).
std::size_t decoded(std::string_view s, std::size_t at, std::uint32_t &code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::size_t spreadsheet_capitals(std::uint32_t code_point, std::uint32_t (&capitals)[3]) {
    using spreadsheet_names::kExpansions;
    using spreadsheet_names::kRuns;
    const auto expansion =
        std::lower_bound(std::begin(kExpansions),
                         std::end(kExpansions),
                         code_point,
                         [](const spreadsheet_names::Expansion &e, std::uint32_t code) { return e.code < code; });
    if (expansion != std::end(kExpansions) && expansion->code == code_point) {
        std::size_t count = 0;
        for (const std::uint32_t capital : expansion->capitals)
            if (capital != 0) capitals[count++] = capital;
        return count;
    }
    capitals[0] = code_point;
    // The last run that begins at or before the code point.
    const auto after = std::upper_bound(
        std::begin(kRuns), std::end(kRuns), code_point, [](std::uint32_t code, const spreadsheet_names::Run &run) {
            return code < run.first;
        });
    if (after == std::begin(kRuns)) return 1;
    const spreadsheet_names::Run &run = *std::prev(after);
    if (code_point <= run.last && (code_point - run.first) % run.step == 0)
        capitals[0] = static_cast<std::uint32_t>(static_cast<std::int64_t>(code_point) + run.offset);
    return 1;
}

std::string spreadsheet_name_key(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char c = utf8[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            ++at;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = decoded(utf8, at, code);
        if (length == 0) {
            out += c;  // kept as it is
            ++at;
            continue;
        }
        std::uint32_t capitals[3];
        const std::size_t count = spreadsheet_capitals(code, capitals);
        for (std::size_t i = 0; i < count; ++i) append_utf8(out, capitals[i]);
        at += length;
    }
    return out;
}

}  // namespace engine
