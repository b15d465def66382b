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
// project window's buttons) goes through the one gate of the command layer:
// StartUserCommand (commands/user_command.h), which holds the command while
// it runs and refuses it while another runs unless the running command lets
// it through; every input into a window of the program passes the same
// rule first (commands/input_gate.h). Both ask UserMayStart there, which
// asks MayStartCommand() here; the running command's own nested calls do
// not.
//
// Usage, where the program runs a command of its own (a play, a replay):
//     const RunningCommand running(name);
//     run();
// and where the user starts one (commands/user_command.h):
//     StartUserCommand(CommandCall{.record = record}, [&] { run(); });
#pragma once

#include "core/seam.h"

#include <QString>

#include <functional>
#include <vector>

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

// Says on the status line that what was asked waits for the running
// command: its message shows BusyText of the outermost running command
// until that command ends. Nothing while no command runs.
void ShowBusyText();

// Asked before a command the user starts: true when none runs. Otherwise
// the command is refused: the status line says so (ShowBusyText), and the
// answer is false.
bool MayStartCommand();

// The user's stop of what runs (a click on the status line, the Batch
// menu's or the toolbar's Stop) is meant for the command that runs then,
// and lasts exactly as long as it: one rule for whatever it stops.
// StopRunningCommand marks the running command as stopped (StopAsked) and
// asks every target of stopTargets; once the outermost command has ended,
// the mark goes and every target's `withdraw` runs, before the actions of
// AfterCommands, so that the next command, play or request starts without
// it. Nothing withdraws a stop sooner or keeps one longer: what reads the
// mark (a play, which halts after its line; a wait for a held file, which
// ends; a TORVA step, stopped also when it begins after the stop) reads it
// for as long as the stopped command runs.
struct StopTarget {
    // Stops the target at once, or at its next look (a library's request).
    std::function<void()> ask;
    // Takes back what is left of the stop (a library keeps its request
    // until it next runs or is asked about it). Must not throw.
    std::function<void()> withdraw;
};

// What keeps a stop of its own besides the mark (the display engine's
// drawing, the processing library's run, a TORVA step), bound by the
// program.
inline Seam<std::vector<StopTarget>> stopTargets;

// The user's stop: while a command runs, marks it as stopped, asks every
// target and lets events through (a running engine operation notices the
// request as it looks at them); answers true. While no command runs it asks
// nothing and answers false.
bool StopRunningCommand();

// True from StopRunningCommand until the outermost command has ended.
bool StopAsked();

// Runs `action` once no command runs: at once when none runs, else when the
// outermost running command ends (actions in the order given). For what
// must not happen under a running command, such as the main window's
// shutdown, which releases the libraries that command may be inside of. An
// action must not throw.
void AfterCommands(std::function<void()> action);
