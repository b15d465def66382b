/*
 * Reads and writes the legend file, whose lines hold comma-separated KEY=value items setting the
 * legend parameters. WriteLegendFile writes one line per value under the keys of kLegendFileKeys
 * and quotes an item that holds a comma. LegendFileItems splits a line back into items, honouring
 * those quotes. LoadLegendFile resets the parameters to defaults, applies the items of every line,
 * and then turns scheme and range names written in another language into the interface language.
 * ThisIsALegendFile only checks that the first item starts with TYPE.
 */
#include "display/legend_file.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/string_table.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"
#include "display/colour_schemes.h"

#include <exception>
#include <span>
#include <stdexcept>

namespace {

// The number error becomes an exception, so the caller's catch reports it.
qint16 whole16(const QString &value) {
    qint16 result = 0;
    if (const NumberError e = textToInteger16(value, result); e != NumberError::None)
        throw std::runtime_error(numberErrorText(e).toStdString());
    return result;
}

constexpr qint16 kTextQuoteInValue = 8252;
constexpr qint16 kTextNoFileName = 8493;         // "no file name"
constexpr qint16 kTextCannotWriteLegend = 8485;  // "Unable to write legend file %1"

// An item without its leading blanks and TABs and its trailing blanks.
QString trimmedItem(const QString &item) {
    // Only blanks are dropped at the end; trailing TABs stay.
    qsizetype begin = 0, end = item.size();
    while (begin < end && (item[begin] == u' ' || item[begin] == u'\t')) ++begin;
    while (end > begin && item[end - 1] == u' ') --end;
    return item.mid(begin, end - begin);
}

// A choice as a file gives it (a scheme or a range: its number, a blank and
// its name) in the interface language: where the name is the choice's name
// in another of the three languages (in any letter case), the number and
// the interface language's name; any other text (the interface language's
// name as written, a text of the user's) as it is. `ids` holds the text id
// of choice 1, 2, ...
QString choiceInInterfaceLanguage(const QString &value, std::span<const qint16> ids) {
    // For example, "3 Red to Green" gives number 3 and the name "Red to Green". A shorter text, or
    // one without a blank at index 1, comes back as it is.
    if (value.size() < 3 || value[1] != u' ') return value;
    const int number = value[0].digitValue();
    if (number < 1 || number > int(ids.size())) return value;
    const qint16 id = ids[std::size_t(number - 1)];
    const QString name = value.mid(2);
    const QString shown = GetTextOr(id, "");
    if (name.compare(shown, Qt::CaseInsensitive) == 0) return value;
    for (int language = 0; language < string_table::kLanguages; ++language) {
        // Every language block is searched at id + language * kBlockStep; a match in any of them
        // gives the number and the interface name, unless the interface name is empty.
        const std::optional<QString> text = string_table::find(id + language * string_table::kBlockStep);
        if (text && name.compare(*text, Qt::CaseInsensitive) == 0 && !shown.isEmpty()) return value.left(2) + shown;
    }
    return value;
}

}  // namespace

QString LegendTypeName(int type) { return GetText(qint16(kLegendTypeTextFirst + type - 1)); }

QStringList LegendTypeChoices() {
    QStringList choices;
    // Each choice is its number, a blank and its name, so the number can be read back as the first
    // word.
    for (int type = 1; type <= kLegendTypeCount; ++type) choices << QString::number(type) + u' ' + LegendTypeName(type);
    return choices;
}

QString LegendFileLine(const char *key, const QString &value) {
    QString text = value;
    // A CRLF becomes one blank and a lone CR or LF becomes one blank each, so the value stays on
    // one line.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    const QString item = QLatin1String(key) + u'=' + text;
    // The whole item is quoted, key included. For example, a title "a,b" becomes "LEGTITLE=a,b"
    // inside double quotes, which LegendFileItems reads back as one item.
    return text.contains(u',') ? u'"' + item + u'"' : item;
}

// A quoted item ends at its next double quote, so a value holding one could not be read back
// intact.
int LegendFileQuotedValue(const LegendFileValues &values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].contains(u'"')) return int(i);
    return -1;
}

