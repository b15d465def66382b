/*
 * Runs the Batch menu and the batch language's control commands from the global BatchMode state.
 * Every handler reads its values through SelectOptions first. While recording, the control
 * commands only move BatchIfCount and BatchForCount, which decide whether BatchMenuEnabling offers
 * the Else and End items. While playing or debugging, they act through the batch control
 * functions, and a failed step asks whether to go on; No sets BatchMode to halted. PlayBatchFile
 * sets the mode, runs the file, and afterwards puts back a recording it interrupted.
 */
#include "batch_menu.h"

#include "batch_build_list.h"
#include "batch_control.h"
#include "batch_play.h"
#include "batch_recording.h"
#include "batch_seams.h"
#include "batch_store.h"
#include "batch_variables.h"

#include "commands/command_seams.h"
#include "commands/option_sets.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/running_command.h"
#include "core/shown_name.h"

#include <exception>

namespace {
constexpr qint16 kTextIfTitle = 3441;           // "Batch If Begin"
constexpr qint16 kTextForEndTitle = 3453;       // "Batch For End"
constexpr qint16 kTextGotoTitle = 3461;         // "Batch Label GoTo"
constexpr qint16 kTextForEndError = 8280;       // "Error: For loop end without For loop begin--Continue?"
constexpr qint16 kTextIfError = 8281;           // "Error in If-Then expression"
constexpr qint16 kTextContinue = 8282;          // "-- Do you want to continue?"
constexpr qint16 kTextElseError = 8283;         // "Error--incorrect use of ELSE--Continue?"
constexpr qint16 kTextPause = 8284;             // "Pause"
constexpr qint16 kTextLabelNotFound = 8289;     // " Label not found!--Continue?"
constexpr qint16 kTextUnknownMode = 8585;       // "Unknown Batch mode"
constexpr qint16 kTextNothingToClose = 8586;    // "Don't have batch file to close"
constexpr qint16 kTextNotRecording = 8588;      // "Must be making a batch file first"
constexpr qint16 kTextAlreadyRecording = 8589;  // "Already making a batch file"
constexpr qint16 kTextNoNesting = 8590;         // "Cannot have one batch file make another batch file"
constexpr qint16 kTextRecording = 8820;         // "Recording"

// Debugging counts as playing; halted and end-of-file do not.
bool playing() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging; }

// Asks Yes/No; No halts the play.
void askOrHalt(const QString &text, qint16 title) {
    // A Yes answer leaves BatchMode as it is, so the play goes on.
    if (!veldra::commands::askYesNo(text, GetText(title))) BatchMode = kBatchHalted;
}

// The common steps of the control commands: refused while idle, values read
// through the option set, then the recording counter or the play action.
void controlCommand(const CommandCall &call, int recordedBlocks, qint16 *counter, const std::function<void()> &play,
                    bool goOnWhenRefused = false) {
    if (BatchMode == kBatchIdle) {
        ErrorMessage(GetText(kTextNotRecording));
        return;
    }
    // goOnWhenRefused lets the recorded counter move even when the option set gives nothing; only
    // If End passes it.
    if (!SelectOptions(call) && !goOnWhenRefused) return;
    if (BatchMode == kBatchRecording) {
        // recordedBlocks is +1 for a For begin and -1 for an End: with BatchForCount 1, a recorded
        // For End makes it 0, and the For End item is then disabled.
        if (counter) *counter = qint16(*counter + recordedBlocks);
    } else if (playing() && play) {
        play();
    }
}

}  // namespace

