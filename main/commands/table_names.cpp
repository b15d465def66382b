/*
 * Builds the names the table field picker offers from a comma-separated file. GetFieldNames reads
 * only the first line and lists its fields after the first, while GetRowNames walks every line and
 * keeps each one's first field. Both open the file through FileOpen and return an empty list when
 * it fails.
 */
#include "table_names.h"

#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

namespace veldra::commands {

namespace {
constexpr qint16 kTextNoDataField = 8712;  // "File must contain at least one data field"
const QString kComma = QStringLiteral(",");
}  // namespace

QStringList GetFieldNames(const QString &file) {
    QStringList names;
    TextFileIn in;
    if (!FileOpen(file, in)) return names;
    QString line;
    in.readLine(line);
    in.close();
    // Minus 1 leaves out the first field, so a first line with a single field gives 0 and is
    // reported.
    const int count = ParseStringCount(line, kComma) - 1;
    if (count <= 0) {
        ErrorMessage(GetText(kTextNoDataField), QStringLiteral("formCrop.Form_Load"));
        return names;
    }
    const bool header = IsRowHeader(line);
    for (int c = 1; c <= count; ++c)
        names << (header ? NormalizeField(GetToken(line, kComma, c + 1)) : QString::number(c));
    return names;
}

QStringList GetRowNames(const QString &file) {
    QStringList names;
    TextFileIn in;
    if (!FileOpen(file, in)) return names;
    QString line;
    bool first = true;
    while (in.readLine(line)) {
        if (line.isEmpty()) continue;
        if (first) {
            first = false;
            // A quoted header line: the next line is taken in its place, as it is.
            if (CountChar(line, QStringLiteral("\"")) > 2 && !in.atEnd()) in.readLine(line);
        }
        // ParseString consumes the text it is given, so it works on a copy of the line.
        QString rest = line;
        names << NormalizeField(ParseString(rest, kComma));
    }
    return names;
}

}  // namespace veldra::commands
