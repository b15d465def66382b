// What the command layer uses of the application core and its neighbours, in
// one include: the batch state, the error reporter, file names, the
// tokenizer, the settings store and preferences, and whether a project is
// open.
#pragma once

#include "app/batch_state.h"
#include "app/error_reporter.h"
#include "app/file_names.h"
#include "app/preferences.h"
#include "app/settings_store.h"
#include "app/tokenizer.h"
#include "project_state.h"

// The preference "always save parameters" ("Y" or "N").
inline QString AllwaysSaveParametersPreference() { return Preferences.AllwaysSaveParameters; }
