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

// The command that SelectOptions has just gathered, as a value: the record
// of CurrentFunction and CurrentParameters.
CommandCall SelectedCall();

// The call that a played batch line (of a batch file or a request) hands to
// the command it runs, for as long as the dispatcher runs its handler:
// GetOptions reads the command's values from the call's parameter text.
// `failure` says why the line's parameter text could not be read ("" when
// it could); GetOptions reports it where it would have read the values.
// Calls in hand nest: a line that plays another file hands on the calls of
// that file's lines, each for as long as its own handler runs.
class CallInHand {
public:
    explicit CallInHand(CommandCall call, QString failure = QString());
    ~CallInHand();
    CallInHand(const CallInHand &) = delete;
    CallInHand &operator=(const CallInHand &) = delete;

    // The innermost call in hand; null while none is.
    static const CallInHand *Current();

    const CommandCall &call() const { return call_; }
    const QString &failure() const { return failure_; }

private:
    CommandCall call_;
    QString failure_;
    const CallInHand *outer_;
};