bool PlayBatchFile(const QString &file, qint16 mode, int openFile) {
    // A play is one command from its first line to its last, also between
    // its lines, where it lets events through; a request's play too.
    const RunningCommand play(
        CommandName(FindCommand(mode == kBatchDebugging ? CommandId::BatchDebug : CommandId::BatchPlay)));
    const bool wasRecording = BatchMode == kBatchRecording;
    BatchStackSnapshot recording;
    // The recording's levels are moved aside so the played file's levels never mix with the
    // recorded lines.
    if (wasRecording) recording = BatchTakeStack();
    BatchMode = mode;
    const bool played = BatchRun(file, openFile);
    // Done whatever BatchRun returned: even a halted play hands back the recording mode and its
    // status text.
    if (wasRecording) {
        BatchRestoreStack(std::move(recording));
        BatchMode = kBatchRecording;
        BatchSetStatusText(GetText(kTextRecording));
    }
    return played;
}

void MenuBatchNew(const CommandCall &call) {
    if (BatchMode == kBatchRecording) {
        ErrorMessage(GetText(kTextAlreadyRecording));
        return;
    }
    if (playing()) {
        ErrorMessage(GetText(kTextNoNesting));
        return;
    }
    if (!SelectOptions(call)) return;
    BatchMode = kBatchRecording;
    BatchSetStatusText(GetText(kTextRecording));
    // Counters start at zero so that no Else or End item is offered before an If or For is
    // recorded.
    BatchIfCount = 0;
    BatchForCount = 0;
    BatchRecordStart(BatName);
}

void MenuBatchRun(const CommandCall &call) {
    if (SelectOptions(call)) PlayBatchFile(BatName, kBatchPlaying);
}

void MenuBatchDebug(const CommandCall &call) {
    if (SelectOptions(call)) PlayBatchFile(BatName, kBatchDebugging);
}

void MenuBatchClose() {
    switch (BatchMode) {
        case kBatchIdle:
            ErrorMessage(GetText(kTextNothingToClose));
            BatchSetStatusText(QString());
            return;
        case kBatchRecording:
            // A recording that could not be saved goes on.
            if (!BatchRecordStop()) return;
            BatchIfCount = 0;
            BatchForCount = 0;
            BatchMode = kBatchIdle;
            BatchSetStatusText(QString());
            return;
        case kBatchPlaying:
        case kBatchDebugging:
            // The user's Stop during a play: the play ends after the command
            // under way, nested files included, and the play loop reports
            // the halt once and closes every level.
            BatchMode = kBatchHalted;
            return;
        // Covers halted, end-of-file and any other state; when BatchEndPlay declines it, the state
        // is reported as unknown.
        default:
            if (!BatchEndPlay())
                ErrorMessage(GetText(kTextUnknownMode), QStringLiteral("FormMain.MenuBatchClose_Click"));
            return;
    }
}

void MenuBatchEdit(const CommandCall &call) {
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    // TxtName takes the batch file's name before the optional text window seam is called.
    TxtName = BatName;
    if (Batchwrk->openTextWindow) Batchwrk->openTextWindow(*gathered);
}

void MenuBatchPause(const CommandCall &call) {
    if (BatchMode == kBatchIdle) {
        ErrorMessage(GetText(kTextNotRecording));
        return;
    }
    // The options result is ignored; the pause message is shown only while recording or playing.
    SelectOptions(call);
    if (BatchMode == kBatchRecording || playing()) ShowMessage(QString(), GetText(kTextPause), MessageIcon::None);
}

void MenuBatchBuildList(const CommandCall &call) {
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) BatchBuildList(gathered->parameters);
}

void MenuBatchVariableSet(const CommandCall &call) {
    controlCommand(call, 0, nullptr, [] {
        // Evaluation may throw; the failure is reported and the variable keeps its old value,
        // since BatchSetVariable is not reached.
        try {
            QString value = BatVarValue;
            BatchEvaluateValue(value);
            BatchSetVariable(BatVarName, value);
        } catch (const std::exception &failure) {
            ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMAin.MenuBatchVariableSet"));
        }
    });
}

void MenuBatchVariablePrompt(const CommandCall &call) {
    // The value was already asked by the option set's procedure; playing only stores it.
    controlCommand(call, 0, nullptr, [] { BatchSetVariable(BatVarName, BatVarValue); });
}

