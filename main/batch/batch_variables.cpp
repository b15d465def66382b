/*
 * Expands %name% references in played lines and keeps the batch variables they name in BatchVars,
 * the list that the line store clears with its last level. BatchSubstituteVariables calls
 * BatchGetVariable for each reference. An undefined name is asked for in a one-row parameter
 * dialog, and the answer is defined at once. Answers saved from that dialog, and through
 * BatchSaveAnswer, live in a settings section under the variable's name. BatchSavedAnswer offers
 * them as the dialog's default.
 */
#include "batch_variables.h"

#include "batch_store.h"

#include "commands/current_command.h"
#include "commands/field_types.h"
#include "commands/get_options.h"
#include "commands/options_form.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <vector>

namespace {

constexpr qint16 kTextSelfReference = 9149;  // "Batch variable %1 refers to itself: ..."
constexpr qint16 kTextLineTooLong = 9150;    // "Batch variable %1 makes the line too long: ..."
constexpr qint16 kTextVariableValue = 4411;  // "Variable value"
const QString kSubstituteRoutine = QStringLiteral("Batchwrk.BatchSubstituteVariables");
// A line grown past this has run away (values that double at every step).
constexpr qsizetype kMaxLineLength = 1 << 20;
// So many references in one line can only come from values that keep
// bringing new ones.
constexpr int kMaxReferences = 100000;

// Asks for an undefined variable's value with one text row.
QString askForVariable(const QString &name) {
    using namespace veldra::commands;
    // The dialog works on the shared BatVar globals, so the name, the offered value and the prompt
    // are set here before GetOptions reads them.
    BatVarName = name;
    BatVarValue = BatchSavedAnswer(name, BatVarValue);
    BatVarPrompt = GetText(kTextVariableValue) + QStringLiteral(" - ") + name;
    SetField1isFile(false);
    SetupOptionField(0, BatVarPrompt, ParamRef(&BatVarValue), StringType, QString());
    ParamSlots valueSlots = dummySlots();
    valueSlots[0] = &BatVarValue;
    int16_t n = 1;
    // Cleared first, so that a Save press left over from an earlier dialog does not store this
    // variable's values.
    SaveParametersPressed = false;
    GetOptions(CommandCall{}, n, valueSlots, false);  // a Cancel halts the play; the variable is still defined
    if (SaveParametersPressed) {
        SaveParameter(QStringLiteral("BatVarName"), BatVarName);
        SaveParameter(QStringLiteral("BatVarPrompt"), BatVarPrompt);
        SaveParameter(QStringLiteral("BatVarValue"), BatVarValue);
    }
    // The field's value is returned even after a Cancel, so the caller defines the variable with
    // it.
    return BatVarValue;
}

// A value inserted into the line being expanded: [.., end) holds it.
struct Expansion {
    QString name;
    // Moved by each later replacement made before it, so it keeps marking where this value's text
    // ends.
    qsizetype end;
};
}  // namespace

QString BatchSavedAnswer(const QString &name, const QString &defaultValue) {
    // An empty name reads nothing from the settings store.
    if (name.isEmpty()) return defaultValue;
    return ReadSetting(*OpenSettingsStore(), kBatchVariablesSection, name, defaultValue);
}

void BatchSaveAnswer(const QString &name, const QString &value) {
    if (name.isEmpty()) return;
    WriteSetting(*OpenSettingsStore(), kBatchVariablesSection, name, value);
}

QString BatchGetVariable(const QString &name) {
    for (const BatchVariable &variable : BatchVars)
        if (variable.Name == name) return variable.Value;
    // Only reached when no variable has this exact name, so each name is asked for at most once
    // per stack.
    const QString value = askForVariable(name);
    BatchSetVariable(name, value);
    return value;
}

bool BatchSetVariable(const QString &name, const QString &value) {
    for (BatchVariable &variable : BatchVars)
        if (variable.Name == name) {
            variable.Value = value;
            return true;
        }
    BatchVars.append({name, value});
    // BatchVarCount is 16-bit, so it stops at 32767 while the list keeps growing.
    BatchVarCount = qint16(qMin<qsizetype>(BatchVars.size(), 32767));
    return false;
}

bool BatchSubstituteVariables(QString &line) {
    bool used = false;
    std::vector<Expansion> open;  // the values being scanned, innermost last
    qsizetype p = 0;
    for (int references = 0;; ++references) {
        const qsizetype first = line.indexOf(QLatin1Char('%'), p);
        if (first < 0) break;
        const qsizetype second = line.indexOf(QLatin1Char('%'), first + 1);
        if (second < 0) break;
        while (!open.empty() && open.back().end <= first) open.pop_back();
        const QString name = line.mid(first + 1, second - first - 1);
        QString value;
        if (name.isEmpty()) {
            // "%%" becomes one "%" and is not pushed, so no value is opened for it.
            value = QStringLiteral("%");
        } else {
            for (const Expansion &e : open)
                if (e.name == name) {
                    ErrorMessage(
                        GetTextOr(kTextSelfReference, "Batch variable %1 refers to itself: its expansion was stopped")
                            .arg(ShownName(name)),
                        kSubstituteRoutine);
                    return used;
                }
            value = BatchGetVariable(name);
            used = true;
        }
        const qsizetype removed = second - first + 1;
        // The line is left partly expanded, up to this reference.
        if (line.size() - removed + value.size() > kMaxLineLength || references >= kMaxReferences) {
            ErrorMessage(
                GetTextOr(kTextLineTooLong, "Batch variable %1 makes the line too long: its expansion was stopped")
                    .arg(ShownName(name)),
                kSubstituteRoutine);
            return used;
        }
        line.replace(first, removed, value);
        const qsizetype delta = value.size() - removed;
        for (Expansion &e : open) e.end += delta;
        if (!name.isEmpty()) open.push_back({name, first + value.size()});
        // Rescans the inserted value. Example: X is "=%Y%" and Y is "1". Then "a %X% b" becomes "a
        // =%Y% b", with X ending at 7. The scan finds Y at 3, and the line becomes "a =1 b", with
        // X ending at 5.
        p = first + 1;
    }
    return used;
}

bool BatchHasOperator(const QString &text) {
    // Each character of text is looked up in this set, and the first hit answers true.
    static const QString operators = QStringLiteral("*/+=-()%<>@");
    for (const QChar c : text)
        if (operators.contains(c)) return true;
    return false;
}
