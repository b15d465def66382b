#include "batch_build_list.h"

#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/tokenizer.h"
#include "core/whole_file.h"

namespace {

constexpr qint16 kTextCannotWriteList = 8488;  // "Unable to write list file %1"

}  // namespace

bool BatchBuildList(const QString &parameters) {
    QString text = parameters;
    ParseString(text, QStringLiteral(","));  // the list file's own name
    QByteArray bytes;
    do {
        const QString a = ParseString(text, QStringLiteral(","));
        const QString b = ParseString(text, QStringLiteral(","));
        bytes += (a + QStringLiteral(", ") + b).toUtf8() + "\r\n";
    } while (!text.isEmpty());
    QString error;
    // A list a film or graph window shows is a list the line may rebuild.
    if (!SaveFileWhole(ListName, bytes, &error, {.writes = {QStringLiteral("ListName"), QStringLiteral("FilmName")}})) {
        ErrorMessage(
            WithReason(GetTextOr(kTextCannotWriteList, "Unable to write list file %1").arg(ShownName(ListName)), error),
            QStringLiteral("Batchwrk.BatchBuildList"));
        return false;
    }
    return true;
}
