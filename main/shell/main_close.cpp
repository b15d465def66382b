#include "shell/main_close.h"

#include "core/command_names.h"
#include "core/language.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
#include "projects/form_process.h"
#include "shell/blocked_close_watch.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QScopedValueRollback>

namespace {

// How often a waiting close looks again at what puts it off.
constexpr int kRecheckMs = 200;

constexpr qint16 kTextAfterCommand = 8852;  // "Closing: the program ends once %1 has finished, or press %2"
constexpr qint16 kTextAfterBox = 8853;      // "Closing: the program ends once the open dialog box is answered"
constexpr qint16 kTextAfterStep = 8854;     // "Closing: ... once this step of its start-up has ended"
constexpr qint16 kTextAfterRun = 8855;      // "Closing: ... once %1 has finished, or press %2 in its window"
constexpr qint16 kTextStop = 1420;          // "&Stop", the Batch menu's item
constexpr qint16 kTextCancel = 7421;        // "&Cancel", the processing window's button while it runs

// The running command, named as the status line's busy text names it.
QString runningCommand() { return TranslateFunctionName(RunningCommandName()); }

}  // namespace

QString MainClose::WaitingText(Hold hold) {
    switch (hold) {
        case Hold::None:
            break;
        case Hold::StartupStep:
            return GetTextOr(kTextAfterStep, "Closing: the program ends once this step of its start-up has ended");
        case Hold::Modal:
            return GetTextOr(kTextAfterBox, "Closing: the program ends once the open dialog box is answered");
        case Hold::ProcessWindow:
            // The main window's Stop is disabled with it: the processing
            // window's own button stops the run, and the window then closes
            // at once (FormProcess::EndWhenDone).
            return GetTextOr(kTextAfterRun, "Closing: the program ends once %1 has finished, or press %2 in its window")
                .arg(runningCommand(), WithoutAccessKey(GetTextOr(kTextCancel, "&Cancel")));
        case Hold::Command:
            // The command and Stop named as the status line's busy text
            // names them.
            return GetTextOr(kTextAfterCommand, "Closing: the program ends once %1 has finished, or press %2")
                .arg(runningCommand(), WithoutAccessKey(GetTextOr(kTextStop, "&Stop")));
    }
    return QString();
}

MainClose::MainClose(QWidget *window) : window_(window) {
    recheck_.setInterval(kRecheckMs);
    connect(&recheck_, &QTimer::timeout, this, &MainClose::retry);
    // The window manager's close while a box is up: the toolkit would drop
    // it; it waits here for the boxes to go.
    watch_ = std::make_unique<BlockedCloseWatch>(window, [this] {
        if (stage_ == Stage::CarriedOut) return;
        stage_ = Stage::Asked;
        showWaiting(Hold::Modal);
        recheck_.start();
    });
    if (window != nullptr) window->installEventFilter(this);
}

MainClose::~MainClose() {
    if (Pending()) showWaiting(Hold::None);
}

MainClose::Hold MainClose::HoldNow() const {
    if (steps_) return Hold::StartupStep;
    // A box or dialog up is answered first: the command behind it (an
    // editor's, a play's error box) waits for it too, and what the user can
    // reach is the box.
    if (QApplication::activeModalWidget() != nullptr) return Hold::Modal;
    return commandHold();
}

MainClose::Hold MainClose::commandHold() const {
    // "File Exit" is the running command's own close.
    if (!CommandRunning() || exiting_) return Hold::None;
    return FormProcess::Showing() != nullptr ? Hold::ProcessWindow : Hold::Command;
}

MainClose::Hold MainClose::Ask() {
    if (stage_ == Stage::CarriedOut) return Hold::None;
    stage_ = Stage::Asked;
    // A box that the toolkit let the close pass does not block this window
    // and puts nothing off (one that blocks it kept the close in the watch
    // instead): what runs behind it does.
    const Hold hold = steps_ ? Hold::StartupStep : commandHold();
    if (hold == Hold::None) return Hold::None;
    endRunWhenDone(hold);
    if (hold == Hold::Command || hold == Hold::ProcessWindow)
        // Carried out from the event loop, not from the end of the command,
        // where its callers still return through the libraries.
        AfterCommands([self = QPointer<MainClose>(this)] {
            if (self) self->retryLater();
        });
    showWaiting(hold);
    recheck_.start();
    return hold;
}

bool MainClose::Exit() {
    if (window_ == nullptr) return false;
    const QScopedValueRollback exiting(exiting_, true);
    return window_->close();
}

void MainClose::CarriedOut() {
    stage_ = Stage::CarriedOut;
    recheck_.stop();
    showWaiting(Hold::None);
    if (carriedOut) carriedOut();
}

void MainClose::Refused() {
    stage_ = Stage::Open;
    recheck_.stop();
    showWaiting(Hold::None);
}

void MainClose::endRunWhenDone(Hold hold) {
    // The processing window would wait for "OK" once its run has returned:
    // it closes then at once, and the command with it.
    if (hold != Hold::ProcessWindow) return;
    if (FormProcess *run = FormProcess::Showing()) run->EndWhenDone();
}

void MainClose::showWaiting(Hold hold) {
    const QString text = WaitingText(hold);
    if (text != StatusMessageText(StatusMessage::Closing)) SetStatusMessage(StatusMessage::Closing, text);
}

MainClose::Steps::Steps(MainClose &close, bool running) : close_(close), before_(close.steps_) {
    close.steps_ = running;
}

MainClose::Steps::~Steps() {
    close_.steps_ = before_;
    // A close asked during the last step and not carried out at its end
    // (the start-up left early) waits no longer than this.
    if (close_.Pending()) close_.retryLater();
}

bool MainClose::StepEnded() {
    if (!Pending() || window_ == nullptr) return false;
    const QScopedValueRollback outsideSteps(steps_, false);
    return window_->close();
}

bool MainClose::eventFilter(QObject *watched, QEvent *event) {
    // A box is answered: a close it kept is carried out once its own
    // handling has returned.
    if (watched == window_ && event->type() == QEvent::WindowUnblocked && Pending()) retryLater();
    return QObject::eventFilter(watched, event);
}

void MainClose::retryLater() { QMetaObject::invokeMethod(this, &MainClose::retry, Qt::QueuedConnection); }

void MainClose::retry() {
    if (!Pending() || window_ == nullptr) {
        recheck_.stop();
        return;
    }
    // Another box came up meanwhile, or a command or step still runs: its
    // end carries the close out. The status line says what it waits for
    // now.
    if (const Hold hold = HoldNow(); hold != Hold::None) {
        endRunWhenDone(hold);
        showWaiting(hold);
        return;
    }
    recheck_.stop();
    window_->close();
}

bool CloseOtherWindows(const QWidget *main) {
    QList<QPointer<QWidget>> others;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != main && window->isVisible() && !window->metaObject()->inherits(main->metaObject()))
            others.append(window);
    for (const QPointer<QWidget> &window : others)
        if (window && window->isVisible() && !window->close()) return false;
    return true;
}
