/*
 * Splits texts into tokens with positions counted from 1, and inString turns QString's 0-based
 * indexOf into that form, with 0 for not found. ParseString trims and cuts the text, then asks
 * GetDelimiterPos where the first token ends; GetToken repeats ParseString on a copy to reach the
 * n-th token. A position or count above kLargestPosition is reported through ErrorMessage under
 * the routine's label and gives 0, so a caller cannot tell it from nothing found.
 */
#include "core/tokenizer.h"

#include "core/error_reporter.h"
#include "core/numbers.h"

#include <array>

namespace {

// The largest signed 16-bit value, so every position and count returned here fits a qint16.
constexpr int kLargestPosition = 32767;
const std::array<QChar, 4> kStandardDelimiters = {u',', u' ', u'\t', u'='};

bool isStandardDelimiter(const QString &delimiter) {
    if (delimiter.size() != 1) return false;
    for (QChar c : kStandardDelimiters)
        if (delimiter[0] == c) return true;
    return false;
}

// 1-based position of `what` in `text` at or after the 1-based `start`, or 0.
int inString(int start, const QString &text, QStringView what) {
    if (start < 1) start = 1;
    const qsizetype found = text.indexOf(what, start - 1);
    return found < 0 ? 0 : int(found + 1);
}

void trimBlanks(QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    text = text.mid(begin, end - begin);
}

void dropLeadingBlanks(QString &text) {
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == u' ') ++begin;
    text.remove(0, begin);
}

void overflow(const char *label) { ErrorMessage(numberErrorText(NumberError::Overflow), QString::fromLatin1(label)); }

}  // namespace

int GetDelimiterPos(int start, const QString &text, const QString &delimiter) {
    // 0 while nothing is found: a delimiter that stands at any position, 9999
    // included, ends the token.
    int position = 0;
    // A standard delimiter is searched literally, and one at position 1 still counts.
    if (isStandardDelimiter(delimiter)) {
        position = inString(start, text, delimiter);
    } else {
        for (QChar c : kStandardDelimiters) {
            const int found = inString(start, text, QStringView(&c, 1));
            // Only each delimiter's first occurrence is looked at, and one at position 1 is
            // skipped, not searched past: in ",a b" the comma at 1 is dropped and the blank at 3
            // ends the token.
            if (found > 1 && (position == 0 || found < position)) position = found;
        }
    }
    if (position == 0) return 0;
    if (position > kLargestPosition) {
        overflow("Routines.GetDelimiterPos");
        return 0;
    }
    return position;
}

QString ParseString(QString &text, const QString &delimiter) {
    trimBlanks(text);
    // Only TABs before the first other character go; a blank after them stays.
    qsizetype tabs = 0;
    while (tabs < text.size() && text[tabs] == u'\t') ++tabs;
    text.remove(0, tabs);
    TrimAtNul(text);
    const int position = GetDelimiterPos(1, text, delimiter);
    if (position != 0) {
        // For "a, b" with ",", position is 2, the token is "a", and the rest " b" becomes "b".
        QString token = text.left(position - 1);
        text = text.mid(position);
        dropLeadingBlanks(text);
        return token;
    }
    QString token = text;
    text.clear();
    return token;
}

qint16 ParseStringCount(const QString &text, const QString &delimiter) {
    if (text.isEmpty()) return 0;
    qint64 count = 1;
    if (!delimiter.isEmpty()) {
        int position = inString(1, text, delimiter);
        while (position > 0) {
            // Adjacent delimiters each count, so "a,,b" with "," gives 3.
            if (position != 1) ++count;
            position = inString(position + 1, text, delimiter);
        }
    } else {
        int previous = 0;
        // The search starts after the first character, and a delimiter directly after the previous
        // one adds nothing: "a, b" finds the comma at 2 (count 2), then the blank at 3 is previous
        // + 1, leaving 2.
        int after = 1;
        for (;;) {
            int next = 0;
            for (QChar c : kStandardDelimiters) {
                const int found = inString(after + 1, text, QStringView(&c, 1));
                if (found > 0 && (next == 0 || found < next)) next = found;
            }
            if (next == 0) break;
            if (next > previous + 1) ++count;
            previous = after = next;
        }
    }
    if (count > kLargestPosition) {
        overflow("Routines.ParseStringCount");
        return 0;
    }
    return qint16(count);
}

QString GetToken(const QString &text, const QString &delimiter, int n) {
    if (n < 1) return {};
    QString rest = text;
    QString token;
    // Once the rest is empty, each further call gives an empty token, which is why an n past the
    // last token gives empty.
    for (int i = 0; i < n; ++i) token = ParseString(rest, delimiter);
    return token;
}

qint16 CountChar(const QString &text, const QString &character) {
    if (character.isEmpty()) return 0;
    const qsizetype count = text.count(character[0]);
    if (count > kLargestPosition) {
        overflow("Routines.CountChar");
        return 0;
    }
    return qint16(count);
}

void TrimAtNul(QString &text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
}

// For "a%b%c" from 1, this returns 2 and sets second to 4; a lone "%" gives 0 for both.
int FindPercentPair(const QString &text, int start, int &second) {
    const int first = inString(start, text, u"%");
    second = 0;
    if (first == 0) return 0;
    const int next = inString(first + 1, text, u"%");
    if (next == 0) return 0;
    second = next;
    return first;
}
