#include "commands/command_seams.h"

#include <QApplication>
#include <QMessageBox>

namespace veldra::commands {

bool askYesNo(const QString &text, const QString &title) {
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
