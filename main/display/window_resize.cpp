#include "display/window_resize.h"

#include "display/form_sub.h"
#include "display/mvd5_calls.h"

#include "core/error_reporter.h"

#include <QApplication>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>

#include <exception>

namespace {

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The windows whose size changed and whose list is still to be replayed, in
// the order of their resizes; each one is listed once.
QList<QPointer<FormSub>> &dueWindows() {
    static QList<QPointer<FormSub>> windows;
    return windows;
}

bool drawingDueWindows = false;

// Selects an engine window when the engine is there; nothing without it.
void selectEngineWindow(qint16 id) {
    if (id > 0) MVD5(DisplayWindowSelect)(id);
}

}  // namespace

void WindowResize::Resized(QWidget &client) {
    if (f_.isMinimized()) return;
    PictureBox &picture = *f_.MapBox();
    try {
        const QSize before = picture.size();
        const QRect area(QPoint(0, 0), client.size());
        picture.setGeometry(area);
        f_.TextBox()->setGeometry(area);
        f_.GridBox()->setGeometry(area);
        f_.LegendAreaInit();
        if (picture.size() != before) redrawDue_ = true;
        if (redrawDue_) {
            // The list is replayed once the resize is over, from the event
            // loop: an arrangement resizes one window after the other, and a
            // replay (which lets pending events run) in the middle of it
            // would draw while the other windows are still moving. Several
            // resizes before the replay give one replay at the last size.
            queueRedraw();
        } else if (f_.commandList().ListFunctions.isEmpty() && !f_.commandList().Replaying) {
            // Nothing drawn yet: the white picture is the empty list's.
            picture.Cls();
            f_.executor().TakeSnapshot();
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
    QList<QPointer<FormSub>> &due = dueWindows();
    if (!due.contains(&f_)) due.append(QPointer<FormSub>(&f_));
    QMetaObject::invokeMethod(qApp, &WindowResize::drawDueWindows, Qt::QueuedConnection);
}

void WindowResize::drawDueWindows() {
    // One window at a time: a replay lets events run, and a window resized
    // meanwhile joins the end of the list instead of replaying inside it.
    if (drawingDueWindows) return;
    drawingDueWindows = true;
    QList<QPointer<FormSub>> &due = dueWindows();
    while (!due.isEmpty()) {
        const QPointer<FormSub> form = due.takeFirst();
        if (form) form->resizing().redraw();
    }
    drawingDueWindows = false;
}

void WindowResize::redraw() {
    PictureBox &picture = *f_.MapBox();
    // A window hidden or minimized by now keeps the replay due for when it
    // shows again at a size.
    if (!redrawDue_ || f_.isMinimized() || !f_.isVisible() || !picture.isVisibleTo(picture.parentWidget())) return;
    // A command of this window still running (it lets events run) is not
    // interrupted: the replay follows when it is done.
    if (f_.executor().Running()) return;
    redrawDue_ = false;
    try {
        const qint16 selected = WindowCurrent;
        const qint16 id = f_.DisplayId();
        const bool reselect = id > 0 && WindowCurrent != id;
        if (reselect) selectEngineWindow(id);
        f_.RedrawWindow();
        if (reselect) selectEngineWindow(selected);
        // The replay made this window's engine window the current one; the
        // current window is the active one's, as before the resize.
        WindowCurrent = selected;
        picture.update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}
