/*
 * Turns names into keys for comparison by writing each character as its capitals.
 * spreadsheet_capitals looks a code point up first in kExpansions, whose entries list up to three
 * capitals, and then in kRuns, ranges whose members move by a fixed offset. Both tables are
 * searched by binary search, so each must stay sorted by code point. name_key walks the UTF-8 text
 * and builds the key, and the three public keys differ only in how name_key treats i and İ.
 */
#include "workbook/spreadsheet_names.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/text_encoding.h"
#include "workbook/spreadsheet_names_table.h"

namespace engine {
namespace {

constexpr char32_t kCapitalIWithDot = 0x0130;  // İ

// Whose capitals a key writes: LibreOffice's in a locale that is not
// Turkish, in a Turkish one (i is İ), or those of every locale at once
// (the four i's one letter).
enum class Capitals { kDefault, kTurkish, kAnyLocale };

// The key can grow longer than the input, since one character may write up to three capitals and
// ASCII i becomes the two-byte İ under the Turkish rule, so the reserve is only a first size.
std::string name_key(std::string_view utf8, Capitals rule) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char c = utf8[at];
        if (rule == Capitals::kTurkish && c == 'i') {
            append_utf8(out, kCapitalIWithDot);
            ++at;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            ++at;
        } else if (const std::optional<Utf8Character> character = utf8_character_at(utf8, at); !character) {
            out += c;  // kept as it is
            ++at;
        } else {
            std::uint32_t capitals[3];
            const std::size_t count = spreadsheet_capitals(character->code, capitals);
            for (std::size_t i = 0; i < count; ++i)
                append_utf8(out, rule == Capitals::kAnyLocale && capitals[i] == kCapitalIWithDot ? U'I' : capitals[i]);
            at += character->length;
        }
    }
    return out;
}

}  // namespace

// A matching expansion fills its nonzero capitals in order, and zero slots are padding that is
// skipped. Otherwise the code point is its own capital unless a run covers it.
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
    // The code point lies below the first run, so it is returned as itself.
    if (after == std::begin(kRuns)) return 1;
    const spreadsheet_names::Run &run = *std::prev(after);
    // Only members an exact multiple of step past first are moved. With step 2, first + 1 is left
    // as it is. The offset is added in signed 64-bit arithmetic so that a negative one lowers the
    // code point.
    if (code_point <= run.last && (code_point - run.first) % run.step == 0)
        capitals[0] = static_cast<std::uint32_t>(static_cast<std::int64_t>(code_point) + run.offset);
    return 1;
}

std::string spreadsheet_name_key(std::string_view utf8) { return name_key(utf8, Capitals::kDefault); }

std::string turkish_spreadsheet_name_key(std::string_view utf8) { return name_key(utf8, Capitals::kTurkish); }

std::string any_locale_spreadsheet_name_key(std::string_view utf8) { return name_key(utf8, Capitals::kAnyLocale); }

}  // namespace engine
