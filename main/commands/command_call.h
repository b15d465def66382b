// A command handed on as a value: its record and its parameter text. The
// parameter text is the one outside form of a command's values (batch lines,
// projects, requests and a window's command list speak it); the call carries
// it from where it was read to where it runs, so that no one reads it back
// from a global.
#pragma once

#include "commands/command_record.h"

#include <QString>

struct CommandCall {
    // Null for a name that no record has: a window reports it unknown.
    const CommandRecord *record = nullptr;
    QString parameters;

    // The English name of the record; "" without one.
    QString name() const { return record != nullptr && record->name ? QString::fromLatin1(record->name) : QString(); }
};

// The call of an English name (compared exactly) with its parameter text,
// where a stored text names the command: a window's command list, a project
// item, the current command of the dialog.
CommandCall CommandCallOf(const QString &name, const QString &parameters);
