// The fields of a native image header as the header editor and its export
// show them: the lists of image types and projections, the rules that a code
// brings with it, and the number forms of the boxes and the export.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

struct HeaderCodeEntry {
    qint16 code;
    const char *text;  // the code, a comma, a blank and the name: "3, Geographic"
};

// The 18 image types and the 8 projections, in list order.
std::span<const HeaderCodeEntry> ImageTypeEntries();
std::span<const HeaderCodeEntry> ProjectionEntries();

// The entry text of `code`, or the empty text when the list lacks it.
QString EntryTextOf(std::span<const HeaderCodeEntry> entries, qint16 code);

// Projections 4 and 8, the conic ones, use the two standard parallels.
bool UsesParallels(qint16 projection);

// Types 200 and 216, the user-defined ones of the type list: the export
// shows their limits, missing value, calibration and decimals.
bool IsListedUserType(qint16 type);

// The types whose limits, missing value, calibration and decimals the
// engine keeps from the file when it reads a header (200, 201, 202, 204, 208
// and 216): the editor shows and writes these six values for them. For
// every other type the engine sets them from the type.
bool KeepsStoredValues(qint16 type);

// Integer form: plain digits, a minus sign when negative.
QString HeaderIntegerText(qint16 value);

// Floating-point form "#########0.0#########": at least one digit before the
// decimal mark, at least one and at most ten after it (rounded half away
// from zero), no digit grouping.
QString HeaderRealText(double value, QChar decimalPoint);

// The number a box holds as `locale` reads numbers (blanks around it
// allowed); nothing for an empty box or a text that is no number.
std::optional<double> HeaderBoxNumber(const QString &text, const QLocale &locale = QLocale());
