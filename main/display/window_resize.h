// The resize of a child window: its picture, text and table take the new
// client size with the legend column, and a window whose picture changed
// size replays its command list once the resize is over, from the event
// loop. An arrangement resizes one window after the other, and a replay
// (which lets pending events run) in the middle of it would draw while the
// other windows are still moving: the windows due a replay wait in one
// queue, in the order of their resizes, each listed once, and several
// resizes before the replay give one replay at the last size.
//
// A window holds one of these over its controls and its executor
// (FormSub::resizing()); its part in a window's closing: display/form_sub.h.
#pragma once

#include "display/form_sub_state.h"

class PictureBox;
class QPlainTextEdit;
class QTableWidget;
class QWidget;
class WindowExecutor;
class WindowLegend;

class WindowResize {
public:
    // `window` is the child window itself: whether it is minimized or
    // shown, and whether it still exists when its turn comes.
    WindowResize(QWidget &window, PictureBox &picture, QPlainTextEdit &text, QTableWidget &grid,
                 const WindowIdentity &identity, WindowLegend &legend, WindowExecutor &executor)
        : window_(window),
          picture_(picture),
          text_(text),
          grid_(grid),
          identity_(identity),
          legend_(legend),
          executor_(executor) {}
    // A window that goes leaves the queue.
    ~WindowResize();
    WindowResize(const WindowResize &) = delete;
    WindowResize &operator=(const WindowResize &) = delete;

    // The client area `client` was resized.
    void Resized(QWidget &client);
    // The client area shows again: a replay left due while it was hidden
    // follows now.
    void Shown();
    // The executor finished the outermost command of the window: a replay
    // that a resize left due meanwhile follows now.
    void CommandsDone();
    // The window is closing: a replay due is dropped, and no later resize
    // leaves one due. A replay then would give the closing window a new
    // engine window on a picture that is about to go.
    void Stop();

private:
    void queueRedraw();
    void redraw();
    static void drawDueWindows();

    QWidget &window_;
    PictureBox &picture_;
    QPlainTextEdit &text_;
    QTableWidget &grid_;
    const WindowIdentity &identity_;
    WindowLegend &legend_;
    WindowExecutor &executor_;
    // Resized since the picture was last drawn.
    bool redrawDue_ = false;
    // The window is closing (Stop): no resize leaves a replay due any more.
    bool stopped_ = false;
};
