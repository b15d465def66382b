/*
 * Runs a command's parameter dialog from a table of its rows (OptionSetDef) and hands back the
 * call with the shared parameter text. SelectOptions resets the shared state, looks up the call's
 * set and runs either the set's own procedure or runOptionSet. runOptionSet sets up one dialog row
 * for each asked row, calls GetOptions, converts shown texts back to stored ones, reads the
 * corners and saves parameters. Helpers throw their failures, and the top turns them into one
 * error message and a false result.
 */
#include "commands/option_sets.h"

#include "command_seams.h"
#include "commands/command_record.h"
#include "current_command.h"
#include "get_options.h"
#include "number_text.h"
#include "options_form.h"
#include "parameter_lookup.h"
#include "picker_choices.h"
#include "process_options.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/tokenizer.h"

#include <array>
#include <stdexcept>

namespace veldra::commands {

namespace {

constexpr int kTextFunctionNotFound = 8363;  // "Function not found -"
const char *const kSelectRoutine = "Options.SelectOptions";

// A failure inside an option set, reported by SelectOptions.
struct SetFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key with no parameter variable fails the whole selection through SetFailure, which
// selectOptions catches.
ParamRef variableOf(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (!ref) throw SetFailure(std::string("No parameter variable named ") + key);
    return *ref;
}

void setText(const char *key, const QString &text) {
    QString error;
    if (!assignFromText(variableOf(key), text, &error)) throw SetFailure(error.toStdString());
}

float floatOf(const char *key) {
    const ParamRef ref = variableOf(key);
    // Only a float pointer in the ParamRef is accepted, so any other kind of variable fails the
    // selection.
    if (auto p = std::get_if<float *>(&ref)) return **p;
    throw SetFailure(std::string("Not a single precision variable: ") + key);
}

// A corner text "x,y" from two single precision variables.
QString cornerText(const char *x, const char *y) {
    return standardText(floatOf(x)) + QLatin1Char(',') + standardText(floatOf(y));
}

// Token n of a corner text read as a single precision number; a missing
// token gives 0, a token that is not a number fails.
void readCorner(const QString &corner, int n, const char *key) {
    const QString token = GetToken(corner, QStringLiteral(","), n);
    QString error;
    // A blank token is read as "0". A token with text goes unchanged to assignFromText, which may
    // reject it.
    if (!assignFromText(variableOf(key), token.trimmed().isEmpty() ? QStringLiteral("0") : token, &error))
        throw SetFailure(error.toStdString());
}

// A row's prompt: its fixed text, or the text of its id.
QString promptOf(const OptionRowDef &row) {
    return (row.fixedPrompt ? QString::fromLatin1(row.fixedPrompt) : GetText(qint16(row.prompt))) +
           QLatin1String(row.promptSuffix);
}

}  // namespace

void reportFunctionNotFound(const QString &name) {
    ErrorMessage(GetText(kTextFunctionNotFound) + ShownName(name), QString::fromLatin1(kSelectRoutine));
    SelectResult = false;
}

// Field numbers start at 1 and count every row of the set, asked or not, with a corner row taking
// two fields. For rows plain, corner, plain, row 2 starts at field 4. An index past the last row
// gives the field after all rows.
int fieldOfRow(const OptionSetDef &set, std::size_t row) {
    int field = 1;
    for (std::size_t k = 0; k < row && k < set.rows.size(); ++k) field += set.rows[k].pairKeys[0] ? 2 : 1;
    return field;
}

std::vector<OptionRowDef> carriedRows(const OptionSetDef &set) {
    std::vector<OptionRowDef> carried;
    for (const OptionRowDef &row : set.rows)
        if (!row.asked && row.read != FieldRead::Never) carried.push_back(row);
    return carried;
}

int imageWindowField(const OptionSetDef &set) {
    for (std::size_t k = 0; k < set.rows.size(); ++k)
        if (set.rows[k].imageWindow) return fieldOfRow(set, k);
    return 0;
}

int bitmapWindowField(const OptionSetDef &set) {
    for (std::size_t k = 0; k < set.rows.size(); ++k)
        if (set.rows[k].bitmapWindow) return fieldOfRow(set, k);
    return 0;
}

void recordedOnly(const OptionSetDef &, const CommandCall &) {
    SelectResult = true;
    if (BatchMode == kBatchRecording) recordBatchCommand(CurrentFunction, 0, dummySlots());
}

void notImplementedSet(const OptionSetDef &, const CommandCall &) { NotImplemented(); }

void withoutParameters(const OptionSetDef &, const CommandCall &) {}

void runOptionSet(const OptionSetDef &set, const CommandCall &call) {
    if (!set.field1isFile) SetField1isFile(false);

    // The working texts of the corner rows, one per row.
    std::array<QString, kOptionRows> working;
    // Assigned before the rows are set up, so a row bound to NrOfCategories starts from 4.
    if (set.step == SetStep::FourCategories) setText("NrOfCategories", QStringLiteral("4"));

    ParamSlots values = dummySlots();
    std::vector<const OptionRowDef *> shown;
    for (const OptionRowDef &rowDef : set.rows) {
        if (!rowDef.asked) continue;
        const std::size_t row = shown.size();
        if (rowDef.pairKeys[0]) working.at(row) = cornerText(rowDef.pairKeys[0], rowDef.pairKeys[1]);
        // A row with a key edits its variable directly. A corner row without one edits its working
        // text, built just above from the pair: x 10.5 and y 20 give "10.5,20".
        const ParamRef ref = rowDef.key ? variableOf(rowDef.key) : ParamRef(&working.at(row));
        SetupOptionField(int(row),
                         promptOf(rowDef),
                         ref,
                         rowDef.type,
                         rowDef.choices ? rowDef.choices() : QString::fromLatin1(rowDef.list));
        // These rewrite only the row's shown text. After GetOptions, the variables are set back to
        // letters and stored names.
        if (set.yesNoLetters && rowDef.type == YesNoType) FormOpts().rows[row].text = LetterToYesNo(paramText(ref));
        if (rowDef.languageName) FormOpts().rows[row].text = ShownLanguageName(paramText(ref));
        SetOptionRowMultiValue(int(row), rowDef.multiValue);
        SetOptionRowCoordinatePair(int(row), rowDef.pairKeys[0] != nullptr);
        if (rowDef.refusesShownFiles && rowDef.key != nullptr)
            SetOptionRowSavedKind(int(row), QString::fromLatin1(rowDef.key));
        if (rowDef.setsFieldListKind) FieldListKind = QStringLiteral("Fields");
        if (rowDef.setsRowListKind) FieldListKind = QStringLiteral("Rows");
        values[row] = ref;
        shown.push_back(&rowDef);
    }

    // Whether the values come from a played line or the command line rather
    // than from the dialog alone.
    const bool fromLine =
        ParamsPreloaded || (set.fromBatch && (BatchMode == kBatchPlaying || BatchMode == kBatchDebugging));
    int16_t count = int16_t(shown.size());
    SelectResult = GetOptions(call, count, values, set.fromBatch, carriedRows(set));

    if (set.yesNoLetters)
        for (std::size_t k = 0; k < shown.size(); ++k)
            if (shown[k]->type == YesNoType) {
                QString error;
                if (!assignFromText(values[k], YesNoToLetter(paramText(values[k])), &error))
                    throw SetFailure(error.toStdString());
            }

    for (std::size_t k = 0; k < shown.size(); ++k)
        if (shown[k]->languageName) {
            QString error;
            if (!assignFromText(values[k], StoredLanguageName(paramText(values[k])), &error))
                throw SetFailure(error.toStdString());
        }

    // The set's own steps run whatever GetOptions returned. A corner is two
    // values of a line, which its one row cannot take: the corners are read
    // from the parameter text the line gave.
    for (std::size_t k = 0; k < shown.size(); ++k)
        if (shown[k]->pairKeys[0]) {
            // From a line, the field is found from the row's place in set.rows, since the
            // parameter text holds every row, and the two fields are joined into "x,y". Otherwise
            // the working text the dialog left is read.
            if (fromLine && SelectResult) {
                const int field = fieldOfRow(set, std::size_t(shown[k] - set.rows.data()));
                working.at(k) = optionValueOf(CurrentParameters, field) + QLatin1Char(',') +
                                optionValueOf(CurrentParameters, field + 1);
            }
            readCorner(working.at(k), 1, shown[k]->pairKeys[0]);
            readCorner(working.at(k), 2, shown[k]->pairKeys[1]);
        }
    if (set.step == SetStep::ImageWindowReset)
        for (const char *key : {"ImgX1", "ImgY1", "ImgX2", "ImgY2"}) setText(key, QStringLiteral("0"));

    // Saving comes after the conversions above, so the saved texts hold letters and stored
    // language names, not the shown forms.
    if (ShouldSaveParameters())
        for (const char *key : set.savedKeys) SaveParameter(QString::fromLatin1(key), paramText(variableOf(key)));
}

}  // namespace veldra::commands

