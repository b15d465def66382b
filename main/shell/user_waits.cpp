#include "shell/user_waits.h"

#include "commands/command_record.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/hold_waits.h"
#include "core/running_command.h"
#include "core/text_fallback.h"
#include "projects/form_process.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr qint16 kTextDialog = 8857;   // "the dialog "%1""
constexpr qint16 kTextCommand = 8858;  // "a command"

QString dialogText(const QString &title) { return GetTextOr(kTextDialog, "the dialog \"%1\"").arg(title); }

}  // namespace

QString BusyWithCommand() {
    if (!CommandRunning()) return QString();
    const QString name = RunningCommandName();
    return name.isEmpty() ? GetTextOr(kTextCommand, "a command") : name;
}

QString WaitingOnUser() {
    if (const QWidget *modal = QApplication::activeModalWidget()) return dialogText(modal->windowTitle());
    // Outside a play the processing window stays once its run has ended,
    // until the user presses "OK".
    if (const FormProcess *run = FormProcess::Showing();
        run != nullptr && run->RunCondition() == FormProcess::Condition::Finished)
        return dialogText(run->windowTitle());
    if (HoldWaitUntilStopped()) return TranslateFunctionName(BusyWithCommand());
    // A batch recorded or debugged goes on as the user works it.
    if (BatchMode == kBatchRecording) return TranslateFunctionName(CommandName(FindCommand(CommandId::BatchRecord)));
    if (BatchMode == kBatchDebugging) return TranslateFunctionName(CommandName(FindCommand(CommandId::BatchDebug)));
    return QString();
}
