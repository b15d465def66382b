// The way back from a parameter text to the parameter variables: the rows
// of the command's option set (commands/option_sets.h) say which field goes
// to which variable, read how; CollectCoordPairs rebuilds the coordinate
// list of the drawing commands.
#pragma once

#include "commands/command_call.h"

#include <QString>
#include <optional>

// Sets the parameter variables of the named command from CurrentParameters.
// A name whose record has no option set is reported with text 8680 and the
// name; a failing field
// (overflow, a "Window Select" field that is not a number) is reported with
// the routine "Params.GetOptionsParameters" and ends the split: the variables
// set before it keep their new values.
void GetOptionsParameters(const QString &name);

// The same for a command handed on as a value: its record names the
// command, its parameter text gives the fields (CurrentParameters is not
// read).
void GetOptionsParameters(const CommandCall &call);

// The same for a stored command, by its name and parameter text (a project
// item): a name without a record is reported with the name.
void GetOptionsParameters(const QString &name, const QString &parameters);

// DrawCoords := the pairs of fields k, k+1, k+2, ... joined by commas, up to
// the first pair with an empty x or y (which is not added). Returns false on
// a field number that leaves the 16-bit range.
bool CollectCoordPairs(int k);

namespace veldra::commands {

// CollectCoordPairs on any parameter text; nothing on a field-number overflow.
std::optional<QString> coordPairsOf(const QString &parameters, int k);

}  // namespace veldra::commands
