#include "shell/stop_while_held.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

StopWhileHeld::StopWhileHeld(QWidget *mainWindow, QAction *stop) : QObject(mainWindow), stop_(stop) {
    mainWindow->installEventFilter(this);
}

bool StopWhileHeld::eventFilter(QObject *watched, QEvent *event) {
    // The window system says when a modal window starts and stops holding
    // the main window, once each, however many modal windows stack up.
    if (stop_ != nullptr && event->type() == QEvent::WindowBlocked && !held_) {
        held_ = true;
        enabledBefore_ = stop_->isEnabled();
        stop_->setEnabled(false);
    } else if (stop_ != nullptr && event->type() == QEvent::WindowUnblocked && held_) {
        held_ = false;
        stop_->setEnabled(enabledBefore_);
    }
    return QObject::eventFilter(watched, event);
}
