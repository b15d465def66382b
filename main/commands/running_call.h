// The call that runs: a command run from its call (the handler that the
// main window runs for a menu item, a toolbar button or a played line, and
// a command that a display window runs) keeps its call's record here for as
// long as it runs, for what must know which command it runs inside: a
// display window that closes inside File Close records no "File Close" line
// of its own, since that command recorded itself.
//
// A RunningCall is a RunningCommand (core/running_command.h) that also
// names its record; calls run inside a running one (the lines of a play, a
// window's commands) hold theirs inside it, and RunningRecord() answers the
// innermost.
//
// Usage:
//     void runHandler(const CommandCall &call) {
//         const RunningCall running(call, call.name());
//         call.record->run(call);
//     }
#pragma once

#include "commands/command_call.h"
#include "core/running_command.h"

#include <QString>

class RunningCall {
public:
    // `name`: the name RunningCommand shows while the call runs.
    RunningCall(const CommandCall &call, const QString &name);
    ~RunningCall();
    RunningCall(const RunningCall &) = delete;
    RunningCall &operator=(const RunningCall &) = delete;

private:
    RunningCommand command_;
    const CommandRecord *outer_;
};

// The record of the innermost call running; null when none runs (also while
// only a command without a record runs: a window's replay, a play's loop).
const CommandRecord *RunningRecord();
