// Where the batch runtime meets the rest of the program: the dispatcher of
// command names, the display engine (expressions and its cancel flag), the
// processing library (its cancel flag, header saving and pending error) and
// the text window of "Batch Edit". The program binds the real ones; tests
// bind recorders, so the language runs without a window.
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "mvp5.h"

#include <QString>
#include <functional>

struct BatchSeams {
    // The dispatcher RunMenuCommand: runs the command of a line's call, whose
    // record the play loop found by the line's name; true when the call has
    // a record, false (nothing run) for a name that no record has.
    std::function<bool(const CommandCall &call)> runMenuCommand;
    // The display engine's ExpressionStr: true when evaluated. The engine may
    // rewrite the expression's text, which the caller takes back.
    std::function<bool(QString &expression, float &result)> evaluate;
    // The display engine's and the processing library's cancel flags (true
    // when set; reading the processing library's flag clears it).
    std::function<bool()> displayCancelled;
    std::function<bool()> processCancelled;
    // The processing library's ProcessHeaderSave (its status, 0 on failure)
    // and its pending error, handed out and cleared.
    std::function<int(const ImageHeader &header, const QString &fileName)> headerSave;
    std::function<void(QString &message, QString &routine)> pendingError;
    // Opens a text window that runs the call of "Batch Edit", whose values
    // name the batch file it shows.
    std::function<void(const CommandCall &call)> openTextWindow;
};

// The seams in use (named after the batch runtime module); unbound ones do
// nothing (an unknown command, nothing evaluated, no cancel, a failed save).
inline Seam<BatchSeams> Batchwrk;
