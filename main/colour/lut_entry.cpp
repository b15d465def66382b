/*
 * Holds the row dialog's four exchange values and converts between them and the dialog's box
 * texts. LutEntryBoxTexts formats the values as they stand, and AcceptLutEntry parses the boxes
 * back and writes each value as soon as it converts. Numbers reach textToDouble only after the
 * screen's decimal mark has been swapped for ".", so both directions use one number format.
 */
#include "colour/lut_entry.h"

#include "colour/lut_editor.h"

#include <cmath>
#include <cstdio>

namespace colour {

// These start at zero and empty, and then hold whatever the last fill or accepted dialog left in
// them.
double LUTEntryFrom = 0;
double LUTEntryTo = 0;
qint32 LUTEntryColor = 0;
QString LUTEntryLegend;

namespace {

// This is the largest value whose three colour bytes all fit; LutEntryRgb refuses anything above
// it, and anything negative.
constexpr qint32 kLargestColour = 0xFFFFFF;

QString withPoint(QString text, QChar decimalPoint) {
    // Every "." is replaced, so an exponent form keeps the mark too: with a comma, 1.5E+20 shows
    // as "1,5E+20".
    if (decimalPoint != u'.') text.replace(u'.', decimalPoint);
    return text;
}

}  // namespace

QString LutEntryNumberText(double value, QChar decimalPoint) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // The early return keeps -0 from showing as "-0", which "%.15G" would print.
    if (value == 0.0) return QStringLiteral("0");  // -0 too
    // "%.15G": 15 significant digits, trailing zeros dropped, an exponent of
    // at least two digits where the plain form would need more digits.
    char buffer[64];
    // Examples: 0.1 gives "0.1", 1e15 gives "1E+15", and 123456789012345678 gives
    // "1.23456789012346E+17".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return withPoint(QString::fromLatin1(buffer), decimalPoint);
}

NumberError LutEntryNumber(const QString &text, QChar decimalPoint, double &value) {
    QString ascii = text;
    // Only the mark is swapped, so a "." the user typed stays a "." and still reads as a point.
    if (decimalPoint != u'.') ascii.replace(decimalPoint, u'.');
    return textToDouble(ascii, value);
}

NumberError LutEntryColour(const QString &text, qint32 &value) {
    double parsed = 0;
    const NumberError error = textToDouble(text, parsed);
    if (error != NumberError::None) return error;
    // Rounding half to even turns 2.5 into 2 and 3.5 into 4. The range test is applied after
    // rounding, so 2147483647.4 is still accepted.
    const double rounded = roundHalfEven(parsed);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return NumberError::Overflow;
    value = qint32(rounded);
    return NumberError::None;
}

std::optional<QColor> LutEntryRgb(qint32 value) {
    if (value < 0 || value > kLargestColour) return std::nullopt;
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

QString LutEntryLegendText(const QString &typed) {
    QString text = typed;
    // CR LF is replaced first so that the pair becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // Only blanks are trimmed, as the box's other characters are the user's.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}

LutEntryTexts LutEntryBoxTexts(QChar decimalPoint) {
    return {LutEntryNumberText(LUTEntryFrom, decimalPoint),
            LutEntryNumberText(LUTEntryTo, decimalPoint),
            QString::number(LUTEntryColor),
            LUTEntryLegend};
}

std::optional<LutEntryFailure> AcceptLutEntry(const LutEntryTexts &texts, QChar decimalPoint) {
    double from = 0;
    if (const NumberError e = LutEntryNumber(texts.from, decimalPoint, from); e != NumberError::None)
        return LutEntryFailure{LutEntryBox::From, numberErrorText(e)};
    // From is written before To is checked, so a failure in a later box leaves this value already
    // set.
    LUTEntryFrom = from;
    double to = 0;
    if (const NumberError e = LutEntryNumber(texts.to, decimalPoint, to); e != NumberError::None)
        return LutEntryFailure{LutEntryBox::To, numberErrorText(e)};
    LUTEntryTo = to;
    qint32 colour = 0;
    if (const NumberError e = LutEntryColour(texts.color, colour); e != NumberError::None)
        return LutEntryFailure{LutEntryBox::Color, numberErrorText(e)};
    LUTEntryColor = colour;
    LUTEntryLegend = LutEntryLegendText(texts.legend);
    return std::nullopt;
}

}  // namespace colour
