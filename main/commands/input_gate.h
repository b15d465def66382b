// The gate at the door of every window of the program.
//
// Every click, double click, key and choice that the window system hands to
// a window of the program (the main window with its display windows and
// the project window, an editor, any window the program shows) passes the
// gate of what the user starts (commands/user_command.h) before any widget
// sees it: while a command runs it is refused, the status line says what
// runs, and nothing changes: not a check box's mark, a list's choice, a
// cell's text, nor which window is the active one. No window asks for it:
// the gate decides by the window the event is for, found when it comes. It
// stands where the window system hands the event to the program's window,
// before the toolkit gives the focus or picks the widget, so that a refused
// click into another window does not even make it the active one (which
// would change the window that a played batch's next line acts on). Where
// the input lands is found as the toolkit will find it (an open popup,
// such as a list's drop-down, takes every press; a widget that grabs the
// mouse takes it) and always through the screen's coordinates, so that a
// popup, a grabber or a window of the toolkit's own dialogs need not lie
// inside the window the event came to. An input that lands where the gate
// can name no widget of the program (a window that is no widget's, or one
// being destroyed) goes on as it would without the gate while nothing
// runs, and is refused while a command runs.
//
// What the running command lets through (LetThroughList: Stop, a pick from
// the Window menu's list, Cascade and Tile) gets through as the menu item,
// the toolbar button or the status line that stands for it (GateAsCommand).
// What a window shows for the running command gets through too: a modal
// window (a parameter dialog, a message box the command waits for), and a
// window that holds the window it belongs to by disabling it (the
// processing window, whose Cancel stops the run).
//
// Not commands, and let through: moving the pointer (the status line's
// readouts follow it), scrolling a view by its own scroll bars or the wheel,
// the bare modifier keys, opening a menu and moving between its items, and
// the frame of the active display window (its title bar moves, maximises or
// minimises it, as Cascade and Tile arrange the windows). Any other press on
// another display window's frame would make it the active one: that is
// Window Select, a command like any other. A display window's close button
// closes it as its own close decides (the project window's refuses while a
// command runs, as File Close would be refused; a display window goes once
// the command that draws into it is done), without making it the active one
// first. The window system's close of a window (its title bar's close
// button) is refused while a command runs, except the main window's, which
// keeps it until the command has ended; the program's own close of a window
// (an editor's Exit, the shutdown's closing of the editors) is no input.
//
// Usage, where a control that stands for a command is made:
//     GateAsCommand(*stopAction, CommandId::BatchStop);
#pragma once

#include "commands/command_record.h"

#include <QStyleOptionTitleBar>

class QMdiSubWindow;
class QObject;

// Says that `control` (an action, or a widget with all that lies inside it)
// stands for the command `command`: input onto it passes the gate as that
// command, and so gets through while another runs when the running command
// lets it through (LetThrough). Input onto what stands for no command is
// refused while any command runs.
void GateAsCommand(QObject &control, CommandId command);

// The command that input onto `control` (an action, or a widget) passes the
// gate as: its own (GateAsCommand), or that of the nearest widget holding
// it within its window; None when nothing stands for one.
CommandId GateCommandOf(const QObject &control);

// The title bar of `window` as its style lays it out, in the window's own
// coordinates: where its buttons are, for a hit test or a click.
QStyleOptionTitleBar TitleBarOption(const QMdiSubWindow &window);
