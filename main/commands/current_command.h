// The current command: the command whose values are being gathered, as two
// shared strings, the flags around them, and the parameter text format
// (values joined by "," in row order). A command travels as its call
// (commands/command_call.h); these strings are the gathering's own state:
// SelectOptions sets the name from the call's record, GetOptions gathers
// the values into the parameter text, and the gathered call hands it on.
#pragma once

#include "param_ref.h"

#include <QString>

// English name of the current command (its record's name): the dialog's
// caption and the name a recording writes.
extern QString CurrentFunction;
// Parameter text of the current command: the values gathered so far.
extern QString CurrentParameters;
// Outcome of the current selection: true run the command, false do not.
extern bool SelectResult;
// The parameter dialog was closed with OK.
extern bool OptionsOK;
// The user pressed "Save parameters" during this command.
extern bool SaveParametersPressed;
// CurrentParameters already holds the values of the next command (the
// program's command line at start-up); consumed by GetOptions.
extern bool ParamsPreloaded;
// Spare variable passed in every value slot that an option set does not use.
extern QString DummyOption;

// The current command is over: its name and parameter text are cleared.
void EndCurrentCommand();

// The k-th value of CurrentParameters (1-based, untrimmed): the text between
// the (k-1)-th and the k-th comma, or up to the end; "" when the text has
// fewer values. k of 1 or less gives the first value.
QString GetOptionValue(int k);

namespace veldra::commands {

// GetOptionValue on any parameter text.
QString optionValueOf(const QString &parameters, int k);

// Every slot bound to DummyOption.
ParamSlots dummySlots();

}  // namespace veldra::commands
