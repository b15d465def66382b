// The one way the main program reports a failure: ErrorMessage builds the
// report in the interface language, halts a running batch, and either adds
// the report to the answer of the request being served or shows it in a
// modal warning box. The box (and the sound of NotImplemented) go through an
// injectable message sink: the program installs one that shows a message
// box, tests install a recorder. Each line of a text (the lines the
// program breaks with NewLine) reaches the sink or the answer made one line
// (core/shown_name.h, OneLineEach); a name in it is shown by its caller,
// with ShownName.
#pragma once

#include "core/seam.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

enum class MessageIcon { None, Warning };

struct MessageSink {
    // Shows a modal box with a single OK button; returns when it is closed.
    std::function<void(const QString &title, const QString &text, MessageIcon icon)> show;
    // Plays the program's attention sound and returns when it has played.
    std::function<void()> beep;
    // Shows a box as `show` does, with `details` a click away in a section
    // of their own. Empty: `show` with the text alone.
    std::function<void(const QString &title, const QString &text, const QString &details, MessageIcon icon)>
        showWithDetails = {};
};

// The sink in use. One with empty functions (the state before any sink is
// bound) writes the box's title and text to the Qt warning log and plays
// nothing.
inline Seam<MessageSink> messageSink;
// Shows a box through the installed sink; while a request is served the
// text and a line break go into AnswerText instead.
void ShowMessage(const QString &title, const QString &text, MessageIcon icon);
// The same with further text (a long program output) that the box keeps in
// a details section rather than in its text; while a request is served both
// go into AnswerText.
void ShowMessage(const QString &title, const QString &text, const QString &details, MessageIcon icon);

// Reports a failure. With a routine label (the reporting procedure's module,
// a point and its name; an empty text counts as given) the report reads
// "Error = " and the message, then "Routine = " and the label; without one it
// is the message alone. A number adds a line "Number = " and the number with
// a leading blank when it is not negative. Any batch state other than idle
// or recording becomes halted before anything is shown; a recording goes on
// and keeps its lines. While a request is served the
// report and CR LF are appended to AnswerText; otherwise the report is shown
// in a warning box titled "ERROR". Never throws and never reports itself.
void ErrorMessage(const QString &message, const std::optional<QString> &routine = std::nullopt,
                  std::optional<qint64> number = std::nullopt);

// While a request is served no one can close a dialog that only a person
// closes: such a dialog is not shown. The answer then says so (a report
// naming the dialog, through ErrorMessage with `routine`, which halts the
// play as a cancelled dialog does) and the result is true; the caller shows
// nothing. Outside a request: false, and the caller shows its dialog.
bool RefuseDialogWhileServing(const QString &dialog, const QString &routine);

// The text of ErrorMessage's report, built alone: for an answer that is
// written without a batch to halt.
QString ErrorReport(const QString &message, const std::optional<QString> &routine = std::nullopt,
                    std::optional<qint64> number = std::nullopt);

// Carriage return and line feed.
QString NewLine();

// The reaction of commands that exist in the menus but do nothing yet: the
// attention sound, then "This routine has not yet been implemented" in a box
// titled "Message" without an icon. While a request is served the text and
// a line break go into AnswerText instead, without sound or box.
void NotImplemented();

// The program's part for the failures that the text-lookup module traps
// itself (command-name lists and translations): ErrorMessage with their
// labels.
void ReportLanguageFailureAsError(const QString &message, const QString &label);
