// The one way in for a command the user starts.
//
// Whatever the user starts (a menu item of the main window, its shortcut, a
// toolbar button, an item or button of a modeless editor or of the project
// window, a tool's click into a display window, a cell, check box or list
// that acts) runs through StartUserCommand with the record of its command.
// While no command runs it runs, held as that command (commands/
// running_call.h) for as long as it runs; while one runs it is refused and
// the status line says what runs, unless the running command lets it
// through (LetThroughList) or it is started in a modal window, which only
// the running command shows. Every click, key and choice into any window of
// the program passes the same gate before any widget sees it
// (commands/input_gate.h), so that a refused one changes nothing, not even
// a check box's mark.
//
// What the program runs by itself (a step of a running command, a played
// line, a menu's enabling as it opens) does not come here.
//
// Usage:
//     connect(action, &QAction::triggered, [record] {
//         StartUserCommand(CommandCall{.record = record}, [&] { work(); });
//     });
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"

#include <QString>

#include <functional>
#include <span>

// What the user may start while another command runs.
struct LetThroughDef {
    CommandId command;
};

// The one written list of what a running command lets through: Stop (the
// Batch menu's item, its toolbar button, a click on the status line), which
// stops the running
// command whatever it is (a play ends with it); a pick from the Window
// menu's list of windows, which brings a window forward at once and makes
// it the active one once the running command has ended; and the Window
// menu's Cascade and Tile, which only move and size the windows.
// Everything else the user starts (an item, a button, a click, a key or a
// choice in any window of the program) is refused while a command runs.
// The gate's one source of exceptions: every way in (StartUserCommand, the
// input of the windows, commands/input_gate.h) asks LetThrough, which reads
// this list.
std::span<const LetThroughDef> LetThroughList();

// Whether `record` is let through while a command runs.
bool LetThrough(const CommandRecord *record);

// The record of a pick from the Window menu's list of open windows.
const CommandRecord *WindowListPick();

// The caption a record without a name of its own goes by (its menu item's
// or toolbar button's, in the user's language), bound by the program's
// links; while it is empty such a record goes by no name.
inline Seam<std::function<QString(const CommandRecord &)>> recordCaption;

// The name a running command of `record` goes by: its English name, or its
// caption (recordCaption); "" without a record.
QString CommandName(const CommandRecord *record);

// Whether the user may start the command of `record` now: when no command
// runs, when the running one lets it through (LetThrough), or when a modal
// window shows (what the user starts then is started in it, and is the
// running command's own). Otherwise the answer is false and the status line
// says what runs.
bool UserMayStart(const CommandRecord *record);

// Runs `run` as the command of `call` when the user may start it now
// (UserMayStart), held as that command for as long as it runs. Otherwise it
// is refused: `run` does not run, the status line says what runs, and the
// answer is false.
bool StartUserCommand(const CommandCall &call, const std::function<void()> &run);
