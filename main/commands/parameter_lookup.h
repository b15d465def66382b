// Finding a parameter variable by its settings key. The option-set and split
// tables name their variables by key; this lookup turns a key into the
// variable itself.
#pragma once

#include "param_ref.h"

#include <QString>
#include <optional>

namespace veldra::commands {

// The variable stored under `key`, or nothing for a key that no variable has.
std::optional<ParamRef> parameterVariable(const QString &key);

// Binds `key` to a variable (replacing an earlier binding). The program binds
// the parameter variables and preference fields of the settings store at
// start-up; tests bind variables of their own.
void bindParameterVariable(const QString &key, ParamRef variable);

// Drops every binding.
void clearParameterVariables();

}  // namespace veldra::commands
