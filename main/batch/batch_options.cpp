/*
 * Defines the option sets of the batch commands: their prompt rows, value types, parameter keys
 * and, for the variable prompt and list commands, procedures that show their own dialogs according
 * to BatchMode. Those procedures ask the definition rows (name, prompt, default or possible
 * values) through defineVariable, or the user's question itself through askVariable, and store the
 * dialog's outcome in SelectResult. Values land directly in the BatVar globals bound to the rows;
 * saveVariableKeys writes them to the parameter store and keeps the answer under the variable's
 * name, so BatchSavedAnswer can offer it as the next default.
 */
#include "batch_options.h"

#include "batch_line.h"
#include "batch_recording.h"
#include "batch_store.h"
#include "batch_variables.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/get_options.h"
#include "commands/option_sets.h"
#include "commands/options_form.h"
#include "commands/process_options.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"

using namespace veldra::commands;

namespace {

constexpr qint16 kTextVariableName = 4410;    // "Variable name"
constexpr qint16 kTextVariableValue = 4411;   // "Variable value"
constexpr qint16 kTextUserPrompt = 4420;      // "User prompt"
constexpr qint16 kTextDefaultValue = 4421;    // "Default value (optional)"
constexpr qint16 kTextPossibleValues = 4430;  // "List of possible values"

using R = OptionRowDef;

const R kBatchFile{.prompt = 4400, .type = ExistFileType, .key = "BatName"};
const R kVariableName{.prompt = 4410, .type = StringType, .key = "BatVarName"};
const R kLabel{.prompt = 4440, .type = StringType, .key = "BatLabel"};

bool playing() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging; }

// withAnswer also keeps the value as this variable's saved answer, which BatchSavedAnswer later
// returns as its default.
void saveVariableKeys(bool withAnswer) {
    SaveParameter(QStringLiteral("BatVarName"), BatVarName);
    SaveParameter(QStringLiteral("BatVarPrompt"), BatVarPrompt);
    SaveParameter(QStringLiteral("BatVarValue"), BatVarValue);
    if (withAnswer) BatchSaveAnswer(BatVarName, BatVarValue);
}

// The three definition rows of the variable dialogs.
bool defineVariable(qint16 valuePrompt) {
    // Each row is bound to a global, so GetOptions writes the answers straight into BatVarName,
    // BatVarPrompt and BatVarValue.
    SetupOptionField(0, GetText(kTextVariableName), &BatVarName, StringType, QString());
    SetupOptionField(1, GetText(kTextUserPrompt), &BatVarPrompt, StringType, QString());
    SetupOptionField(2, GetText(valuePrompt), &BatVarValue, StringType, QString());
    ParamSlots valueSlots = dummySlots();
    valueSlots[0] = &BatVarName;
    valueSlots[1] = &BatVarPrompt;
    valueSlots[2] = &BatVarValue;
    int16_t n = 3;
    return GetOptions(n, valueSlots);
}

// The question of the variable dialogs: one row, shown even while playing.
bool askVariable(const QString &prompt) {
    SetupOptionField(0, prompt, &BatVarValue, StringType, QString());
    ParamSlots valueSlots = dummySlots();
    valueSlots[0] = &BatVarValue;
    int16_t n = 1;
    return GetOptions(n, valueSlots, false);
}

// Recording asks only the definition; playing and debugging ask the definition and then the
// question, and SelectResult holds the question's outcome.
void variablePrompt(const OptionSetDef &) {
    if (BatchMode == kBatchRecording || playing()) {
        // A saved answer for this variable replaces the default before the dialog shows it.
        BatVarValue = BatchSavedAnswer(BatVarName, BatVarValue);
        SelectResult = defineVariable(kTextDefaultValue);
        if (ShouldSaveParameters()) saveVariableKeys(true);
    }
    if (playing()) {
        BatVarValue = BatchSavedAnswer(BatVarName, BatVarValue);
        // A blank prompt falls back to the standard text, " - " and the variable name, e.g.
        // "Variable value - N" for N.
        const QString prompt = BatVarPrompt.trimmed().isEmpty()
                                   ? GetText(kTextVariableValue) + QStringLiteral(" - ") + BatVarName
                                   : BatVarPrompt;
        SelectResult = askVariable(prompt);
        if (ShouldSaveParameters()) saveVariableKeys(true);
    }
}

