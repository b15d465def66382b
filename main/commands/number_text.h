// Numbers inside parameter texts: how a parameter variable's number is written
// into a parameter text and how a field of such a text is read back. The
// whole-text conversions and the rounding are those of the application core
// (core/numbers.h); this unit adds the two rules that belong to parameter
// texts.
//
// Numbers in parameter texts always use "." as decimal mark, whatever the
// user's locale, so that the comma stays the one separator of values.
#pragma once

#include <QString>

namespace veldra::commands {

// The standard text of a single precision number in a parameter text: the
// application core's one form of a single (singleToText), at most 7
// significant digits.
QString standardText(float value);

// The leading number of a parameter-text field: blanks, tabs and line feeds
// are dropped everywhere; then an optional sign, digits, an optional "." and
// digits and an optional exponent (E or D, optional sign, digits) are read up
// to the first character that cannot continue the number. "&H" and "&O"
// start a hexadecimal or octal number. A text that does not start with a
// number (the empty text too) gives 0.
double fieldLeadingNumber(const QString &text);

}  // namespace veldra::commands
