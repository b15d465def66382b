/*
 * Looks a key up in three places in turn, so a test binding shadows the settings table, which
 * shadows a preference field of the same name.
 */
#include "parameter_lookup.h"

#include "core/preferences.h"

#include <QHash>

namespace veldra::commands {

std::optional<ParamRef> parameterVariable(const QString &key) {
    const auto bound = parameterBindings->constFind(key);
    if (bound != parameterBindings->constEnd()) return *bound;
    if (const ParameterEntry *entry = FindParameter(key)) return entry->variable;
    if (const auto field = PreferenceField(Preferences, key))
        return std::visit([](auto *variable) { return ParamRef(variable); }, *field);
    return std::nullopt;
}

}  // namespace veldra::commands
