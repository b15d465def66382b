#include "commands/command_seams.h"

#include <QApplication>
#include <QMessageBox>

namespace veldra::commands {

bool askYesNo(const QString &text, const QString &title, QuestionIcon icon) {
    if (yesNoAsker) return yesNoAsker(text, title, icon);
    QMessageBox box(icon == QuestionIcon::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    title,
                    text,
                    QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Yes;
}

QString loadBatchInput(int n, const ParamSlots &values) {
    return batchInputLoader ? batchInputLoader(n, values) : QString();
}

void recordBatchCommand(const QString &name, int count, const ParamSlots &values) {
    if (batchCommandRecorder) batchCommandRecorder(name, count, values);
}

}  // namespace veldra::commands
