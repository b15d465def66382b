// The window system's close request for a window that a modal window (a
// message box, a dialog) blocks.
//
// The toolkit drops such a request: the window manager's close of the main
// window while a box is up would be lost, and the program would run on once
// the box is answered. A watch takes the request instead and tells its
// owner, who carries it out once the modal windows are gone. Requests for a
// window that nothing blocks, and every other event of the window system,
// go on as the toolkit delivers them.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

class BlockedCloseWatch {
public:
    // Watches the window of `window` for as long as the watch lives:
    // `kept` is called for each close request of the window system that a
    // modal window keeps from it.
    BlockedCloseWatch(QWidget *window, std::function<void()> kept);
    ~BlockedCloseWatch();
    BlockedCloseWatch(const BlockedCloseWatch &) = delete;
    BlockedCloseWatch &operator=(const BlockedCloseWatch &) = delete;

    // Takes the request when it is one of the watched window's that a modal
    // window blocks; true when it was taken.
    bool take(QWindow *closed);

private:
    QPointer<QWidget> window_;
    std::function<void()> kept_;
};
