// Reading a command's values from its parameter text (a played batch line's,
// or the program's command line) into its parameter variables.
#pragma once

#include "commands/param_ref.h"

#include <QString>

namespace veldra::commands {

// Fills the first n variables from the fields of the parameter text (each
// the text up to the next comma, trimmed): a text variable takes the field,
// a number variable its leading number ("." decimal mark; 0 when there is
// none) rounded to its kind. Returns the values joined by ","; text left
// after the n-th field follows after a comma, and the n-th variable, when it
// is text, takes its field, ", " and that rest (a multi-value row keeps
// every value).
// Missing fields give "" or 0. A failure ("Overflow") is reported
// ("Batchwrk.BatchLoadInput") and gives "".
QString ReadParameterValues(QString list, int n, const ParamSlots &values);

// The routine under which a failure to read a played line's values is
// reported.
inline const char *const kReadValuesRoutine = "Batchwrk.BatchLoadInput";

}  // namespace veldra::commands
