/*
 * Picks a display pattern for a value by its size, sorts value lists after dropping missing
 * values, and formats a value by a pattern of "0" and "#" digits. FormatNumber works on the
 * decimal digits of the value's 15-significant-digit scientific form instead of binary arithmetic:
 * it rounds those digits half away from zero to the pattern's decimal count, then pads with zeros
 * where the pattern has a "0".
 */
#include "core/number_format.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Values at or below this count as missing and are dropped by SortArray.
constexpr float kMissingValue = -9999.0f;

struct FormatRow {
    double below;
    const char *pattern;
};

// Rows rise by bound and the first bound above the value wins: 0.5 gets "0.00", 250 gets "##0",
// and any negative value the first row; 10000000 or more gets kLargestPattern.
constexpr FormatRow kFormatRows[] = {
    {0.0001, "0.000000"},
    {0.001, "0.00000"},
    {0.01, "0.0000"},
    {0.1, "0.000"},
    {1, "0.00"},
    {10, "0.0"},
    {100, "#0"},
    {1000, "##0"},
    {10000, "###0"},
    {100000, "####0"},
    {1000000, "#####0"},
    {10000000, "#######"},
};
constexpr const char *kLargestPattern = "########";

}  // namespace

QString NumberFormatFor(double value) {
    // The value arrives as a single and is compared with the bounds as a
    // double, so a single 0.0001 (just below the bound) gets the first row.
    const double single = double(float(value));
    for (const FormatRow &row : kFormatRows)
        if (single < row.below) return QString::fromLatin1(row.pattern);
    return QString::fromLatin1(kLargestPattern);
}

void SortArray(QList<float> &values) {
    values.removeIf([](float v) { return v <= kMissingValue; });
    std::sort(values.begin(), values.end());
}

QString FormatNumber(double value, const QString &pattern, QChar decimalPoint) {
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    // For "#0.00#": at least 1 integer digit, at least 2 decimals, at most 3, since every fraction
    // character counts toward the maximum.
    const int minIntegerDigits = int(integerPattern.count(u'0'));
    const int minDecimals = int(fractionPattern.count(u'0'));
    const int maxDecimals = int(fractionPattern.size());
    // NaN and the infinities bypass the pattern.
    if (!std::isfinite(value)) return QString::number(value);

    // The value's decimal digits: 0.d1d2...d15 times 10 to the power `exponent`.
    QString digits;
    int exponent = 0;
    if (value != 0) {
        // 123.456 gives "1.23456000000000e+02": digits "123456000000000" and exponent 3, meaning
        // 0.123456 times 10 to the 3.
        const QString scientific = QString::number(std::fabs(value), 'e', 14);
        const qsizetype e = scientific.indexOf(u'e');
        digits = scientific.left(e).remove(u'.');
        exponent = scientific.mid(e + 1).toInt() + 1;
    }
    // Round half away from zero to maxDecimals decimals.
    const int keep = exponent + maxDecimals;
    // A negative keep puts every digit past the last kept decimal, so the value rounds to zero:
    // 0.0004 with 2 decimals has exponent -3 and keep -1.
    if (keep < 0 || digits.isEmpty()) {
        digits.clear();
        exponent = 0;
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == u'9') digits[i--] = u'0';
            if (i >= 0)
                digits[i] = QChar(digits[i].unicode() + 1);
            else {
                // A carry through all digits adds one in front: 0.996 with 2 decimals turns "99"
                // into "00", then "1" with exponent 1, giving 1.
                digits.prepend(u'1');
                ++exponent;
            }
        }
    }
    QString integerPart, fractionPart;
    if (exponent <= 0) {
        fractionPart = QString(-exponent, u'0') + digits;
    } else {
        integerPart = digits.left(exponent);
        if (integerPart.size() < exponent) integerPart += QString(exponent - integerPart.size(), u'0');
        fractionPart = digits.mid(exponent);
    }
    while (fractionPart.endsWith(u'0')) fractionPart.chop(1);
    if (fractionPart.size() < minDecimals) fractionPart += QString(minDecimals - fractionPart.size(), u'0');
    // Leading zeros go so that only the "0" pattern characters put them back: 0.5 with "#.##"
    // gives ".5", with "0.##" "0.5".
    integerPart.remove(QRegularExpression(QStringLiteral("^0+")));
    if (integerPart.size() < minIntegerDigits)
        integerPart.prepend(QString(minIntegerDigits - integerPart.size(), u'0'));

    // A negative value that rounds to zero gets no minus sign: -0.001 with "0.00" gives "0.00".
    const bool isZero = digits.isEmpty() || digits.count(u'0') == digits.size();
    QString text = integerPart;
    if (!fractionPart.isEmpty()) text += decimalPoint + fractionPart;
    if (value < 0 && !isZero) text.prepend(u'-');
    return text;
}
