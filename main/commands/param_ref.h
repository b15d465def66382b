// A reference to one parameter variable, of any of the kinds that the option
// sets bind to their rows: the application core's ParameterVariable (text,
// 16-bit whole number, single precision number, byte, or the algebra name
// list, whose element 1 stands for it).
#pragma once

#include "core/parameters.h"

#include <QString>
#include <array>

namespace veldra::commands {

using ParamRef = ParameterVariable;

// The eight value slots of a parameter gathering, in row order.
using ParamSlots = std::array<ParamRef, 8>;

// The variable's text as it goes into a parameter text: a text variable as it
// stands, a number by its standard text (number_text.h).
QString paramText(const ParamRef &ref);

// Sets the variable from a text typed into a dialog row: a text variable
// takes the text as it stands; a number variable takes the text read as one
// whole number ("." decimal mark), rounded halves to even for whole numbers
// and range-checked. On failure the variable is unchanged and `error` holds
// the failure text ("Type mismatch", "Overflow").
bool assignFromText(const ParamRef &ref, const QString &text, QString *error);

// Sets the variable from a field of a parameter text: a text variable takes
// the field unchanged, a number variable the field's leading number converted
// to its kind (halves to even, range-checked). On failure the variable is
// unchanged and `error` holds "Overflow".
bool assignFromField(const ParamRef &ref, const QString &field, QString *error);

}  // namespace veldra::commands
