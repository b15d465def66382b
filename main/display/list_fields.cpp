/*
 * Counts the comma-separated fields of a list line. When a list's header line names an existing
 * file in any field after the first, it builds and shows a notice naming the list and the header's
 * label.
 */
#include "display/list_fields.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "core/tokenizer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr qint16 kTextListHeader = 9230;  // "The first line of %1, %2, is the list's header, ..."

}  // namespace

qsizetype ListLineFieldCount(const QString &line) {
    if (line.isEmpty()) return 0;
    return line.count(QLatin1Char(',')) + 1;
}

QString ListHeaderNotice(const QString &list, const QString &header) {
    const QString comma = QStringLiteral(",");
    const qsizetype fields = ListLineFieldCount(header);
    // Field 1 is the label and is never checked; the first path that is a regular file ends the
    // search, so one notice covers the whole line.
    for (qsizetype k = 2; k <= fields; ++k) {
        const QString path = GetToken(header, comma, int(k)).trimmed();
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        return GetText(kTextListHeader)
            .arg(ShownName(QFileInfo(list).fileName()), ShownName(GetToken(header, comma, 1).trimmed()));
    }
    return QString();
}

void TellListHeader(const QString &list, const QString &header) {
    const QString notice = ListHeaderNotice(list, header);
    if (!notice.isEmpty()) ShowMessage(QCoreApplication::applicationName(), notice, MessageIcon::None);
}
