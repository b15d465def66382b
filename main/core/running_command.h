// One command at a time.
//
// A command (a menu handler, a played line, a batch play, a window's command
// or replay, the project window's replay) lets events through while it
// runs: to repaint, to take Stop, to show its progress. A command that the
// user starts meanwhile must not run inside it, where it would close or
// change the windows and the shared state that the running command goes on
// using; it is refused, and the status line says why.
//
// Whatever runs a command holds a RunningCommand for as long as it runs;
// commands run by a running one (the lines of a play, the items of a replay)
// hold theirs inside it. Whatever the user starts (a menu item, a shortcut,
// a toolbar button, an editor's item, a click into a window's picture, the
// project window's buttons) goes through the one gate of the command layer
// (commands/user_command.h), which asks MayStartCommand(); the running
// command's own nested calls do not.
//
// Usage (the gate):
//     if (!MayStartCommand()) return false;  // refused, the status line says so
//     const RunningCommand running(name);
//     run();
#pragma once

#include "core/seam.h"

#include <QString>

#include <functional>

class RunningCommand {
public:
    // `name`: the command's English name, which the status line shows in
    // the user's language; a text that is no command name (a menu item's
    // caption) is shown as it stands.
    explicit RunningCommand(const QString &name);
    ~RunningCommand();
    RunningCommand(const RunningCommand &) = delete;
    RunningCommand &operator=(const RunningCommand &) = delete;
};

// True while a command runs: while any RunningCommand lives (a handler of
// the main window, a batch play, a window's command, replay or tool action,
// the project window's replay).
bool CommandRunning();

// The name of the outermost command running ("" when none runs).
QString RunningCommandName();

// The status line's text while `name` runs: "Busy: wait for <name> to
// finish, or press Stop" in the user's language, the name translated and
// Stop named as the Batch menu names it.
QString BusyText(const QString &name);

// Asked before a command the user starts: true when none runs. Otherwise
// the command is refused: the status line's message shows BusyText of the
// outermost running command until that command ends, and the answer is
// false.
bool MayStartCommand();

// A stop that the user asks of what runs (a click on the status line, the
// Batch menu's or the toolbar's Stop, the processing window's Cancel) is
// meant for the command that runs then and lives as long as it: once the
// outermost command has ended, this withdraws whatever is left of a stop
// (the display engine keeps its request until its next drawing, the
// processing library until it is asked about it), before the actions of
// AfterCommands run, so that the next command, play or request starts
// without it. Bound by the program; it must not throw.
inline Seam<std::function<void()>> withdrawStops;

// Runs `action` once no command runs: at once when none runs, else when the
// outermost running command ends (actions in the order given). For what
// must not happen under a running command, such as the main window's
// shutdown, which releases the libraries that command may be inside of. An
// action must not throw.
void AfterCommands(std::function<void()> action);
