// Letter case folded as a spreadsheet program folds it when it compares
// sheet names and defined names: every letter of a UTF-8 text, not only
// A to Z, mapped by the Unicode simple case folding (one character to one:
// É and é to é, Σ and ς to σ, the Kelvin sign to k, ẞ to ß), so that two
// spellings that differ in letter case alone fold to one text.
//
//     case_folded("Été 2026") == case_folded("ÉTÉ 2026")   // "été 2026"
//
// A byte that does not begin a well-formed UTF-8 character is kept as it
// is. The table of foldings is case_folding_table.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The simple case folding of one code point (itself when it has none).
std::uint32_t case_folded(std::uint32_t code_point);

std::string case_folded(std::string_view utf8);

}  // namespace engine
