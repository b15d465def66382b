#include "shell/blocked_close_watch.h"

#include <QList>
#include <QWindow>

#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

QList<BlockedCloseWatch *> watches;

// One filter of the window system's events for the process, in place while
// any watch lives: the toolkit takes one at a time.
class CloseFilter : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            const auto *close = static_cast<QWindowSystemInterfacePrivate::CloseEvent *>(event);
            for (BlockedCloseWatch *watch : QList(watches))
                if (watch->take(close->window.data())) {
                    event->eventAccepted = false;
                    return true;
                }
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }
};

CloseFilter &filter() {
    static CloseFilter one;
    return one;
}

}  // namespace

BlockedCloseWatch::BlockedCloseWatch(QWidget *window, std::function<void()> kept)
    : window_(window), kept_(std::move(kept)) {
    if (watches.isEmpty()) QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&filter());
    watches.append(this);
}

BlockedCloseWatch::~BlockedCloseWatch() {
    watches.removeOne(this);
    if (watches.isEmpty()) QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(&filter());
}

bool BlockedCloseWatch::take(QWindow *closed) {
    if (closed == nullptr || !window_ || window_->windowHandle() != closed) return false;
    // The toolkit delivers the request when nothing blocks the window.
    if (!QWindowPrivate::get(closed)->blockedByModalWindow) return false;
    if (kept_) kept_();
    return true;
}
