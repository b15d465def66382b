#include "shell/main_close.h"

#include "core/command_names.h"
#include "core/language.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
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
constexpr qint16 kTextStop = 1420;          // "&Stop", the Batch menu's item

}  // namespace

QString MainClose::WaitingText(Hold hold) {
    switch (hold) {
        case Hold::None:
            break;
        case Hold::StartupStep:
            return GetTextOr(kTextAfterStep, "Closing: the program ends once this step of its start-up has ended");
        case Hold::Command:
            // The command and Stop named as the status line's busy text
            // names them.
            return GetTextOr(kTextAfterCommand, "Closing: the program ends once %1 has finished, or press %2")
                .arg(TranslateFunctionName(RunningCommandName()), WithoutAccessKey(GetTextOr(kTextStop, "&Stop")));
        case Hold::Modal:
            return GetTextOr(kTextAfterBox, "Closing: the program ends once the open dialog box is answered");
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
    // "File Exit" is the running command's own close.
    if (CommandRunning() && !exiting_) return Hold::Command;
    if (QApplication::activeModalWidget() != nullptr) return Hold::Modal;
    return Hold::None;
}

MainClose::Hold MainClose::Ask() {
    if (stage_ == Stage::CarriedOut) return Hold::None;
    stage_ = Stage::Asked;
    const Hold hold = HoldNow();
    // A box that the toolkit let the close pass (one that does not block
    // this window) puts nothing off; one that blocks it kept the close in
    // the watch instead.
    if (hold == Hold::None || hold == Hold::Modal) return Hold::None;
    if (hold == Hold::Command)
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
