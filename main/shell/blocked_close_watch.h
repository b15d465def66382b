// The window system's close request for a window that a modal window (a
// message box, a dialog) blocks.
//
// The toolkit drops such a request: the window manager's close of the main
// window while a box is up would be lost, and the program would run on once
// the box is answered. A watch takes the request instead and tells its
// owner, who carries it out once the modal windows are gone. Requests for a
// window that nothing blocks, and every other event of the window system,
// go on as the toolkit delivers them.
//
// The request is seen where the window system hands it to the program, in
// the toolkit's public filter of native events: on the X window system the
// window manager's WM_DELETE_WINDOW message for the window (the toolkit's
// X platform, "xcb"). Whether a modal window blocks the window is told by
// the toolkit's WindowBlocked and WindowUnblocked events to it. On other
// window systems the toolkit offers no public way to see the request: it
// goes as the toolkit hands it on (which may drop it while a box is up).
#pragma once

#include "core/seam.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class BlockedCloseWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches the window of `window` for as long as the watch lives:
    // `kept` is called for each close request of the window system that a
    // modal window keeps from it. Made before `window` shows, so that it
    // sees every modal window that blocks it.
    BlockedCloseWatch(QWidget *window, std::function<void()> kept);
    ~BlockedCloseWatch() override;
    BlockedCloseWatch(const BlockedCloseWatch &) = delete;
    BlockedCloseWatch &operator=(const BlockedCloseWatch &) = delete;

    // Takes the request when it is the watched window's close request and
    // a modal window blocks the window; true when it was taken.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> kept_;
    bool blocked_ = false;
};

// The two atoms of the X display that name the window manager's close
// request: the message type WM_PROTOCOLS, and WM_DELETE_WINDOW, the
// protocol it asks for. 0 for both when the program runs on no X display.
struct X11CloseAtoms {
    std::uint32_t protocols = 0;
    std::uint32_t deleteWindow = 0;
};

// The atoms of the display the program runs on, asked of the X server once.
X11CloseAtoms DisplayCloseAtoms();

// Where the watch takes the atoms from: the display's (tests send the
// window manager's message with atoms of their own where there is no X
// display).
inline Seam<std::function<X11CloseAtoms()>> x11CloseAtoms{DisplayCloseAtoms};
