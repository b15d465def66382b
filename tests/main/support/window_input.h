// The user's input, delivered as the window system delivers it: to the
// top-level window, which hands it to the widget under the pointer or with
// the keyboard (and gives the focus on a press), at once. Needs
// Qt6::GuiPrivate.
#pragma once

#include "commands/input_gate.h"
#include "shell/blocked_close_watch.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPoint>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace window_input {

using Delivery = QWindowSystemInterface::SynchronousDelivery;

// The top-level window of `widget` and where `at` (in the widget's own
// coordinates) lies in it.
inline QWindow *windowOf(const QWidget &widget) { return widget.window()->windowHandle(); }
inline QPointF inWindow(const QWidget &widget, QPoint at) { return QPointF(widget.mapTo(widget.window(), at)); }

// Where the close button of `window`'s title bar is, in its own
// coordinates, as its style lays the title bar out.
inline QPoint closeButtonOf(const QMdiSubWindow &window) {
    const QStyleOptionTitleBar option = TitleBarOption(window);
    return window.style()
        ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &window)
        .center();
}

inline void press(const QWidget &widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWindowSystemInterface::handleMouseEvent<Delivery>(windowOf(widget),
                                                       inWindow(widget, at),
                                                       QPointF(widget.mapToGlobal(at)),
                                                       button,
                                                       button,
                                                       QEvent::MouseButtonPress);
}

inline void release(const QWidget &widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWindowSystemInterface::handleMouseEvent<Delivery>(windowOf(widget),
                                                       inWindow(widget, at),
                                                       QPointF(widget.mapToGlobal(at)),
                                                       Qt::NoButton,
                                                       button,
                                                       QEvent::MouseButtonRelease);
}

// A click at `at` in `widget` (its middle without one).
inline void click(const QWidget &widget, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = widget.rect().center();
    press(widget, at);
    release(widget, at);
}

// Two clicks in quick succession at one place: the window system makes the
// second a double click.
inline void doubleClick(const QWidget &widget, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = widget.rect().center();
    click(widget, at);
    click(widget, at);
}

// Where a person clicks a check box: on its mark (the box takes no click
// beyond its mark and its text).
inline QPoint checkMark(const QCheckBox &box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).center();
}

// Where a person clicks to open a list: the arrow of its box.
inline QPoint comboArrow(const QComboBox &combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.subControls = QStyle::SC_All;
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo).center();
}

// Where item `row` of a list's open popup shows, in the popup's viewport
// (combo.view()->viewport(), a widget of the popup's own window).
inline QPoint comboItem(const QComboBox &combo, int row) {
    const QModelIndex index = combo.model()->index(row, combo.modelColumn(), combo.rootModelIndex());
    return combo.view()->visualRect(index).center();
}

// A key pressed and released in the top-level window of `widget`, which
// hands it to the widget that has its keyboard.
inline void key(const QWidget &widget, int code, const QString &text = QString(),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<Delivery>(windowOf(widget), type, code, modifiers, text);
}

// One notch of the wheel over the middle of `widget`.
inline void wheel(const QWidget &widget) {
    const QPoint at = widget.rect().center();
    QWindowSystemInterface::handleWheelEvent(
        windowOf(widget), inWindow(widget, at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, -120));
    QWindowSystemInterface::flushWindowSystemEvents();
}

// The window system's close of the top-level window of `widget` (its
// title bar's close button, drawn by the window manager), as the X window
// system delivers it: the window manager's message WM_DELETE_WINDOW goes
// through the program's filters of native events, and when none takes it
// the toolkit hands it to the window as its close request: at once, or
// (AsynchronousDelivery) queued to a later pass of the event loop. Where
// there is no X display the message names atoms of its own; where Qt is
// built without the X window system the request goes to the toolkit alone.
template <class Delivering = Delivery>
void close(const QWidget &widget) {
#if QT_CONFIG(xcb)
    const X11CloseAtoms atoms{.protocols = 0x7001, .deleteWindow = 0x7002};
    const SeamGuard ours = x11CloseAtoms.replace([atoms] { return atoms; });
    xcb_client_message_event_t message{};
    // The high bit: sent by another client, the window manager.
    message.response_type = XCB_CLIENT_MESSAGE | 0x80;
    message.format = 32;
    message.window = xcb_window_t(windowOf(widget)->winId());
    message.type = atoms.protocols;
    message.data.data32[0] = atoms.deleteWindow;
    qintptr result = 0;
    if (QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &message, &result)) return;
#endif
    QWindowSystemInterface::handleCloseEvent<Delivering>(windowOf(widget));
}

}  // namespace window_input
