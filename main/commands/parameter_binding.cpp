/*
 * Registers the program's variables with the command layer's look-up under their settings keys. It
 * binds each variable of the settings store's table first, then the preference fields of a fixed
 * list. Keys are matched as strings, so each text in the list must equal its settings key letter
 * for letter.
 */
#include "parameter_binding.h"

#include "parameter_lookup.h"

#include "app/parameters.h"
#include "app/preferences.h"

#include <type_traits>
#include <variant>

namespace {

// Pairs a settings key with a pointer to the preference field it names; the pointer must be one of
// ParamRef's kinds.
struct PreferenceField {
    const char *key;
    veldra::commands::ParamRef variable;
};

}  // namespace

void BindProgramParameters() {
    using veldra::commands::bindParameterVariable;
    for (const ParameterEntry &entry : ParameterTable()) {
        const QString key = QString::fromLatin1(entry.key);
        // The kind is tested at compile time; a list variable is never bound here and stays
        // reachable through the table look-up.
        std::visit(
            [&key](auto *variable) {
                using T = std::remove_pointer_t<decltype(variable)>;
                // A list variable is set whole by its own commands only.
                if constexpr (!std::is_same_v<T, QStringList>) bindParameterVariable(key, variable);
            },
            entry.variable);
    }
    PreferencesRecord &p = Preferences;
    const PreferenceField fields[] = {
        {"ShowStatusBar", &p.ShowStatusBar},
        {"ShowButtonBar", &p.ShowButtonBar},
        {"ShowSplashScreen", &p.ShowSplashScreen},
        {"LangName", &p.LangName},
        {"AllwaysSaveParameters", &p.AllwaysSaveParameters},
        {"OpenStatsAppl", &p.OpenStatsAppl},
        {"StatsApplication", &p.StatsApplication},
        {"ShowToolIcons", &p.ShowToolIcons},
        {"ShowToolProcess", &p.ShowToolProcess},
        {"ShowLegends", &p.ShowLegends},
        {"PersistentViewActions", &p.PersistentViewActions},
        {"DistributeViewAction", &p.DistributeViewAction},
        {"CheckLUTRangeValidity", &p.CheckLUTRangeValidity},
        {"SubWinHeight", &p.SubWinHeight},
        {"SubWinWidth", &p.SubWinWidth},
        {"SubWinMaximize", &p.SubWinMaximize},
        {"SubWinX1", &p.SubWinX1},
        {"SubWinY1", &p.SubWinY1},
        {"SubWinX2", &p.SubWinX2},
        {"SubWinY2", &p.SubWinY2},
        {"PrjWidth", &p.PrjWidth},
        {"PrjSettings", &p.PrjSettings},
        {"ComPolling", &p.ComPolling},
        {"ComInput", &p.ComInput},
        {"ComOutput", &p.ComOutput},
        {"ComInterval", &p.ComInterval},
    };
    for (const PreferenceField &field : fields) bindParameterVariable(QString::fromLatin1(field.key), field.variable);
}
