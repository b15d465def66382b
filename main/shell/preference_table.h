// The controls of the preferences dialog as data: one row per preference
// (its tab, kind of control, object names, caption and the field of the
// shared Preferences record it shows) and the dialog's tabs. The dialog
// builds itself from these rows and the caption loader of the interface
// language walks them.
#pragma once

#include "core/preferences.h"

#include <QString>
#include <QtGlobal>

#include <span>

// The kinds of control that show a preference.
enum class PreferenceControl { Check, Text, Number, Language };

// One control of the dialog: its tab (0 to 4), kind, object name, the
// object name of its label (text boxes and the language box), the caption's
// text id and designed English text, and the preference it shows (`text`
// for check boxes, text boxes and the language box, `number` for number
// boxes).
struct PreferenceRow {
    int tab;
    PreferenceControl kind;
    const char *control;
    const char *label;
    qint16 captionId;
    const char *caption;
    QString PreferencesRecord::*text;
    qint16 PreferencesRecord::*number;
};

// The dialog's 24 controls, tab by tab.
std::span<const PreferenceRow> PreferenceRows();

// The five tabs: caption ids 3551 to 3555 and their English texts.
struct PreferenceTab {
    qint16 captionId;
    const char *caption;
};
std::span<const PreferenceTab> PreferenceTabs();
