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

// The standard text of a single precision number in a parameter text: no
// blank, no thousands separator, a fraction in its shortest form that reads
// back to the same value ("2.5", "0.1"), whole values as plain digits
// ("100000"); only magnitudes from 1E+15 or below 1E-05 take an exponent
// ("1E+20").
QString standardText(float value);

// The leading number of a parameter-text field: blanks, tabs and line feeds
// are dropped everywhere; then an optional sign, digits, an optional "." and
// digits and an optional exponent (E or D, optional sign, digits) are read up
// to the first character that cannot continue the number. "&H" and "&O"
// start a hexadecimal or octal number. A text that does not start with a
// number (the empty text too) gives 0.
double fieldLeadingNumber(const QString &text);

}  // namespace veldra::commands
