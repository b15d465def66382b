/*
 * Writes single precision numbers into parameter texts and reads a field's leading number back,
 * always with "." as the mark. standardText relies on std::to_chars, and fieldLeadingNumber builds
 * a plain ASCII number for std::strtod, using readBase for the "&H" and "&O" forms.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace veldra::commands {

QString standardText(float value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0.0f) return QStringLiteral("0");
    const float magnitude = std::fabs(value);
    const bool exponent = magnitude >= 1e15f || magnitude < 1e-5f;
    char buffer[64];
    // With no precision given, to_chars writes the shortest digits that read back exactly. 0.1f
    // gives "0.1", and 1e20f in scientific form gives "1e+20".
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, value, exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (exponent) {
        // "1e+20" becomes "1E+20".
        text.replace(QLatin1Char('e'), QLatin1Char('E'));
    }
    return text;
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads a run of digits of the given base from `pos` on, moving `pos` past
// them; returns their value.
double readBase(const QString &text, qsizetype &pos, int base) {
    double value = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos).toUpper();
        int digit = -1;
        if (isDigit(c))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        // Stops at the first character that is not a digit of the base, so "&H1G" reads as 1 and
        // "&O9" as 0. A long run loses precision in the double instead of wrapping.
        if (digit < 0 || digit >= base) break;
        value = value * base + digit;
        ++pos;
    }
    return value;
}

}  // namespace

double fieldLeadingNumber(const QString &text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s.append(c);
    qsizetype pos = 0;
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H') || kind == QLatin1Char('O')) {
            pos = 2;
            return readBase(s, pos, kind == QLatin1Char('H') ? 16 : 8);
        }
    }
    std::string number;
    if (pos < s.size() && (s.at(pos) == QLatin1Char('+') || s.at(pos) == QLatin1Char('-')))
        number += char(s.at(pos++).unicode());
    qsizetype digits = 0;
    while (pos < s.size() && isDigit(s.at(pos))) {
        number += char(s.at(pos++).unicode());
        ++digits;
    }
    if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
        number += '.';
        ++pos;
        while (pos < s.size() && isDigit(s.at(pos))) {
            number += char(s.at(pos++).unicode());
            ++digits;
        }
    }
    // Digits on either side of the mark count, so ".5" gives 0.5 while "-", "." and "-." give 0.
    if (digits == 0) return 0;
    if (pos < s.size() && (s.at(pos).toUpper() == QLatin1Char('E') || s.at(pos).toUpper() == QLatin1Char('D'))) {
        qsizetype look = pos + 1;
        std::string exponent = "e";
        if (look < s.size() && (s.at(look) == QLatin1Char('+') || s.at(look) == QLatin1Char('-')))
            exponent += char(s.at(look++).unicode());
        bool any = false;
        while (look < s.size() && isDigit(s.at(look))) {
            exponent += char(s.at(look++).unicode());
            any = true;
        }
        // An exponent letter with no digits after it is dropped rather than failing, so "2E+"
        // gives 2. "D" is written as "e", so "1.5D3" gives 1500.
        if (any) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace veldra::commands
