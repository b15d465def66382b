// The question a window's close asks before it goes (whether to save what
// changed in it: a colour table, a legend, a project, a list, a header),
// and the one rule for its answer, which every such window follows:
//  - Escape, or the question box's own close button, answers neither: the
//    window stays with its changes, nothing saved (and with it the program,
//    when the main window's close asked), and the next close asks again;
//  - No: the window closes, its changes dropped;
//  - Cancel, where the window's question offers it (the text window's),
//    answers as Escape does;
//  - Yes: the window saves, and closes once the save is made. A save not
//    made (a name not given, a write refused, or a save that failed by
//    throwing, which is reported under the window's routine) keeps the
//    window open as it is.
// A window of its own that stays open comes to the front (BringToFront):
// the save dialog or the question box that closed handed the activation
// to the window it belonged to, which may hide it (the main window,
// maximised).
// While a request is served no one is there to answer: the question goes
// into the request's answer and counts as No (QuestionGoesToRequest).
//
// Usage, in a window's close:
//     if (!changed) return true;
//     return CloseAfterQuestion({.text = ..., .title = ..., .routine = "FormList.EditCheck"},
//                               [this] { return save(); });
#pragma once

#include "core/seam.h"

#include <QString>

#include <functional>

class QWidget;

namespace veldra::commands {

enum class CloseAnswer { Yes, No, StayOpen };

// What asks the question; while it is empty a plain yes/no asker that is
// bound (yesNoAsker: tests that answer only Yes or No) answers, else the
// question box asks: Yes and No as a yes/no box gives them, Escape and the
// box's own close button StayOpen.
using CloseAsker = std::function<CloseAnswer(const QString &text, const QString &title)>;
inline Seam<CloseAsker> closeAsker{kCallersOwnPart};

// The answer to `text` under `title`, as the rule takes it (No while a
// request is served); `withCancel` adds a Cancel button to the box.
CloseAnswer askBeforeClosing(const QString &text, const QString &title, bool withCancel = false);

// What a window's close asks, and the routine that reports a save that
// failed by throwing ("FormProject.Unload").
struct CloseQuestion {
    QString text;
    QString title;
    QString routine;
    bool withCancel = false;  // the box offers Cancel beside Yes and No
};

// Asks `question` and carries out the answer by the rule above, `save`
// saving what changed (true when it was saved); true when the window may
// close.
bool CloseAfterQuestion(const CloseQuestion &question, const std::function<bool()> &save);

// Raises `window` above the program's other windows and makes it the
// active one, with the keyboard.
void BringToFront(QWidget &window);

}  // namespace veldra::commands
