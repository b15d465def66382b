#include "batch_recording.h"

#include "batch_file.h"
#include "batch_store.h"

#include "core/command_names.h"
#include "core/error_reporter.h"

using veldra::commands::ParamSlots;
using veldra::commands::paramText;

namespace {
const QString kEmptyList = QStringLiteral(", \"\"");
}

QString BatchEnglishCommandName(const QString &name) {
    for (const FunctionNameEntry &entry : FunctionNamesEnglish)
        if (entry.text.compare(name, Qt::CaseInsensitive) == 0) return entry.text;
    return name;
}

void BatchRecordStart(const QString &path) {
    BatchRecordFile = path;
    BatchPopLevel(false);
    BatchPushLevel();
}

void BatchRecordCommand(const QString &name, int n, const ParamSlots &values) {
    QStringList texts;
    for (int k = 0; k < n && k < int(values.size()); ++k) texts << paramText(values[std::size_t(k)]);
    BatchRecordValues(name, texts);
}

void BatchRecordValues(const QString &name, const QStringList &values) {
    BatchAppendLine(BatchEnglishCommandName(name) + QStringLiteral(", \"") + values.join(QStringLiteral(", ")) +
                    QLatin1Char('"'));
}

void BatchAppendToLastLine(const QString &value) {
    BatchLevelRecord *level = BatchCurrentLevel();
    if (!level || level->LineCount < 1) return;
    QString &last = level->Lines[level->LineCount - 1];
    if (last.endsWith(QLatin1Char('"')))
        last.insert(last.size() - 1, value);
    else
        last += QStringLiteral(", \"") + value + QLatin1Char('"');
}

bool BatchRecordStop() {
    for (; BatchIfCount > 0; --BatchIfCount) BatchAppendLine(QStringLiteral("Batch If End") + kEmptyList);
    for (; BatchForCount > 0; --BatchForCount) BatchAppendLine(QStringLiteral("Batch For End") + kEmptyList);
    const QString path = BatchRecordFile;
    const bool saved = BatchSaveFile(path);
    BatchPopLevel(false);
    if (!saved)
        ErrorMessage(QStringLiteral("Unable to save batch file ") + path, QStringLiteral("Batchwrk.BatchRecordStop"));
    return saved;
}
