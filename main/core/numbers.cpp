/*
 * Converts between text and double, float, qint16 and quint8 with "." as decimal mark whatever the
 * locale, through std::from_chars, std::strtod and std::to_chars. textToDouble checks with
 * numberLength that the trimmed text is one number and nothing else, parses it with parseAscii,
 * and rejects infinite results; the single, 16-bit and byte readers build on it and add their
 * range checks. leadingNumber reads only the number at the start of a text. singleToText and
 * doubleToText print the shortest exact form and rewrite its exponent.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

// NumberError::None, and any value outside the three cases, gives the empty text.
QString numberErrorText(NumberError error) {
    switch (error) {
        case NumberError::TypeMismatch:
            return QStringLiteral("Type mismatch");
        case NumberError::Overflow:
            return QStringLiteral("Overflow");
        case NumberError::None:
            break;
    }
    return {};
}

// Floors, then looks at the fraction left over: 2.5 has fraction 0.5 on the even 2 and stays 2,
// while 3.5 becomes 4. For -2.5 the floor is -3, which is odd, so the result is -2. Infinities and
// NaN are returned unchanged.
double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return whole;
}

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Length of the number at the start of `s` (sign, digits, fraction,
// exponent), or 0 when no digit is there.
qsizetype numberLength(QStringView s, bool &sawDigit) {
    qsizetype i = 0;
    sawDigit = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    // isDigit also accepts digits of other scripts, so the check below 128 keeps every accepted
    // character ASCII, which parseAscii relies on.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        ++i;
        sawDigit = true;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            ++i;
            sawDigit = true;
        }
    }
    // Without a digit before any exponent there is no number: ".", "+" and "e5" all give 0.
    if (!sawDigit) return 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
        const qsizetype digitsStart = j;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) ++j;
        // The exponent counts only when digits follow it. "1e" gives length 1, so textToDouble
        // rejects it and leadingNumber reads 1.
        if (j > digitsStart) i = j;
    }
    return i;
}

// from_chars does not take a leading '+', so it is skipped first. Callers pass only text that
// numberLength accepted, so the text is non-empty ASCII. On out of range from_chars leaves value
// alone, and strtod's result is used instead; an infinite result is turned into Overflow or 0 by
// the callers.
double parseAscii(QStringView number) {
    const std::string ascii = number.toString().toStdString();
    const char *begin = ascii.data();
    if (*begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return std::strtod(ascii.c_str(), nullptr);  // gives +-HUGE_VAL or 0
    return value;
}

}  // namespace

// Only spaces and tabs are trimmed. "" and "12abc" give TypeMismatch, " 12 " gives 12, and "1e999"
// gives Overflow; value is written only on success.
NumberError textToDouble(const QString &text, double &value) {
    QStringView s(text);
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    s = s.mid(begin, end - begin);
    bool sawDigit = false;
    const qsizetype length = numberLength(s, sawDigit);
    if (length == 0 || length != s.size()) return NumberError::TypeMismatch;
    const double parsed = parseAscii(s);
    if (!std::isfinite(parsed)) return NumberError::Overflow;
    value = parsed;
    return NumberError::None;
}

NumberError textToSingle(const QString &text, float &value) {
    double parsed = 0;
    const NumberError error = textToDouble(text, parsed);
    if (error != NumberError::None) return error;
    // Finite doubles beyond the float range, such as 1e39, are reported as Overflow and are not
    // made infinite.
    if (std::fabs(parsed) > double(std::numeric_limits<float>::max())) return NumberError::Overflow;
    value = float(parsed);
    return NumberError::None;
}

NumberError roundToInteger16(double value, qint16 &result) {
    const double rounded = roundHalfEven(value);
    // 32767.5 rounds to the even 32768 and overflows, while -32768.5 rounds to -32768 and fits.
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) return NumberError::Overflow;
    result = qint16(rounded);
    return NumberError::None;
}

NumberError textToInteger16(const QString &text, qint16 &value) {
    double parsed = 0;
    const NumberError error = textToDouble(text, parsed);
    if (error != NumberError::None) return error;
    return roundToInteger16(parsed, value);
}

NumberError textToByte(const QString &text, quint8 &value) {
    float single = 0;
    const NumberError error = textToSingle(text, single);
    if (error != NumberError::None) return error;
    // The text passes through float first, so rounding works on the single value. "255.5" rounds
    // to 256 and overflows, while "-0.4" rounds to 0 and is accepted.
    const double rounded = roundHalfEven(double(single));
    if (rounded < 0.0 || rounded > 255.0) return NumberError::Overflow;
    value = quint8(rounded);
    return NumberError::None;
}

// Only leading blanks are skipped: "12abc" gives 12, "abc" gives 0, and a number that overflows,
// such as "1e999x", also gives 0.
double leadingNumber(const QString &text) {
    QStringView s(text);
    qsizetype begin = 0;
    while (begin < s.size() && isBlank(s[begin])) ++begin;
    s = s.mid(begin);
    bool sawDigit = false;
    const qsizetype length = numberLength(s, sawDigit);
    if (length == 0) return 0;
    const double value = parseAscii(s.left(length));
    return std::isfinite(value) ? value : 0;
}

namespace {

// Writes the exponent as the program always has: "1E+20", "1E-05".
QString withUpperExponent(const char *begin, const char *end) {
    // Text without an 'e' is returned unchanged. "1e+20" becomes "1E+20", and an exponent without
    // a sign gets '+' and is padded to two digits.
    QString text = QString::fromLatin1(begin, end - begin);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0) return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = u'+';
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
        sign = exponent[0];
        exponent.remove(0, 1);
    }
    while (exponent.size() < 2) exponent.prepend(u'0');
    return mantissa + u'E' + sign + exponent;
}

}  // namespace

QString singleToText(float value) {
    char buffer[64];
    // The digits end at result.ptr, and the buffer has no terminator, so that end pointer is
    // passed along.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return withUpperExponent(buffer, result.ptr);
}

QString doubleToText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return withUpperExponent(buffer, result.ptr);
}

qint16 wholeNumber16(const QString &text) {
    qint16 result = 0;
    // Text with no number reads as 0 and does not throw; only a value outside -32768..32767
    // throws, for example "40000".
    if (const NumberError e = roundToInteger16(leadingNumber(text), result); e != NumberError::None)
        throw std::runtime_error(numberErrorText(e).toStdString());
    return result;
}
