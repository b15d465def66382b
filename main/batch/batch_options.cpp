#include "batch_options.h"

#include "batch_line.h"
#include "batch_load_input.h"
#include "batch_recording.h"
#include "batch_store.h"
#include "batch_variables.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/get_options.h"
#include "commands/option_sets.h"
#include "commands/options_form.h"
#include "commands/process_options.h"

using namespace veldra::commands;

namespace {

constexpr qint16 kTextVariableName = 4410;    // "Variable name"
constexpr qint16 kTextVariableValue = 4411;   // "Variable value"
constexpr qint16 kTextUserPrompt = 4420;      // "User prompt"
constexpr qint16 kTextDefaultValue = 4421;    // "Default value (optional)"
constexpr qint16 kTextPossibleValues = 4430;  // "List of possible values"

OptionRowDef row(int prompt, const char *key, OptionTypeCode type = StringType, bool multiValue = false) {
    OptionRowDef r;
    r.prompt = prompt;
    r.type = type;
    r.key = key;
    r.multiValue = multiValue;
    return r;
}

const std::vector<OptionSetDef> &batchOptionSets() {
    static const std::vector<OptionSetDef> sets = {
        {{{"Batch Record", "MenuBatchNew"}}, false, {row(4400, "BatName", NoExistFileType)}, {"BatName"}},
        {{{"Batch Play", "MenuBatchRun"}}, true, {row(4400, "BatName", ExistFileType)}, {"BatName"}},
        {{{"Batch Debug", "MenuBatchDebug"}}, true, {row(4400, "BatName", ExistFileType)}, {"BatName"}},
        {{{"Batch Edit", "MenuBatchEdit"}}, true, {row(4400, "BatName", ExistFileType)}, {"BatName"}},
        {{{"Batch Variable Set", "MenuBatchVariableSet"}},
         false,
         {row(4410, "BatVarName"), row(4411, "BatVarValue")},
         {"BatVarName", "BatVarValue"}},
        {{{"Batch Label Define", "MenuBatchLabelDefine"}}, false, {row(4440, "BatLabel")}, {"BatLabel"}},
        {{{"Batch Label Goto", "MenuBatchLabelGoto"}}, false, {row(4440, "BatLabel")}, {"BatLabel"}},
        {{{"Batch If Begin", "MenuBatchIfBegin"}}, false, {row(4450, "BatExpr")}, {"BatExpr"}},
        {{{"Batch For Begin", "MenuBatchForBegin"}},
         false,
         {row(4410, "BatVarName"), row(4460, "BatVarValue"), row(4461, "BatLoop"), row(4462, "BatStep")},
         {"BatVarName", "BatVarValue", "BatLoop", "BatStep"}},
        {{{"Batch For Each", "MenuBatchForEach"}},
         false,
         {row(4410, "BatVarName"), row(4470, "BatVarValue")},
         {"BatVarName", "BatVarValue"}},
        {{{"Batch Build List", "MenuBatchBuildList"}},
         false,
         {row(4480, "ListName", NoExistFileType), row(4481, "BatList", MultiFileType, true)},
         {"ListName", "BatList"}},
    };
    return sets;
}

// The commands whose sets only record their line while recording.
const QStringList &recordOnlyCommands() {
    static const QStringList names = {QStringLiteral("Batch Pause"),
                                      QStringLiteral("Batch If Else"),
                                      QStringLiteral("Batch If End"),
                                      QStringLiteral("Batch For End")};
    return names;
}

bool playing() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging; }

void setHelp(const char *menuItem) { FormOpts().helpContext = helpContextOf(menuItem); }

void saveVariableKeys(bool withAnswer) {
    SaveParameter(QStringLiteral("BatVarName"), BatVarName);
    SaveParameter(QStringLiteral("BatVarPrompt"), BatVarPrompt);
    SaveParameter(QStringLiteral("BatVarValue"), BatVarValue);
    if (withAnswer) BatchSaveAnswer(BatVarName, BatVarValue);
}

// The three definition rows of the variable dialogs.
bool defineVariable(qint16 valuePrompt) {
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

void variablePrompt() {
    setHelp("MenuBatchVariablePrompt");
    if (BatchMode == kBatchRecording || playing()) {
        BatVarValue = BatchSavedAnswer(BatVarName, BatVarValue);
        SelectResult = defineVariable(kTextDefaultValue);
        if (ShouldSaveParameters()) saveVariableKeys(true);
    }
    if (playing()) {
        BatVarValue = BatchSavedAnswer(BatVarName, BatVarValue);
        const QString prompt = BatVarPrompt.trimmed().isEmpty()
                                   ? GetText(kTextVariableValue) + QStringLiteral(" - ") + BatVarName
                                   : BatVarPrompt;
        SelectResult = askVariable(prompt);
        if (ShouldSaveParameters()) saveVariableKeys(true);
    }
}

void variableList() {
    setHelp("MenuBatchVariableList");
    if (BatchMode == kBatchRecording || BatchMode == kBatchDebugging)
        SelectResult = defineVariable(kTextPossibleValues);
    if (playing()) {
        const QString prompt =
            BatVarPrompt.trimmed().isEmpty() ? GetText(kTextPossibleValues) + BatVarName : BatVarPrompt;
        SelectResult = askVariable(prompt);
    }
}

}  // namespace

void SelectBatchOptions(const QString &name) {
    SetField1isFile(false);
    const char *topic = nullptr;
    if (const OptionSetDef *set = findOptionSet(batchOptionSets(), name, &topic)) {
        if (set->field1isFile) SetField1isFile(true);
        runOptionSet(*set, topic);
    } else if (name == QLatin1String("Batch Variable Prompt")) {
        variablePrompt();
    } else if (name == QLatin1String("Batch Variable List")) {
        variableList();
    } else if (recordOnlyCommands().contains(name)) {
        setHelp(("MenuBatch" + QString(name).remove(QStringLiteral("Batch ")).remove(QLatin1Char(' ')))
                    .toLatin1()
                    .constData());
        if (BatchMode == kBatchRecording) recordBatchCommand(CurrentFunction, 0, dummySlots());
    } else if (name == QLatin1String("Batch Close")) {
        setHelp("MenuBatchClose");
    } else if (name == QLatin1String("Batch Add")) {
        NotImplemented();
    } else {
        reportFunctionNotFound(name);
    }
}

void InstallBatchRuntime() {
    registerOptionGroup(QStringLiteral("Batch"), SelectBatchOptions);
    batchInputLoader.bind(BatchLoadInput);
    batchCommandRecorder.bind(BatchRecordCommand);
    batchLineSplitter.bind(BatchSplitLine);
    batchLineAppender.bind([](const QString &line) { BatchAppendLine(line); });
}
