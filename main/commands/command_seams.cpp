/*
 * Default question boxes, the diversion of questions into a served request's answer, and the
 * pass-through to the bound batch recorder.
 */
#include "commands/command_seams.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace veldra::commands {

namespace {

bool askInBox(QMessageBox::Icon icon, const QString &text, const QString &title,
              DefaultAnswer defaultAnswer = DefaultAnswer::Yes) {
    // Parented to the active window; any outcome but Yes, including closing the box, gives false.
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(defaultAnswer == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool QuestionGoesToRequest(const QString &question) {
    if (!ServingRequest()) return false;
    // Appended with a line end, so several questions asked during one request stack up in order.
    AnswerText += question + NewLine();
    return true;
}

bool askYesNo(const QString &text, const QString &title, DefaultAnswer defaultAnswer) {
    if (QuestionGoesToRequest(text)) return false;
    if (yesNoAsker) return yesNoAsker(text, title);
    return askInBox(QMessageBox::Question, text, title, defaultAnswer);
}

// This asker does not divert the question into a served request; it goes straight to the bound
// askers or the box.
bool askYesNoWarning(const QString &text, const QString &title) {
    if (warningYesNoAsker) return warningYesNoAsker(text, title);
    if (yesNoAsker) return yesNoAsker(text, title);
    return askInBox(QMessageBox::Warning, text, title);
}

void recordBatchCommand(const QString &name, int count, const ParamSlots &values) {
    if (batchCommandRecorder) batchCommandRecorder(name, count, values);
}

}  // namespace veldra::commands
