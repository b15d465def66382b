// Numbers inside parameter texts: how a parameter variable's number is written
// into a parameter text and how a field of such a text is read back.
//
// Numbers in parameter texts always use "." as decimal mark, whatever the
// user's locale, so that the comma stays the one separator of values.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace veldra::commands {

// The standard text of a number: decimal digits with a leading "-" for a
// negative number, no blank, no thousands separator; a fractional single
// precision number in its shortest decimal form that reads back to the same
// value ("2.5", "0.1"). Very large or very small magnitudes use an exponent
// ("1E+20").
QString standardText(int value);
QString standardText(float value);

// The leading number of a text: blanks, tabs and line feeds are dropped
// everywhere; then an optional sign, digits, an optional "." and digits and an
// optional exponent (E or D, optional sign, digits) are read up to the first
// character that cannot continue the number. "&H" and "&O" start a
// hexadecimal or octal number. A text that does not start with a number
// (the empty text too) gives 0.
double leadingNumber(const QString &text);

// A whole text that is one number: optional blanks around an optional sign,
// digits with an optional "." fraction and an optional exponent. Returns
// nothing when the text is not such a number (the empty text included).
std::optional<double> wholeNumber(const QString &text);

// Rounds to the nearest whole number, halves to the even neighbour, and
// checks the range of a 16-bit signed integer or of a byte. Nothing is
// returned on overflow (or for a value that is not finite).
std::optional<int16_t> roundToInt16(double value);
std::optional<uint8_t> roundToByte(double value);

// The message of a whole-number or byte conversion that left its range.
QString overflowMessage();
// The message of a text that does not convert to a number.
QString typeMismatchMessage();

}  // namespace veldra::commands
