#include "commands/close_question.h"

#include "commands/command_seams.h"
#include "core/error_reporter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <exception>

namespace veldra::commands {

namespace {

// The box of a close's question: Yes and No (and Cancel where asked) as
// they are; Escape and the box's own close button reject it (a plain
// Yes/No box would take them as No).
class CloseQuestionBox : public QMessageBox {
public:
    CloseQuestionBox(const QString &text, const QString &title, bool withCancel)
        : QMessageBox(QMessageBox::Question, title, text,
                      withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                 : QMessageBox::Yes | QMessageBox::No,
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

CloseAnswer askBeforeClosing(const QString &text, const QString &title, bool withCancel) {
    if (QuestionGoesToRequest(text)) return CloseAnswer::No;
    if (closeAsker) return closeAsker(text, title);
    if (yesNoAsker) return yesNoAsker(text, title) ? CloseAnswer::Yes : CloseAnswer::No;
    CloseQuestionBox box(text, title, withCancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return CloseAnswer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return CloseAnswer::No;
    return CloseAnswer::StayOpen;
}

bool CloseAfterQuestion(const CloseQuestion &question, const std::function<bool()> &save) {
    switch (askBeforeClosing(question.text, question.title, question.withCancel)) {
        case CloseAnswer::StayOpen:
            return false;
        case CloseAnswer::No:
            return true;
        case CloseAnswer::Yes:
            break;
    }
    try {
        return save();
    } catch (const std::exception &e) {
        // Nothing is lost: the window keeps what changed, and its next
        // close asks again.
        ErrorMessage(QString::fromUtf8(e.what()), question.routine);
        return false;
    }
}

void BringToFront(QWidget &window) {
    window.raise();
    window.activateWindow();
}

}  // namespace veldra::commands
