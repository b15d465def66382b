#include "batch_play.h"

#include "batch_file.h"
#include "batch_line.h"
#include "batch_seams.h"
#include "batch_store.h"
#include "batch_variables.h"
#include "played_line_bytes.h"

#include "commands/command_call.h"
#include "commands/command_record.h"
#include "commands/command_seams.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/running_command.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
#include "core/text_file.h"

#include <QCoreApplication>

#include <exception>

namespace {

constexpr qint16 kTextCommandIs = 9152;      // "Command = "
constexpr qint16 kTextPlay = 8821;           // "Play"
constexpr qint16 kTextPlayTitle = 3410;      // "Batch Play"
constexpr qint16 kTextNotUnderstood = 8288;  // " - command not understood"
constexpr qint16 kTextContinue = 8282;       // "-- Do you want to continue?"
constexpr qint16 kTextHalted = 8598;         // "Batch file execution halted"
const QString kRunRoutine = QStringLiteral("FormMain.BatchRun");

int playDepth = 0;              // BatchRun calls under way
bool nestedPlayHalted = false;  // a play inside the outermost one ended halted

bool playing() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging; }

// The user stopped the command that runs (this play, or the command it
// runs inside), or a library reports a stop of the line's command.
bool cancelRequested() {
    if (StopAsked()) return true;
    const BatchSeams &seams = *Batchwrk;
    const bool display = seams.displayCancelled && seams.displayCancelled();
    const bool process = seams.processCancelled && seams.processCancelled();
    return display || process;
}

// Runs the command of a line: the record that the line's name finds here
// travels in the line's call (with its parameter text) to the handler, and
// GetOptions reads the command's values from it.
bool dispatch(const QString &name, const QString &line) {
    const auto &run = Batchwrk->runMenuCommand;
    if (!run) return false;
    QString parameters;
    QString failure;
    try {
        parameters = BatchLineParameterText(line);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    return run(DispatchedCall(name, parameters, failure));
}

// Whether `name` (in any letter case) names one of the program's commands,
// also one that a line may not name: one that runs only from a menu, a
// project or a window's own list, or is a placeholder.
bool isCommandName(const QString &name) {
    const QString upper = name.toUpper();
    for (const CommandRecord &command : *commandTable)
        if (command.name != nullptr && QString::fromLatin1(command.name).toUpper() == upper) return true;
    return false;
}

// Lets the user's Stop, a click on the status bar and repaints through after
// each command: a loop of control lines alone (a GoTo back to a label whose
// condition never changes) runs no command that would, and could then be
// ended only by killing the program.
void letMessagesThrough() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

struct DepthScope {
    DepthScope() { ++playDepth; }
    ~DepthScope() { --playDepth; }
};
}  // namespace

void BatchSetStatusText(const QString &text) {
    const StatusPanels &panels = *statusPanels;
    if (panels.setText) panels.setText(kPanelBatch, text);
    if (panels.setVisible) panels.setVisible(kPanelBatch, !text.isEmpty());
}

bool BatchEndPlay() {
    switch (BatchMode) {
        case kBatchPlaying:
        case kBatchDebugging:
            if (!BatchPopLevel(true)) BatchMode = kBatchIdle;
            break;
        case kBatchHalted:
        case kBatchEndOfFile:
            BatchPopLevel(false);
            BatchMode = kBatchIdle;
            break;
        default:
            return false;
    }
    if (BatchMode == kBatchIdle) BatchSetStatusText(QString());
    return true;
}

QString BatchNextCommand(bool substitute) {
    QString line;
    const BatchLevelRecord *level = BatchCurrentLevel();
    const qint16 at = level ? level->NextLine : 0;
    BatchLineReadAsLatin1 = BatchReadLine(line) && level->ReadAsLatin1.value(at - 1, false);
    if (substitute) BatchSubstituteVariables(line);
    BatchLine = line;
    const QString name = BatchLineCommandName(line);
    return name.isEmpty() ? name : TranslateFunctionNameFromAnyLanguage(name);
}

bool BatchRun(const QString &file, int openFile) {
    DepthScope depth;
    const bool outermost = playDepth == 1;
    if (outermost) nestedPlayHalted = false;
    QString name;
    try {
        BatchSetStatusText(GetText(kTextPlay));
        const QString savedCoords = DrawCoords;
        if (!BatchOpenFile(file, openFile)) {
            if (outermost) {
                BatchSetStatusText(QString());
                BatchMode = kBatchIdle;
            } else {
                // A line of a play named a missing file: that play halts on
                // it, reports the halt and clears its levels and variables.
                BatchMode = kBatchHalted;
            }
            return false;
        }
        // A nested play hands back to the play whose line started it once its
        // own file is used up or closed; that play goes on with its remaining
        // lines. So nested plays in a loop do not pile up, one call on top of
        // the other, until the stack overflows.
        const qint16 ownLevel = BatchLevel;
        while (playing()) {
            if (!outermost && BatchLevel < ownLevel) return true;
            name = BatchNextCommand(true);
            // Stopped while the line was read (a substitution may let
            // events through): its command does not run.
            if (playing() && StopAsked()) BatchMode = kBatchHalted;
            if (!playing()) break;  // a substitution that failed or was cancelled halts here
            // A byte-order mark inside the line (one before the file's first
            // line was dropped as it was read) is refused as every program
            // refuses it, and the play halts on the line.
            if (const QString refusal = ByteOrderMarkRefusal(BatchLine, BatchLineReadAsLatin1); !refusal.isEmpty()) {
                ErrorMessage(refusal, kRunRoutine);
                name = ByteOrderMarksNamed(name, BatchLineReadAsLatin1);
                BatchMode = kBatchHalted;
                break;
            }
            if (name.isEmpty()) {
                if (!BatchPopLevel(true)) BatchMode = kBatchEndOfFile;
            } else if (dispatch(name, BatchLine)) {
                letMessagesThrough();
                if (cancelRequested()) BatchMode = kBatchHalted;
            } else if (ServingRequest()) {
                // No one answers the question whether to go on. A command
                // of the program that a line may not name says why it
                // stops; an unknown name is named by the halt report.
                if (isCommandName(name)) ErrorMessage(ShownName(name) + GetText(kTextNotUnderstood), kRunRoutine);
                BatchMode = kBatchHalted;
            } else if (!veldra::commands::askYesNoWarning(
                           ShownName(name) + GetText(kTextNotUnderstood) + NewLine() + GetText(kTextContinue),
                           GetText(kTextPlayTitle))) {
                BatchMode = kBatchHalted;
            }
        }
        DrawCoords = savedCoords;
        bool result = true;
        if (BatchMode == kBatchHalted) {
            ErrorMessage(GetText(kTextHalted) + NewLine() + GetTextOr(kTextCommandIs, "Command = ") + ShownName(name),
                         kRunRoutine);
            result = false;
            if (!outermost) nestedPlayHalted = true;
        } else if (nestedPlayHalted) {
            // The halt of a nested play was reported there; this play halted with it.
            result = false;
            if (!outermost) nestedPlayHalted = true;
        }
        if (BatchMode != kBatchIdle) BatchEndPlay();
        BatchSetStatusText(QString());
        return result;
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), kRunRoutine);
        BatchSetStatusText(QString());
        BatchMode = kBatchHalted;
        BatchEndPlay();
        if (!outermost) nestedPlayHalted = true;
        return false;
    }
}
