// A command handed on as a value: its record and its parameter text. The
// parameter text is the one outside form of a command's values (batch lines,
// projects, requests and a window's command list speak it); the call carries
// it from where it was read to where it runs, so that no one reads it back
// from a global.
//
// Every handler is handed its call and is reached from the call's record: a
// menu item hands its record with an empty parameter text; a played line (of
// a batch file or a request) hands the record that its name found where the
// line was read, with the line's text, already substituted, and the command
// line its own likewise; no one looks the record up again on the way.
// SelectOptions hands the call on to GetOptions, which reads a played
// command's values from its text, and hands back the call with the values
// gathered, which the handler passes on; a line that plays another file
// hands on the calls of that file's lines, each to its own handler.
#pragma once

#include "commands/command_record.h"

#include <QString>

struct CommandCall {
    // Null for a name that no record has: a window reports it unknown.
    const CommandRecord *record = nullptr;
    QString parameters = QString();
    // Why a played line's parameter text could not be read ("" when it
    // could, and for a call that no line gave): GetOptions reports it where
    // it would have read the values.
    QString failure = QString();
    // The name that a stored text gave where no record has it ("" for a
    // call with a record): SelectOptions reports it as not found.
    QString unknownName = QString();

    // The English name of the record; "" without one.
    QString name() const { return record != nullptr && record->name ? QString::fromLatin1(record->name) : QString(); }
};

// The call of an English name (compared exactly) with its parameter text,
// where a stored text names the command: a window's command list, a project
// item, the current command of the dialog.
CommandCall CommandCallOf(const QString &name, const QString &parameters);

// The call of the command that a batch line, the command line or a request
// names (DispatchCommand: its name or second name in any letter case), with
// its parameter text and why that text could not be read; for a name that
// no record a line may name has, a call without a record that carries the
// name as its unknown name.
CommandCall DispatchedCall(const QString &name, const QString &parameters = QString(),
                           const QString &failure = QString());
