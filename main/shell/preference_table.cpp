/*
 * Keeps the preferences dialog's controls and tabs in two constant tables and hands them out as
 * spans. Each row ties one control to one field of PreferencesRecord through a member pointer:
 * `text` for check, text and language rows, `number` for number rows, and the other pointer stays
 * null. A row's `tab` value is a position in the tab table, so the dialog and the caption loader
 * can walk both tables without any further mapping.
 */
#include "shell/preference_table.h"

namespace {

using P = PreferencesRecord;
using K = PreferenceControl;

// Rows stand in tab order, 0 to 4. Check rows have a null label because the caption sits on the
// box itself, while text, number and language rows name a separate label object. Exactly one
// member pointer is set in each row: for example, txtWindowWidth has a null `text` and `number`
// set to &P::SubWinWidth, and chkSplash has `text` set to &P::ShowSplashScreen and a null
// `number`.
constexpr PreferenceRow kRows[] = {
    {0, K::Check, "chkShowButtonBar", nullptr, 3560, "Show toolbar", &P::ShowButtonBar, nullptr},
    {0, K::Check, "chkShowStatusBar", nullptr, 3561, "Show status bar", &P::ShowStatusBar, nullptr},
    {0, K::Check, "chkSplash", nullptr, 3562, "Show splash screen at startup", &P::ShowSplashScreen, nullptr},
    {0,
     K::Check,
     "chkCheckRangeLUT",
     nullptr,
     3573,
     "Check range validity of color table editing",
     &P::CheckLUTRangeValidity,
     nullptr},
    {0,
     K::Check,
     "chkSaveParameters",
     nullptr,
     3563,
     "Automatically save parameters",
     &P::AllwaysSaveParameters,
     nullptr},
    {0,
     K::Check,
     "chkOpenApplication",
     nullptr,
     3564,
     "Always open external application for displaying statistics",
     &P::OpenStatsAppl,
     nullptr},
    {0, K::Text, "txtEditor", "lblTextEditor", 3569, "Text editor for statistics:", &P::StatsApplication, nullptr},
    {0, K::Language, "cmbLanguage", "lblLanguage", 3565, "Language (English, French, Spanish)", &P::LangName, nullptr},
    {1, K::Check, "chkShowLEgend", nullptr, 3570, "Show image and map legends", &P::ShowLegends, nullptr},
    {1, K::Check, "chkPersistentView", nullptr, 3571, "Persistent view Actions", &P::PersistentViewActions, nullptr},
    {1,
     K::Check,
     "chkDistributeViewAction",
     nullptr,
     3572,
     "Distribute view actions over all windows",
     &P::DistributeViewAction,
     nullptr},
    {2, K::Check, "chkMaximiseWindow", nullptr, 3580, "Maximise window", &P::SubWinMaximize, nullptr},
    {2, K::Number, "txtWindowWidth", "lblWindowWidth", 3581, "Window width", nullptr, &P::SubWinWidth},
    {2, K::Number, "txtWindowHeight", "lblWindowHeight", 3582, "Window height", nullptr, &P::SubWinHeight},
    {2, K::Number, "txtMarginX1", "lblMarginX1", 3583, "Margin X1 (default=0)", nullptr, &P::SubWinX1},
    {2, K::Number, "txtMarginY1", "lblMarginY1", 3584, "Margin Y1 (default=0)", nullptr, &P::SubWinY1},
    {2, K::Number, "txtMarginX2", "lblMarginX2", 3585, "Margin X2 (default=0)", nullptr, &P::SubWinX2},
    {2, K::Number, "txtMarginY2", "lblMarginY2", 3586, "Margin Y2 (default=0)", nullptr, &P::SubWinY2},
    {3, K::Number, "txtProjectWidth", "lblProjWidth", 3590, "Project width", nullptr, &P::PrjWidth},
    {3, K::Check, "chkSaveProject", nullptr, 3591, "Save project settings", &P::PrjSettings, nullptr},
    {4, K::Check, "chkComPolling", nullptr, 3595, "Use Veldra as online image generator", &P::ComPolling, nullptr},
    {4, K::Text, "txtInputDir", "lblInputDir", 3596, "Input directory", &P::ComInput, nullptr},
    {4, K::Text, "txtOutputDir", "lblOutputDir", 3597, "Output directory", &P::ComOutput, nullptr},
    {4, K::Number, "txtInterval", "lblInterval", 3598, "Interval (milliseconds)", nullptr, &P::ComInterval},
};

// Indexed by a row's `tab`: a row with tab 2 lands on kTabs[2], "Window", caption id 3553.
// Reordering these entries moves every row to another tab.
constexpr PreferenceTab kTabs[] = {
    {3551, "General"},
    {3552, "Display"},
    {3553, "Window"},
    {3554, "Projects"},
    {3555, "Communications"},
};

}  // namespace

// Both spans view static constexpr arrays, so they stay valid for the whole run and need no copy.
std::span<const PreferenceRow> PreferenceRows() { return kRows; }
std::span<const PreferenceTab> PreferenceTabs() { return kTabs; }