bool WriteLegendFile(const QString &path, const LegendFileValues &values, QString &error) {
    // Such a value refuses the whole file before anything is written.
    if (const int quoted = LegendFileQuotedValue(values); quoted >= 0) {
        error = GetTextOr(kTextQuoteInValue, "A legend file value cannot hold a double quote: %1.")
                    .arg(QLatin1String(kLegendFileKeys[std::size_t(quoted)]));
        return false;
    }
    QByteArray bytes;
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes += LegendFileLine(kLegendFileKeys[i], values[i]).toUtf8() + "\r\n";
    // This reason is the one reported when the path is empty.
    QString reason = GetTextOr(kTextNoFileName, "no file name");
    // A legend a window draws is what the legend editor edits.
    if (path.isEmpty() || !SaveFileWhole(LocalPath(path), bytes, &reason, {.writes = {QStringLiteral("LegName")}})) {
        error = WithReason(GetTextOr(kTextCannotWriteLegend, "Unable to write legend file %1").arg(ShownName(path)),
                           reason);
        return false;
    }
    return true;
}

QStringList LegendFileItems(const QString &line) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Looping while i <= n gives a trailing comma a final empty item, and an empty line one empty
    // item.
    while (i <= n) {
        while (i < n && line[i] == u' ') ++i;
        QString item;
        if (i < n && line[i] == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the line.
            item = line.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? n : close + 1;
            // What follows the closing quote up to the next comma is dropped.
            const qsizetype comma = line.indexOf(u',', i);
            i = comma < 0 ? n + 1 : comma + 1;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            item = line.mid(i, comma < 0 ? -1 : comma - i);
            i = comma < 0 ? n + 1 : comma + 1;
        }
        items.append(item);
    }
    return items;
}

bool ThisIsALegendFile(const QString &path) {
    if (path.isEmpty() || !FileExists(path)) return false;
    try {
        TextFileIn in;
        if (!in.open(path)) throw std::runtime_error(in.errorString().toStdString());
        QString line;
        if (!in.readLine(line)) throw std::runtime_error("Input past end of file");
        // A file with no items gives "" and so false; the check ignores letter case.
        return LegendFileItems(line).value(0).left(4).toUpper() == QLatin1String("TYPE");
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Legend.ThisIsALegendFile"));
        return false;
    }
}

bool LoadLegendFile(const QString &path) {
    if (path.isEmpty() || !FileExists(path)) return false;
    try {
        TextFileIn in;
        if (!in.open(path)) throw std::runtime_error(in.errorString().toStdString());
        // Defaults are set first, so any key the file lacks keeps them.
        LegType = QStringLiteral("1");
        NrOfCategories = 10;
        ClrScheme = QStringLiteral("3 Red to Green");
        LegRange = QStringLiteral("1 Full");
        LegTitle.clear();
        LegDataMin.clear();
        LegDataMax.clear();
        QString line;
        while (in.readLine(line)) {
            for (const QString &field : LegendFileItems(line)) {
                const QString item = trimmedItem(field);
                if (item.isEmpty()) continue;
                const qsizetype equals = item.indexOf(u'=');
                // Keys match in any letter case; an item without '=' has an empty value and is
                // skipped, as is any key not listed below.
                const QString key = (equals < 0 ? item : item.left(equals)).toUpper();
                QString value = equals < 0 ? QString() : item.mid(equals + 1);
                while (value.startsWith(u' ')) value.remove(0, 1);
                if (key.isEmpty() || value.isEmpty()) continue;
                if (key == QLatin1String("TYPE"))
                    LegType = value.section(u' ', 0, 0);
                else if (key == QLatin1String("NROFCATEGORIES"))
                    NrOfCategories = whole16(value);
                else if (key == QLatin1String("COLORSCHEME"))
                    ClrScheme = value;
                else if (key == QLatin1String("LEGRANGE"))
                    LegRange = value;
                else if (key == QLatin1String("LEGTITLE"))
                    LegTitle = value;
                else if (key == QLatin1String("DATAMIN"))
                    LegDataMin = value;
                else if (key == QLatin1String("DATAMAX"))
                    LegDataMax = value;
                else if (key == QLatin1String("FONT"))
                    TextFont = value;
                else if (key == QLatin1String("TEXTCOLOR"))
                    TextColor = whole16(value);
            }
        }
        // A file reads the same whatever language it was saved in.
        ClrScheme = choiceInInterfaceLanguage(ClrScheme, kColourSchemeTextIds);
        LegRange = choiceInInterfaceLanguage(LegRange, kLegendRangeTextIds);
        return true;
    } catch (const std::exception &e) {
        // A bad number stops the reading; the parameters read before it stay set.
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Legend.LoadLegendFile"));
        return false;
    }
}