// Unlike variablePrompt: the definition is asked only while recording or debugging, playing asks
// only the question, and no saved answer is read or stored.
void variableList(const OptionSetDef &) {
    if (BatchMode == kBatchRecording || BatchMode == kBatchDebugging)
        SelectResult = defineVariable(kTextPossibleValues);
    if (playing()) {
        const QString prompt =
            BatVarPrompt.trimmed().isEmpty() ? GetText(kTextPossibleValues) + BatVarName : BatVarPrompt;
        SelectResult = askVariable(prompt);
    }
}

}  // namespace

namespace option_sets {

// NoExistFileType lets recording name a file that does not exist yet.
const OptionSetDef batchRecord{.field1isFile = false,
                               .rows = {{.prompt = 4400, .type = NoExistFileType, .key = "BatName"}},
                               .savedKeys = {"BatName"},
                               .readBack = false};
// "Batch Play" and "Batch Edit", whose lines a window's list may hold.
const OptionSetDef batchFile{.rows = {kBatchFile}, .savedKeys = {"BatName"}};
// Same row and key as batchFile, but with readBack off.
const OptionSetDef batchDebug{.rows = {kBatchFile}, .savedKeys = {"BatName"}, .readBack = false};
const OptionSetDef batchVariableSet{.field1isFile = false,
                                    .rows = {kVariableName, {.prompt = 4411, .type = StringType, .key = "BatVarValue"}},
                                    .savedKeys = {"BatVarName", "BatVarValue"},
                                    .readBack = false};
const OptionSetDef batchVariablePrompt{
    .field1isFile = false,
    .rows = {kVariableName,
             {.prompt = kTextUserPrompt, .type = StringType, .key = "BatVarPrompt"},
             {.prompt = kTextDefaultValue, .type = StringType, .key = "BatVarValue"}},
    .procedure = variablePrompt,
    .readBack = false};
const OptionSetDef batchVariableList{
    .field1isFile = false,
    .rows = {kVariableName,
             {.prompt = kTextUserPrompt, .type = StringType, .key = "BatVarPrompt"},
             {.prompt = kTextPossibleValues, .type = StringType, .key = "BatVarValue"}},
    .procedure = variableList,
    .readBack = false};
// "Batch Label Define" and "Batch Label Goto".
const OptionSetDef batchLabel{.field1isFile = false, .rows = {kLabel}, .savedKeys = {"BatLabel"}, .readBack = false};
const OptionSetDef batchIfBegin{.field1isFile = false,
                                .rows = {{.prompt = 4450, .type = StringType, .key = "BatExpr"}},
                                .savedKeys = {"BatExpr"},
                                .readBack = false};
const OptionSetDef batchForBegin{.field1isFile = false,
                                 .rows = {kVariableName,
                                          {.prompt = 4460, .type = StringType, .key = "BatVarValue"},
                                          {.prompt = 4461, .type = StringType, .key = "BatLoop"},
                                          {.prompt = 4462, .type = StringType, .key = "BatStep"}},
                                 .savedKeys = {"BatVarName", "BatVarValue", "BatLoop", "BatStep"},
                                 .readBack = false};
const OptionSetDef batchForEach{.field1isFile = false,
                                .rows = {kVariableName, {.prompt = 4470, .type = StringType, .key = "BatVarValue"}},
                                .savedKeys = {"BatVarName", "BatVarValue"},
                                .readBack = false};
// The list row is multi-value, so every chosen file is kept in BatList.
const OptionSetDef batchBuildList{
    .field1isFile = false,
    .rows = {{.prompt = 4480, .type = NoExistFileType, .key = "ListName"},
             {.prompt = 4481, .type = MultiFileType, .key = "BatList", .multiValue = true}},
    .savedKeys = {"ListName", "BatList"},
    .readBack = false};
// "Batch Pause", "Batch If Else", "Batch If End" and "Batch For End": the
// line is recorded while recording.
const OptionSetDef batchRecordedOnly{.field1isFile = false, .procedure = recordedOnly, .readBack = false};
// "Batch Close": nothing to ask, the line ends the current file.
const OptionSetDef batchClose{.field1isFile = false, .procedure = withoutParameters, .readBack = false};
const OptionSetDef batchAdd{.field1isFile = false, .procedure = notImplementedSet, .readBack = false};

}  // namespace option_sets
