#include "shell/blocked_close_watch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

#if QT_CONFIG(xcb)
// The atom of `name` on `connection`; 0 when the server gives none.
std::uint32_t internedAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : 0;
}
#endif

// The X window that the native event `message` of type `eventType` asks to
// close: a client message of type WM_PROTOCOLS that asks for
// WM_DELETE_WINDOW, as the window manager sends it for the window's close
// button; 0 when it is no such request.
std::uint32_t closeRequestWindow(const QByteArray &eventType, const void *message) {
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t") return 0;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event that another client sent, as the window
    // manager sends this one.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return 0;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->format != 32) return 0;
    const X11CloseAtoms atoms = x11CloseAtoms();
    if (atoms.protocols == 0 || client->type != atoms.protocols || client->data.data32[0] != atoms.deleteWindow)
        return 0;
    return client->window;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return 0;
#endif
}

}  // namespace

X11CloseAtoms DisplayCloseAtoms() {
#if QT_CONFIG(xcb)
    static const X11CloseAtoms atoms = [] {
        const auto *x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) return X11CloseAtoms{};
        return X11CloseAtoms{.protocols = internedAtom(connection, "WM_PROTOCOLS"),
                             .deleteWindow = internedAtom(connection, "WM_DELETE_WINDOW")};
    }();
    return atoms;
#else
    return X11CloseAtoms{};
#endif
}

BlockedCloseWatch::BlockedCloseWatch(QWidget *window, std::function<void()> kept)
    : window_(window), kept_(std::move(kept)) {
    if (window != nullptr) window->installEventFilter(this);
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseWatch::~BlockedCloseWatch() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedCloseWatch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::WindowBlocked) blocked_ = true;
    if (watched == window_ && event->type() == QEvent::WindowUnblocked) blocked_ = false;
    return QObject::eventFilter(watched, event);
}

bool BlockedCloseWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    // The toolkit delivers the request when nothing blocks the window.
    if (!blocked_ || !window_) return false;
    const QWindow *handle = window_->windowHandle();
    // A window that the window system does not show has no close button.
    if (handle == nullptr || handle->handle() == nullptr) return false;
    const std::uint32_t closed = closeRequestWindow(eventType, message);
    if (closed == 0 || closed != handle->winId()) return false;
    if (kept_) kept_();
    return true;
}
