// The way back from a parameter text to the parameter variables: the rows
// of the command's option set (commands/option_sets.h) say which field goes
// to which variable, read how; the coordinate row of a drawing command
// takes the pairs of fields that follow it (DrawCoords).
#pragma once

#include "commands/command_call.h"

#include <QString>
#include <optional>

// Sets the parameter variables of the call's command from its parameter
// text (CurrentParameters is not read). A call whose record has no option
// set is reported with text 8680 and the name (the one a stored text gave
// where no record has it); a failing field (overflow, a "Window Select"
// field that is not a number, a coordinate list that runs past field
// 32767) is reported with the routine "Params.GetOptionsParameters" and
// ends the split: the variables set before it keep their new values.
void GetOptionsParameters(const CommandCall &call);

namespace veldra::commands {

// The pairs of fields k, k+1, k+2, ... of a parameter text joined by
// commas, up to the first pair with an empty x or y (which is not added);
// nothing on a field number that leaves the 16-bit range.
std::optional<QString> coordPairsOf(const QString &parameters, int k);

}  // namespace veldra::commands