using namespace veldra::commands;

namespace {

// SelectOptions for a call: its record (null: none) names the set, and a
// played command's values come from its parameter text.
bool selectOptions(const CommandCall &call) {
    // An unknown command has no record, so its name comes from unknownName and the error can still
    // name it.
    const QString name = call.record != nullptr ? call.name() : call.unknownName;
    CurrentFunction = name;
    // Reset before any set runs, so a procedure that leaves them untouched yields success and no
    // save request.
    SelectResult = true;
    SaveParametersPressed = false;
    try {
        const OptionSetDef *set = call.record != nullptr ? call.record->fields : nullptr;
        // A missing record, a record without a set, and a set marked not selectable are each
        // reported as function not found.
        if (set == nullptr || !set->selectable) {
            reportFunctionNotFound(name);
        } else {
            FormOpts().helpContext = call.record->help;
            SetField1isFile(set->field1isFile);
            if (set->procedure)
                set->procedure(*set, call);
            else
                runOptionSet(*set, call);
        }
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(kSelectRoutine));
        SelectResult = false;
    }
    return SelectResult;
}

}  // namespace

std::optional<CommandCall> SelectOptions(const CommandCall &call) {
    if (!selectOptions(call)) return std::nullopt;
    // Keeps the record but carries CurrentParameters, the shared parameter text as it stands after
    // the set ran.
    return CommandCall{.record = call.record, .parameters = CurrentParameters};
}

namespace option_sets {

using namespace veldra::commands;

// The first two are not selectable, so SelectOptions reports them as not found. editCommand
// succeeds without asking anything, and catalogCommand calls NotImplemented.
const OptionSetDef carriedOnly{.procedure = withoutParameters, .selectable = false};
const OptionSetDef fileOpenData{.procedure = withoutParameters, .selectable = false, .splitNotImplemented = true};
const OptionSetDef editCommand{.procedure = withoutParameters};
const OptionSetDef catalogCommand{.procedure = notImplementedSet, .readBack = false};

}  // namespace option_sets
