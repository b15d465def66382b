// The Preferences record: named values kept in section "Parameters" of the
// settings store, each under a key of its field's name: the 26 of the
// preferences dialog, and ComHoldWait, which only the settings store holds.
// Yes/no fields hold "Y" or "N".
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

struct PreferencesRecord {
    QString ShowStatusBar;          // status bar visible
    QString ShowButtonBar;          // toolbars visible
    QString ShowSplashScreen;       // splash box at start-up
    QString LangName;               // "English", "French" or "Spanish"
    QString AllwaysSaveParameters;  // save command parameters after every dialog
    QString OpenStatsAppl;          // open statistics results in the viewer
    QString StatsApplication;       // program that shows statistics tables
    QString ShowToolIcons;          // main toolbar shown
    QString ShowToolProcess;        // processing toolbar shown
    QString ShowLegends;            // draw legends with images and maps
    QString PersistentViewActions;  // zoom and pan tools stay active after use
    QString DistributeViewAction;   // spread a zoom to like windows
    QString CheckLUTRangeValidity;  // colour-table editor checks class ranges
    qint16 SubWinHeight = 0;        // child window client height (pixels)
    qint16 SubWinWidth = 0;         // child window client width (pixels)
    QString SubWinMaximize;         // open child windows maximized
    qint16 SubWinX1 = 0;            // display margin left (pixels)
    qint16 SubWinY1 = 0;            // display margin top
    qint16 SubWinX2 = 0;            // display margin right
    qint16 SubWinY2 = 0;            // display margin bottom
    qint16 PrjWidth = 0;            // width of the project window (pixels)
    QString PrjSettings;            // write the settings section of project files
    QString ComPolling;             // request mode switched on
    QString ComInput;               // request input directory
    QString ComOutput;              // request output directory
    qint16 ComInterval = 0;         // polling interval (milliseconds)
    qint16 ComHoldWait = 0;         // a request's longest wait for a held file or a busy program (seconds)

    bool operator==(const PreferencesRecord &) const = default;
};

// The program's preferences.
extern PreferencesRecord Preferences;

// Gives every field its default.
void InitPreferences(PreferencesRecord &record);

// Reads every field from the store (a missing key keeps the field's value).
// A stored value that is not a whole number in 16 bits leaves its field as
// it was and the others load; one report with "Params.LoadPreferences" names
// every such key (ReportUnreadSettings). ComHoldWait is read while requests
// may be served: a value of it that is not a whole number from 0 to 32767
// counts as its default 60, and the log says so.
void LoadPreferences();

// True when `record` switches the request mode on: ComPolling "Y" and both
// request folders given.
bool RequestModeSet(const PreferencesRecord &record);

// Reports settings that could not be read (`report`, with the label
// `routine`): through ErrorMessage, or while the preferences switch the
// request mode on, into the log, where the request mode writes its other
// messages; a box would stop the serving of requests until someone closed
// it.
void ReportUnreadSettings(const QString &report, const QString &routine);

// Writes every field, whole numbers as decimal numerals.
void SavePreferences();

// The field of `record` kept under `key` (compared exactly), as the address
// of its text or whole number; none for a key that names no preference.
std::optional<std::variant<QString *, qint16 *>> PreferenceField(PreferencesRecord &record, const QString &key);

// Copies every field of `source` into `target`.
void CopyPreferences(const PreferencesRecord &source, PreferencesRecord &target);
