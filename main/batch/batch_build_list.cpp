#include "batch_build_list.h"

#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/tokenizer.h"
#include "core/whole_file.h"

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
        ErrorMessage(WithReason(QStringLiteral("Unable to write list file ") + ShownName(ListName), error),
                     QStringLiteral("Batchwrk.BatchBuildList"));
        return false;
    }
    return true;
}
