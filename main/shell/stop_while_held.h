// The toolbar's Stop while a modal window (a parameter dialog, a message
// box) holds the main window. The main window takes no input then, so Stop
// could not be pressed: it shows disabled, and is back as it was as soon as
// the main window takes input again. The button's enabling by the active
// window's type is not touched. (While the processing run window shows, the
// main window is disabled as a whole, Stop with it.)
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

class StopWhileHeld : public QObject {
public:
    // Watches `mainWindow` (and is owned by it) for the Stop action `stop`.
    StopWhileHeld(QWidget *mainWindow, QAction *stop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAction> stop_;
    bool held_ = false;
    bool enabledBefore_ = true;
};
