#include "core/error_reporter.h"

#include "core/batch_state.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QtDebug>

namespace {

constexpr qint16 kTextMessage = 9160;          // "Message"
constexpr qint16 kTextNotWhileServing = 9161;  // "The dialog "%1" is not shown while a request is served."

constexpr qint16 kTextErrorIs = 8400;         // "Error = "
constexpr qint16 kTextRoutineIs = 8401;       // "Routine = "
constexpr qint16 kTextErrorTitle = 8402;      // "ERROR"
constexpr qint16 kTextNotImplemented = 8405;  // "This routine has not yet been implemented"
constexpr qint16 kTextNumberIs = 8406;        // "Number = "

}  // namespace

void ShowMessage(const QString &title, const QString &shownText, MessageIcon icon) {
    // Whatever a caller put in the text, each of its lines is one line
    // here: a name it forgot to show cannot break or reorder a box's line.
    const QString text = OneLineEach(shownText);
    // Nobody is there to close a box while a request is served unattended:
    // its text goes into the answer instead.
    if (ServingRequest()) {
        AnswerText += text + NewLine();
        return;
    }
    const MessageSink &sink = *messageSink;
    if (sink.show)
        sink.show(OneLine(title), text, icon);
    else
        qWarning().noquote() << OneLine(title) << ":" << text;
}

void ShowMessage(const QString &title, const QString &text, const QString &details, MessageIcon icon) {
    const MessageSink &sink = *messageSink;
    if (details.isEmpty() || ServingRequest() || !sink.showWithDetails) {
        ShowMessage(title, details.isEmpty() ? text : text + NewLine() + details, icon);
        return;
    }
    // The details are a program's output, its lines ended by LF.
    sink.showWithDetails(OneLine(title), OneLineEach(text), OneLineEach(details, QStringLiteral("\n")), icon);
}

QString NewLine() { return QStringLiteral("\r\n"); }

QString ErrorReport(const QString &message, const std::optional<QString> &routine, std::optional<qint64> number) {
    QString report = message;
    if (routine) {
        report = GetTextOr(kTextErrorIs, "Error = ") + u' ' + message + NewLine() +
                 GetTextOr(kTextRoutineIs, "Routine = ") + u' ' + *routine;
    }
    if (number) {
        const QString digits = *number < 0 ? QString::number(*number) : u' ' + QString::number(*number);
        report += NewLine() + GetTextOr(kTextNumberIs, "Number = ") + u' ' + digits;
    }
    return report;
}

void ErrorMessage(const QString &message, const std::optional<QString> &routine, std::optional<qint64> number) {
    const QString report = OneLineEach(ErrorReport(message, routine, number));
    // A failure halts a batch that runs (playing, debugging, or at the end of
    // its file), so the play loop stops after the failing command. A
    // recording goes on: its lines are the user's work, Stop writes them,
    // and a halted state would make Stop discard them.
    if (BatchMode != kBatchIdle && BatchMode != kBatchRecording) BatchMode = kBatchHalted;
    if (ServingRequest()) {
        AnswerText += report + NewLine();
        return;
    }
    ShowMessage(GetTextOr(kTextErrorTitle, "ERROR"), report, MessageIcon::Warning);
}

bool RefuseDialogWhileServing(const QString &dialog, const QString &routine) {
    if (!ServingRequest()) return false;
    ErrorMessage(
        GetTextOr(kTextNotWhileServing, "The dialog \"%1\" is not shown while a request is served.").arg(dialog),
        routine);
    return true;
}

void NotImplemented() {
    // A request served unattended gets the text in its answer; a box there
    // would wait for a click that never comes.
    if (ServingRequest()) {
        AnswerText += GetTextOr(kTextNotImplemented, "This routine has not yet been implemented") + NewLine();
        return;
    }
    const MessageSink &sink = *messageSink;
    if (sink.beep) sink.beep();
    ShowMessage(GetTextOr(kTextMessage, "Message"),
                GetTextOr(kTextNotImplemented, "This routine has not yet been implemented"),
                MessageIcon::None);
}

void ReportLanguageFailureAsError(const QString &message, const QString &label) { ErrorMessage(message, label); }
