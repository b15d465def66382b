// Module Process, the TORVA runner: one step of the rainfall interpolation,
// run by calling the interpolation library libucal32.so directly (not
// through the processing run window or the processing library).
//
// RunTORVA takes the step from the command of its call and its values from
// the TORVA parameter variables, shows the hourglass while the library
// works, and reports a failure code of the library through ErrorMessage
// with the command name as the routine, followed by the library's words
// for a file or folder it could not make (CalLastRefusal: which, whose
// where another user's, and why). The library's progress goes to the
// host's progress sink (the main window's status bar), and a click there
// stops the step (CancelTorvaRun).
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "mvp5_progress.h"

#include <QString>

#include <functional>

// What the main window lends the runner.
struct TorvaHost {
    // The status bar's progress sink, or null for none.
    std::function<const Mvp5ProgressSink *()> progressSink;
    // Runs "File Open Text" (after a successful assisted step).
    std::function<void()> openText;
};

// The host: the main window binds it at start-up; tests replace it.
inline Seam<TorvaHost> torvaHost;

// Runs the step of the call's command, known by the option set of its
// record: the second step of the automatic run, the assisted run, the ratio
// file, the grid or the image. Any other command is reported as "Function
// not found -" with its name.
void RunTORVA(const CommandCall &call);

// Asks a running step to stop; nothing when none runs.
void CancelTorvaRun();

// The values the runner derives before every call.
namespace torva {

// A blank for an empty text; "," for the word COMMA, a blank for the word
// SPACE, in the words of any of the three languages and any letter case;
// any other text unchanged.
QString DelimiterOf(const QString &delimiter);

// "Y" when the text is the interface language's yes letter (any case),
// else "F".
QString KeepMissingOf(const QString &keepMissing);

// 1 for "FRENCH", 2 for "SPANISH" (the language name upper-cased), else 0.
int32_t LanguageIndexOf(const QString &langName);

// A single-precision value as the library reads it: at most 7 significant
// digits, "." as decimal mark.
QString NumberText(float value);

}  // namespace torva
