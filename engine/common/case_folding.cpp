/*
 * Folds the letter case of UTF-8 text one code point at a time. The string form copies ASCII bytes
 * directly, lowering A to Z. Each other character is decoded with decoded, its code point is
 * folded through the kRuns table, and the result is re-encoded with append_utf8. Bytes that
 * decoded rejects are copied unchanged. The code point form binary-searches kRuns, which must be
 * sorted by first, for the run that covers the code point.
 */
#include "common/case_folding.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "common/case_folding_table.h"

namespace engine {
namespace {

// The code point of the well-formed UTF-8 character at `at` and its length
// in bytes; a length of 0 when there is none (a stray byte, a character cut
// short, one written longer than it need be, a surrogate, beyond U+10FFFF).
std::size_t decoded(std::string_view s, std::size_t at, std::uint32_t &code) {
    // byte(i) reads relative to at, so bytes past i = 0 are read only after the length check
    // below.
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
    // A character cut short by the end of the text is rejected before any continuation byte is
    // read.
    if (s.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 89 gives 0x03 << 6 | 0x09 = 0xC9 (É).
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    // least rejects the overlong forms that the lead test lets through, such as E0 80 80; the
    // other tests reject values beyond U+10FFFF and surrogates.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void append_utf8(std::string &out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::uint32_t case_folded(std::uint32_t code_point) {
    using case_folding::kRuns;
    // The last run that begins at or before the code point.
    const auto after = std::upper_bound(
        std::begin(kRuns), std::end(kRuns), code_point, [](std::uint32_t code, const case_folding::Run &run) {
            return code < run.first;
        });
    // A code point below the first run's start has no folding.
    if (after == std::begin(kRuns)) return code_point;
    const case_folding::Run &run = *std::prev(after);
    // A run spans first to last but folds only every step-th code point: a run from 0x100 with
    // step 2 folds 0x102 and returns 0x101 unchanged.
    if (code_point > run.last || (code_point - run.first) % run.step != 0) return code_point;
    // The sum is taken in 64 signed bits, so a negative offset lowers the code point instead of
    // wrapping.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(code_point) + run.offset);
}

std::string case_folded(std::string_view utf8) {
    std::string out;
    // This is only a first estimate, since folding may change a character's byte length.
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char c = utf8[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            ++at;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = decoded(utf8, at, code);
        // The ill-formed byte is copied alone and decoding restarts at the next byte, so one bad
        // byte cannot swallow the valid characters after it.
        if (length == 0) {
            out += c;  // kept as it is
            ++at;
            continue;
        }
        append_utf8(out, case_folded(code));
        at += length;
    }
    return out;
}

}  // namespace engine
