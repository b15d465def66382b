// Short-text and number helpers shared by every engine unit. The rules of
// UTF-8 (validity, cuts between characters) are text_encoding.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Removes blanks and tabs (only those) from both ends; cuts to max_length.
void trim_blanks(std::string &text, std::size_t max_length);

// Splits the next token off `text` at `separator`. Characters of code 32 or
// less are first removed from both ends of the text. For ',', TAB, blank and
// '=' the first occurrence of that character ends the token; for any other
// separator the earliest ',', blank, TAB or '=' at the second character or
// later does. Without a separator the whole text is the token. The separator
// belongs to neither part; the rest keeps its leading blanks.
void next_long_token(std::string &text, char separator, std::string &token);

// As next_long_token, but only blanks and tabs are trimmed and the text is
// first cut to max_length (at most 255) characters.
void next_token(std::string &text, std::size_t max_length, char separator, std::string &token);

// Decimal text of value right-aligned in at least width characters; with
// trim the padding is removed again.
std::string int_to_text(int32_t value, int width, bool trim);

// Fixed-point text with `decimals` decimals, right-aligned in width.
std::string real_to_text(int width, int decimals, bool trim, double value);

// The next number at or after the 1-based position, moving the position past
// it; "NA" met while searching, or a run that does not convert, gives -9999.
double parse_number(std::string_view text, std::size_t &position);

// Whole-token integer: optional blanks, sign, decimal digits or hexadecimal
// digits after "$", "x", "X", "0x" or "0X"; nothing may follow. On failure
// `value` holds the digits read before the first bad character.
bool text_to_int32(std::string_view text, int32_t &value);

// Whole-token real: optional blanks and sign, digits with an optional "."
// fraction and an optional exponent. The decimal mark is always ".".
bool text_to_real(std::string_view text, double &value);

// Upper-cases the letters a to z only.
std::string upper_ascii(std::string_view text);

}  // namespace engine
