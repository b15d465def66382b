// Finding a parameter variable by its settings key. The option-set and split
// tables name their variables by key; this lookup turns a key into the
// variable itself.
#pragma once

#include "commands/param_ref.h"
#include "core/seam.h"

#include <QHash>

#include <QString>
#include <optional>

namespace veldra::commands {

// The variable of `key`: a variable bound to it here, else the parameter
// variable of the settings store's table, else the preference field of that
// name; nothing for a key that none has.
std::optional<ParamRef> parameterVariable(const QString &key);

// Variables of the caller's own in place of the shared ones, by key; tests
// replace the bindings with variables of their own for as long as a guard
// lives. The program binds none.
using ParameterBindings = QHash<QString, ParamRef>;
inline Seam<ParameterBindings> parameterBindings{kCallersOwnPart};

}  // namespace veldra::commands
