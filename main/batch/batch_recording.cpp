#include "batch_recording.h"

#include "batch_file.h"
#include "batch_store.h"

#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

using veldra::commands::ParamSlots;
using veldra::commands::paramText;

namespace {

constexpr qint16 kTextBatchNotSaved = 8489;  // "Unable to save batch file %1"
constexpr qint16 kTextRecordingKept = 8496;  // "The recording is kept: save it under another name, or Stop again."
const QString kEmptyList = QStringLiteral(", \"\"");
constexpr qint16 kTextBatchFileName = 4400;  // "Batch file name"
}  // namespace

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
    BatchLevelRecord *level = BatchCurrentLevel();
    const qint16 recorded = level ? level->LineCount : 0;
    const qint16 openIfs = BatchIfCount, openFors = BatchForCount;
    for (; BatchIfCount > 0; --BatchIfCount) BatchAppendLine(QStringLiteral("Batch If End") + kEmptyList);
    for (; BatchForCount > 0; --BatchForCount) BatchAppendLine(QStringLiteral("Batch For End") + kEmptyList);
    QString error;
    while (!BatchSaveFile(BatchRecordFile, &error)) {
        // The recording is the user's work: it is never dropped for a file
        // that cannot be written (held by another command, a full disk, a
        // folder that is gone). Another name may be chosen at once; else
        // the recording goes on and the next Stop tries again.
        ErrorMessage(
            WithReason(GetTextOr(kTextBatchNotSaved, "Unable to save batch file %1").arg(ShownName(BatchRecordFile)),
                       error) +
                NewLine() +
                GetTextOr(kTextRecordingKept, "The recording is kept: save it under another name, or Stop again."),
            QStringLiteral("Batchwrk.BatchRecordStop"));
        QString other = BatchRecordFile;
        if (ServingRequest() || !*fileChooser ||
            !GetFileName(other, kFileDialogSave, GetText(kTextBatchFileName), QStringLiteral("Batch (*.cmd)|*.cmd"))) {
            // Kept as it was before this Stop: its blocks open again.
            if (level) {
                level->Lines = level->Lines.mid(0, recorded);
                level->LineCount = recorded;
            }
            BatchIfCount = openIfs;
            BatchForCount = openFors;
            return false;
        }
        BatchRecordFile = other;
    }
    BatchPopLevel(false);
    return true;
}