void MenuBatchIfBegin(const CommandCall &call) {
    if (BatchMode == kBatchIdle) {
        ErrorMessage(GetText(kTextNotRecording));
        return;
    }
    if (!SelectOptions(call)) return;
    // Counted in every non-idle mode and capped at 32767 so the qint16 cannot wrap.
    BatchIfCount = qint16(qMin(BatchIfCount + 1, 32767));
    if (playing() && !BatchIfBegin(BatExpr))
        askOrHalt(GetText(kTextIfError) + NewLine() + ShownName(BatExpr) + NewLine() + GetText(kTextContinue),
                  kTextIfTitle);
}

void MenuBatchIfElse(const CommandCall &call) {
    controlCommand(call, 0, nullptr, [] {
        const bool matched = BatchIfElse();
        // Also refused when no If is open (counter below 1), even if BatchIfElse matched.
        if (!matched || BatchIfCount < 1) askOrHalt(GetText(kTextElseError), kTextIfTitle);
    });
}

// While playing, If End has no action beyond reading its options.
void MenuBatchIfEnd(const CommandCall &call) { controlCommand(call, -1, &BatchIfCount, {}, true); }

void MenuBatchForBegin(const CommandCall &call) {
    controlCommand(call, 1, &BatchForCount, [] {
        // Start and end are evaluated in place, so the globals keep the evaluated text; the step
        // is converted as it stands.
        BatchEvaluateValue(BatVarValue);
        BatchEvaluateValue(BatLoop);
        const qint16 start = BatchStrictInteger16(BatVarValue);
        const qint16 end = BatchStrictInteger16(BatLoop);
        const qint16 step = BatchStrictInteger16(BatStep);
        BatchForBegin(BatVarName, start, end, step);
    });
}

void MenuBatchForEnd(const CommandCall &call) {
    controlCommand(call, -1, &BatchForCount, [] {
        if (!BatchForEnd()) askOrHalt(GetText(kTextForEndError), kTextForEndTitle);
    });
}

// A label definition has nothing to do when played; it only reads and records its options.
void MenuBatchLabelDefine(const CommandCall &call) { controlCommand(call, 0, nullptr, {}); }

void MenuBatchLabelGoto(const CommandCall &call) {
    controlCommand(call, 0, nullptr, [] {
        if (!BatchGotoLabel(BatLabel)) askOrHalt(ShownName(BatLabel) + GetText(kTextLabelNotFound), kTextGotoTitle);
    });
}

BatchMenuItems BatchMenuEnabling() {
    BatchMenuItems items;
    switch (BatchMode) {
        case kBatchIdle:
            items.play = true;
            items.recordEditDebug = true;
            items.stop = false;
            items.commands = false;
            break;
        case kBatchRecording:
            items.play = true;
            items.recordEditDebug = false;
            items.stop = true;
            items.commands = true;
            // E.g. after one If Begin is recorded, BatchIfCount is 1 and the Else and End items
            // are enabled.
            items.ifElseEnd = BatchIfCount > 0;
            items.forEnd = BatchForCount > 0;
            break;
        case kBatchPlaying:
        case kBatchHalted:
        case kBatchDebugging:
            items.play = false;
            items.recordEditDebug = false;
            items.stop = true;
            items.commands = false;
            break;
        default:
            ErrorMessage(GetText(kTextUnknownMode), QStringLiteral("FormMain.MenuBatch_Click"));
            break;
    }
    return items;
}

void MenuBatch() {
    const BatchMenuItems items = BatchMenuEnabling();
    if (batchMenuOpened) batchMenuOpened(items);
}

void BatchCloseLine() {
    // When no level is left to pop, the play loop sees the end-of-file state.
    if (!BatchPopLevel(true)) BatchMode = kBatchEndOfFile;
}
