#include "commands/command_seams.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace veldra::commands {

namespace {

bool askInBox(QMessageBox::Icon icon, const QString &text, const QString &title,
              DefaultAnswer defaultAnswer = DefaultAnswer::Yes) {
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(defaultAnswer == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// The box of a close's question: Yes and No as they are; Escape and the
// box's own close button reject it (the box has no button they stand for,
// where a plain Yes/No box takes them as No).
class CloseQuestionBox : public QMessageBox {
public:
    CloseQuestionBox(const QString &text, const QString &title)
        : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                      QApplication::activeWindow()) {
        setDefaultButton(QMessageBox::Yes);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // The dialog's own close rejects; the message box's would click No.
    void closeEvent(QCloseEvent *event) override { QDialog::closeEvent(event); }
};

}  // namespace

bool askYesNo(const QString &text, const QString &title, DefaultAnswer defaultAnswer) {
    // While a request is served no one answers: the question goes into the
    // answer and counts as No.
    if (ServingRequest()) {
        AnswerText += text + NewLine();
        return false;
    }
    if (yesNoAsker) return yesNoAsker(text, title);
    return askInBox(QMessageBox::Question, text, title, defaultAnswer);
}

CloseAnswer askBeforeClosing(const QString &text, const QString &title) {
    if (ServingRequest()) {
        AnswerText += text + NewLine();
        return CloseAnswer::No;
    }
    if (closeAsker) return closeAsker(text, title);
    if (yesNoAsker) return yesNoAsker(text, title) ? CloseAnswer::Yes : CloseAnswer::No;
    CloseQuestionBox box(text, title);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return CloseAnswer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return CloseAnswer::No;
    return CloseAnswer::StayOpen;
}

bool askYesNoWarning(const QString &text, const QString &title) {
    if (warningYesNoAsker) return warningYesNoAsker(text, title);
    if (yesNoAsker) return yesNoAsker(text, title);
    return askInBox(QMessageBox::Warning, text, title);
}

void recordBatchCommand(const QString &name, int count, const ParamSlots &values) {
    if (batchCommandRecorder) batchCommandRecorder(name, count, values);
}

}  // namespace veldra::commands
