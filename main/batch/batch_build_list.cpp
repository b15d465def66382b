#include "batch_build_list.h"

#include "commands/current_command.h"
#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/tokenizer.h"

#include <QSaveFile>

bool BatchBuildList() {
    QString text = CurrentParameters;
    ParseString(text, QStringLiteral(","));  // the list file's own name
    QByteArray bytes;
    do {
        const QString a = ParseString(text, QStringLiteral(","));
        const QString b = ParseString(text, QStringLiteral(","));
        bytes += (a + QStringLiteral(", ") + b).toUtf8() + "\r\n";
    } while (!text.isEmpty());
    QSaveFile file(ListName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ErrorMessage(
            QStringLiteral("Unable to write list file ") + ListName + QStringLiteral(": ") + file.errorString(),
            QStringLiteral("Batchwrk.BatchBuildList"));
        return false;
    }
    return true;
}
