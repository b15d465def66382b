/*
 * Reads the compiled-in table into rows with parse, once, through builtIn, then flattens them with
 * indexOf into a hash keyed by full id for find. Problems are collected beside the rows rather
 * than thrown; a bad line is simply absent from the index, so find gives std::nullopt for its ids.
 */
#include "core/string_table.h"

#include <QFile>
#include <QtGlobal>

namespace string_table {
namespace {

const char kResource[] = ":/strings.tsv";

// Undoes the field escapes; false on an unknown escape or a lone backslash.
bool unescape(const QString &field, QString &out) {
    out.clear();
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash as the last character fails here rather than reading past the field.
        if (++i == field.size()) return false;
        switch (field.at(i).unicode()) {
            case u't':
                out.append(u'\t');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            default:
                return false;
        }
    }
    return true;
}

// Each present text goes in at id + lang * kBlockStep: id 1234 gives 1234, 11234 and 21234; a
// language that lacks the text adds no key.
QHash<int, QString> indexOf(const Parsed &parsed) {
    QHash<int, QString> index;
    index.reserve(parsed.rows.size() * kLanguages);
    for (const Row &row : parsed.rows)
        for (int lang = 0; lang < kLanguages; ++lang)
            if (row.text[lang]) index.insert(row.id + lang * kBlockStep, *row.text[lang]);
    return index;
}

const QHash<int, QString> &builtInIndex() {
    // The static local is built on the first call, after builtIn's own parse.
    static const QHash<int, QString> index = indexOf(builtIn());
    return index;
}

}  // namespace

Parsed parse(const QByteArray &data) {
    Parsed parsed;
    QHash<int, int> lineOfId;
    const QString all = QString::fromUtf8(data);
    const QStringList lines = all.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // Splitting on line feed alone and dropping a trailing carriage return reads CR LF and LF
        // files alike.
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        const QStringList fields = line.split(u'\t');
        // A tab inside a text must be written "\t", or the line has too many fields and is
        // dropped.
        if (fields.size() != 1 + kLanguages) {
            parsed.problems << where + QStringLiteral("%1 fields instead of %2").arg(fields.size()).arg(1 + kLanguages);
            continue;
        }
        bool ok = false;
        Row row;
        row.id = fields.at(0).toInt(&ok);
        if (!ok || row.id < kFirstId || row.id > kLastId) {
            parsed.problems << where + QStringLiteral("bad id \"%1\"").arg(fields.at(0));
            continue;
        }
        // The first line holding an id keeps it; a later duplicate is reported and dropped.
        if (lineOfId.contains(row.id)) {
            parsed.problems << where +
                                   QStringLiteral("id %1 already on line %2").arg(row.id).arg(lineOfId.value(row.id));
            continue;
        }
        bool good = true;
        for (int lang = 0; lang < kLanguages && good; ++lang) {
            const QString &field = fields.at(1 + lang);
            // Only the whole field "\-" marks a lacking text; inside a longer field "\-" is an
            // unknown escape.
            if (field == QLatin1String("\\-")) continue;
            QString text;
            if (!unescape(field, text)) {
                parsed.problems << where + QStringLiteral("bad escape in \"%1\"").arg(field);
                good = false;
            } else {
                row.text[lang] = text;
            }
        }
        // English is required, so every row has at least its base id in the index.
        if (good && !row.text[0]) {
            parsed.problems << where + QStringLiteral("id %1 has no English text").arg(row.id);
            good = false;
        }
        if (!good) continue;
        lineOfId.insert(row.id, n + 1);
        parsed.rows.append(row);
    }
    return parsed;
}

const Parsed &builtIn() {
    static const Parsed table = [] {
        QFile file(QString::fromLatin1(kResource));
        // An unreadable resource yields no rows, so every find gives std::nullopt.
        if (!file.open(QIODevice::ReadOnly)) {
            Parsed missing;
            missing.problems
                << QStringLiteral("the string table resource %1 cannot be read").arg(QString::fromLatin1(kResource));
            return missing;
        }
        return parse(file.readAll());
    }();
    return table;
}

std::optional<QString> find(int fullId) {
    const QHash<int, QString> &index = builtInIndex();
    const auto it = index.constFind(fullId);
    if (it == index.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace string_table
