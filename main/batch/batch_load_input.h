// Reading a command's values from the current batch line (or from the
// program's command line while ParamsPreloaded is set) into its parameter
// variables.
#pragma once

#include "commands/param_ref.h"

#include <QString>

// Fills the first n variables from the fields of the parameter text (each
// the text up to the next comma, trimmed): a text variable takes the field,
// a number variable its leading number ("." decimal mark; 0 when there is
// none) rounded to its kind. Returns the values joined by ","; text left
// after the n-th field follows after a comma, and the n-th variable, when it
// is text, takes its field, ", " and that rest (a multi-value row keeps
// every value).
// Missing fields give "" or 0. A failure ("Overflow") is reported
// ("Batchwrk.BatchLoadInput") and gives "".
QString BatchLoadInput(int n, const veldra::commands::ParamSlots &values);
