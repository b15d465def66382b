/*
 * Splits a table file's lines into normalised comma items and recognises a header line by its
 * count of double quotes.
 */
#include "display/table_lines.h"

#include "core/data_table.h"
#include "core/tokenizer.h"

bool IsTableHeaderLine(const QString &line) { return line.count(QLatin1Char('"')) >= 3; }

QStringList TableLineItems(const QString &line) {
    const QString comma = QStringLiteral(",");
    const int count = ParseStringCount(line, comma);
    QStringList items;
    QString rest = line;
    // ParseString takes each item off the front of rest, so items come in line order.
    for (int j = 0; j < count; ++j) items.append(NormalizeField(ParseString(rest, comma)));
    return items;
}
