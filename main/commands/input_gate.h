// The gate at the door of the windows that take the user's input.
//
// A window that takes input (a display window, the project window, an
// editor) hands its root widget to GateInput once. From then on every
// click, double click, key and choice aimed at a widget inside it passes the
// gate of what the user starts (commands/user_command.h) before any widget
// sees it: while another command runs it is refused, the status line says
// what runs, and nothing changes: not a check box's mark, a list's choice, a
// cell's text, nor which window is the active one. The gate stands where
// the window system hands the event to the program's top-level window,
// before the toolkit gives the focus or picks the widget, so that a refused
// click into another window does not even make it the active one (which
// would change the window that a played batch's next line acts on).
//
// Not commands, and let through: moving the pointer (the status line's
// readouts follow it), scrolling a view by its own scroll bars or the wheel,
// the bare modifier keys, and the frame of the active window (its title bar
// moves, maximises or minimises it, as Cascade and Tile arrange the
// windows). Any other press on another window's frame would make it the
// active one: that is Window Select, a command like any other. Closing a
// window (its title bar's close button, the window system's close of a
// window of its own) goes through the gate as the command it stands for,
// when it stands for one; a window whose closing is no command (a display
// window, which goes once the command that draws into it is done) closes,
// and another window's close button closes it without making it the active
// one first.
//
// Usage, in the window's constructor:
//     GateInput(*this, CommandId::OptionsEditColorTable, CommandId::OptionsEditColorTable);
#pragma once

#include "commands/command_record.h"

#include <QStyleOptionTitleBar>

class QMdiSubWindow;
class QWidget;

// Puts every input aimed at `root` or a widget inside it through the gate
// as the command `command` (None: input that is no command of its own, such
// as a display window's; the gate lets none of it through while a command
// runs), and its closing as the command `closing` (None: closing it is no
// command). For as long as `root` lives.
void GateInput(QWidget &root, CommandId command = CommandId::None, CommandId closing = CommandId::None);

// The title bar of `window` as its style lays it out, in the window's own
// coordinates: where its buttons are, for a hit test or a click.
QStyleOptionTitleBar TitleBarOption(const QMdiSubWindow &window);
