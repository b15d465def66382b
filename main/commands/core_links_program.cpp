// The command layer's links to the application core in the program: the
// core's own error reporter, settings store and preferences.
#include "commands/core_links.h"

#include "app/error_reporter.h"
#include "app/preferences.h"

#include <optional>

// Set by the project window while it is open.
bool ProjectOpen = false;

void ErrorMessage(const QString &message) { ErrorMessage(message, std::optional<QString>()); }

void ErrorMessage(const QString &message, const QString &routine) {
    ErrorMessage(message, std::optional<QString>(routine));
}

QString AllwaysSaveParametersPreference() { return Preferences.AllwaysSaveParameters; }
