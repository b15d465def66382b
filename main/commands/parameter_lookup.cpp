#include "parameter_lookup.h"

#include "core/preferences.h"

#include <QHash>
#include <vector>

namespace veldra::commands {

namespace {

// The preference fields that commands read and write by their keys.
struct PreferenceField {
    const char *key;
    ParamRef variable;
};

const std::vector<PreferenceField> &preferenceFields() {
    PreferencesRecord &p = Preferences;
    static const std::vector<PreferenceField> fields = {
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
    return fields;
}

}  // namespace

std::optional<ParamRef> parameterVariable(const QString &key) {
    const auto bound = parameterBindings->constFind(key);
    if (bound != parameterBindings->constEnd()) return *bound;
    if (const ParameterEntry *entry = FindParameter(key)) return entry->variable;
    for (const PreferenceField &field : preferenceFields())
        if (key == QLatin1String(field.key)) return field.variable;
    return std::nullopt;
}

}  // namespace veldra::commands
