// Finding a parameter variable by its settings key. The option-set and split
// tables name their variables by key; this lookup turns a key into the
// variable itself.
#pragma once

#include "param_ref.h"

#include <QString>
#include <optional>

namespace veldra::commands {

// The variable of `key`: a variable bound to it here, else the parameter
// variable of the settings store's table, else the preference field of that
// name; nothing for a key that none has.
std::optional<ParamRef> parameterVariable(const QString &key);

// Binds `key` to a variable of the caller's own in place of the shared one
// (replacing an earlier binding); tests bind variables of their own.
void bindParameterVariable(const QString &key, ParamRef variable);

// Drops every binding made here.
void clearParameterVariables();

}  // namespace veldra::commands
