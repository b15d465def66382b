// What the settings store holds in its section "Parameters": a test reads
// back there what the program saved, as the program reads it at start-up.
#pragma once

#include "core/settings_store.h"

#include <QString>

// The text stored under `key` in "Parameters", or `fallback` when there is
// none.
inline QString StoredParameter(const QString &key, const QString &fallback) {
    return ReadSetting(*OpenSettingsStore(), kParametersSection, key, fallback);
}
