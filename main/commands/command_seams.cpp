#include "commands/command_seams.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace veldra::commands {

bool askYesNo(const QString &text, const QString &title) {
    // While a request is served no one answers: the question goes into the
    // answer and counts as No.
    if (ServingRequest()) {
        AnswerText += text + NewLine();
        return false;
    }
    if (yesNoAsker) return yesNoAsker(text, title);
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString loadBatchInput(int n, const ParamSlots &values) {
    return batchInputLoader ? batchInputLoader(n, values) : QString();
}

void recordBatchCommand(const QString &name, int count, const ParamSlots &values) {
    if (batchCommandRecorder) batchCommandRecorder(name, count, values);
}

}  // namespace veldra::commands
