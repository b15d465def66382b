// The places where the command layer meets a person or the batch runtime:
// the yes/no question box (the question a close asks is close_question.h),
// and the batch runtime's recording of command lines (a played line hands its values on
// as a CommandCall instead). The program uses the real question box and
// the batch runtime binds its own routines; tests put recorders in their
// place.
#pragma once

#include "commands/param_ref.h"
#include "core/seam.h"

#include <QString>
#include <functional>

namespace veldra::commands {

// A modal question with Yes and No buttons and a question icon; true for Yes.
using YesNoAsker = std::function<bool(const QString &text, const QString &title)>;
// The asker in use; while it is empty the message box asks.
inline Seam<YesNoAsker> yesNoAsker{kCallersOwnPart};
// The button that Enter presses in the message box. A question whose Yes
// destroys something (a file written over) has No as its default, so that
// Enter pressed once too often keeps it; Yes stays one click away.
enum class DefaultAnswer { Yes, No };
bool askYesNo(const QString &text, const QString &title, DefaultAnswer defaultAnswer = DefaultAnswer::Yes);

// While a request is served no one is there to answer a question: it goes
// into the request's answer, and the one who asked takes No for it. True
// then; false (nothing done) while no request is served.
bool QuestionGoesToRequest(const QString &question);

// The same question with the warning sign instead of the question mark, for
// a question that follows something gone wrong. Its own asker when one is
// bound, else the plain asker's (tests that only count questions), else a
// warning box.
inline Seam<YesNoAsker> warningYesNoAsker{kCallersOwnPart};
bool askYesNoWarning(const QString &text, const QString &title);

// The batch runtime's BatchRecordCommand: appends the command's line to the
// batch being recorded.
using BatchCommandRecorder = std::function<void(const QString &name, int count, const ParamSlots &values)>;

// The batch runtime's BatchAppendToLastLine: puts values (a mouse tool's
// picked coordinates) at the end of the last recorded line.
using BatchLastLineAppender = std::function<void(const QString &values)>;

// The batch runtime binds these at start-up.
inline Seam<BatchCommandRecorder> batchCommandRecorder;
inline Seam<BatchLastLineAppender> batchLastLineAppender;

// Calls the bound routine; without one, nothing is recorded.
void recordBatchCommand(const QString &name, int count, const ParamSlots &values);

}  // namespace veldra::commands
