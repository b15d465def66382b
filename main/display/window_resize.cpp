#include "display/window_resize.h"

#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/window_executor.h"
#include "display/window_legend.h"

#include "core/error_reporter.h"

#include <QApplication>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <exception>

namespace {

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// A window whose size changed and whose list is still to be replayed: the
// window guards its resize part, which it holds.
struct DueWindow {
    QPointer<QWidget> window;
    WindowResize *resize = nullptr;
};

// The windows due a replay, in the order of their resizes; each one is
// listed once.
QList<DueWindow> &dueWindows() {
    static QList<DueWindow> windows;
    return windows;
}

bool drawingDueWindows = false;

// Selects an engine window when the engine is there; nothing without it.
void selectEngineWindow(qint16 id) {
    if (id > 0) MVD5(DisplayWindowSelect)(id);
}

// Takes the window of `resize` out of the queue.
void unlist(const WindowResize *resize) {
    dueWindows().removeIf([resize](const DueWindow &w) { return w.resize == resize; });
}

}  // namespace

WindowResize::~WindowResize() { unlist(this); }

void WindowResize::Stop() {
    stopped_ = true;
    redrawDue_ = false;
    unlist(this);
}

void WindowResize::Resized(QWidget &client) {
    if (window_.isMinimized()) return;
    PictureBox &picture = picture_;
    try {
        const QSize before = picture.size();
        const QRect area(QPoint(0, 0), client.size());
        picture.setGeometry(area);
        text_.setGeometry(area);
        grid_.setGeometry(area);
        legend_.LegendAreaInit();
        if (picture.size() != before) redrawDue_ = true;
        if (redrawDue_) {
            // The list is replayed once the resize is over, from the event
            // loop: an arrangement resizes one window after the other, and a
            // replay (which lets pending events run) in the middle of it
            // would draw while the other windows are still moving. Several
            // resizes before the replay give one replay at the last size.
            queueRedraw();
        } else if (executor_.list().ListFunctions.isEmpty() && !executor_.list().Replaying) {
            // Nothing drawn yet: the white picture is the empty list's.
            picture.Cls();
            executor_.TakeSnapshot();
        }
        picture.update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}

void WindowResize::Shown() {
    if (redrawDue_) queueRedraw();
}

void WindowResize::CommandsDone() {
    if (redrawDue_) queueRedraw();
}

void WindowResize::queueRedraw() {
    if (stopped_) return;
    QList<DueWindow> &due = dueWindows();
    const bool listed =
        std::any_of(due.cbegin(), due.cend(), [this](const DueWindow &w) { return w.window == &window_; });
    if (!listed) due.append({QPointer<QWidget>(&window_), this});
    QMetaObject::invokeMethod(qApp, &WindowResize::drawDueWindows, Qt::QueuedConnection);
}

void WindowResize::drawDueWindows() {
    // One window at a time: a replay lets events run, and a window resized
    // meanwhile joins the end of the list instead of replaying inside it.
    if (drawingDueWindows) return;
    drawingDueWindows = true;
    QList<DueWindow> &due = dueWindows();
    while (!due.isEmpty()) {
        const DueWindow next = due.takeFirst();
        if (next.window) next.resize->redraw();
    }
    drawingDueWindows = false;
}

void WindowResize::redraw() {
    PictureBox &picture = picture_;
    // A window hidden or minimized by now keeps the replay due for when it
    // shows again at a size.
    if (!redrawDue_ || window_.isMinimized() || !window_.isVisible() || !picture.isVisibleTo(picture.parentWidget()))
        return;
    // A command of this window still running (it lets events run) is not
    // interrupted: the replay follows when it is done.
    if (executor_.Running()) return;
    redrawDue_ = false;
    try {
        const qint16 selected = WindowCurrent;
        const qint16 id = identity_.DisplayId;
        const bool reselect = id > 0 && WindowCurrent != id;
        if (reselect) selectEngineWindow(id);
        executor_.RedrawWindow();
        if (reselect) selectEngineWindow(selected);
        // The replay made this window's engine window the current one; the
        // current window is the active one's, as before the resize.
        WindowCurrent = selected;
        picture.update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}
