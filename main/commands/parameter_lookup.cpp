#include "parameter_lookup.h"

#include <QHash>

namespace veldra::commands {

namespace {
QHash<QString, ParamRef> &bindings() {
  static QHash<QString, ParamRef> table;
  return table;
}
}  // namespace

std::optional<ParamRef> parameterVariable(const QString &key) {
  const auto it = bindings().constFind(key);
  if (it == bindings().constEnd()) return std::nullopt;
  return *it;
}

void bindParameterVariable(const QString &key, ParamRef variable) { bindings().insert(key, variable); }

void clearParameterVariables() { bindings().clear(); }

}  // namespace veldra::commands
