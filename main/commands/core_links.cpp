// The program's binding of core_links.h: the command layer's view of the
// error reporter and the save preference, answered by the application core.
// (BatchMode and ProjectOpen are defined by their owners.) A test that
// defines these routines itself links its own in place of these.
#include "core_links.h"

#include "app/error_reporter.h"
#include "app/preferences.h"

void ErrorMessage(const QString &message) { ErrorMessage(message, std::optional<QString>(), std::nullopt); }

void ErrorMessage(const QString &message, const QString &routine) {
    ErrorMessage(message, std::optional<QString>(routine), std::nullopt);
}

QString AllwaysSaveParametersPreference() { return Preferences.AllwaysSaveParameters; }
