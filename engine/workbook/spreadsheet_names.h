// Sheet names and defined names compared as a spreadsheet program compares
// them: LibreOffice takes two names as one when they are the same text in
// capitals, each character written as the capitals of its own table
// (spreadsheet_names_table.h, which its script says how it was found).
// Those are Unicode's full capitals of the letters that had them in an
// older Unicode: ı and i are I (Sıcak, SICAK and sicak are one name), ﬁ is
// FI, ǅ and ǆ are Ǆ, ß is ẞ (Straße and STRAẞE are one, STRASSE another);
// İ, the Kelvin sign and the letters whose capitals came later (Georgian,
// Cherokee) are their own capitals (İzmir is not IZMIR, the Kelvin sign is
// not the letter K). Letter case alone is compared: an accent counts (Été
// is not ETE), and so does a letter's width (ＡＢＣ is not ABC).
//
//     spreadsheet_name_key("Sıcak") == spreadsheet_name_key("sicak")   // "SICAK"
//
// A byte that does not begin a well-formed UTF-8 character is kept as it
// is.
//
// A LibreOffice set to Turkish (or Azeri) writes i as İ, the capital that
// those languages pair with it: there İzmir, izmir and İZMİR are one name,
// and Izmir another. A workbook may have been kept in either, so a search
// that must find whatever a name may mean (the formulas whose stored
// values go) looks names up by a key coarser than both, in which the four
// i's (i, I, ı, İ) are one letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The capitals of one code point, one to three of them (itself when it has
// none), into `capitals`; returns how many.
std::size_t spreadsheet_capitals(std::uint32_t code_point, std::uint32_t (&capitals)[3]);

// The name in capitals: two names are one when their keys are equal.
std::string spreadsheet_name_key(std::string_view utf8);

// The name in capitals as a Turkish LibreOffice writes them: i as İ, every
// other character as spreadsheet_name_key writes it.
std::string turkish_spreadsheet_name_key(std::string_view utf8);

// spreadsheet_name_key with İ written I: two names that either key takes
// as one have one such key ("IZMIR" for İzmir, izmir, Izmir and İZMİR).
std::string any_locale_spreadsheet_name_key(std::string_view utf8);

}  // namespace engine
