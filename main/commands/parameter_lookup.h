// Finding a parameter variable by its settings key. The option-set and split
// tables name their variables by key; this lookup turns a key into the
// variable itself.
#pragma once

#include "param_ref.h"

#include <QString>
#include <optional>

namespace veldra::commands {

// The variable of `key`: the parameter variable of the settings store's
// table, else the preference field of that name; nothing for a key that
// neither has.
std::optional<ParamRef> parameterVariable(const QString &key);

}  // namespace veldra::commands
