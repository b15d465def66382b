#include "commands/option_sets.h"

#include "commands/command_record.h"
#include "current_command.h"
#include "get_options.h"
#include "number_text.h"
#include "options_form.h"
#include "parameter_lookup.h"
#include "picker_choices.h"
#include "process_options.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/settings_store.h"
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
    ErrorMessage(GetText(kTextFunctionNotFound) + name, QString::fromLatin1(kSelectRoutine));
    SelectResult = false;
}

const OptionSetDef *findOptionSet(const std::vector<OptionSetDef> &table, const QString &name) {
    for (const OptionSetDef &set : table)
        for (const char *setName : set.names)
            if (name == QLatin1String(setName)) return &set;
    return nullptr;
}

void runOptionSetOf(const std::vector<OptionSetDef> &table, const QString &name) {
    if (const OptionSetDef *set = findOptionSet(table, name))
        runOptionSet(*set);
    else
        reportFunctionNotFound(name);
}

void runOptionSet(const OptionSetDef &set) {
    if (!set.field1isFile) SetField1isFile(false);

    std::array<QString, 2> working;
    if (set.step == SetStep::FourCategories) setText("NrOfCategories", QStringLiteral("4"));
    if (set.step == SetStep::BitmapCorners) {
        working[0] = cornerText("BmpGeoX1", "BmpGeoY1");
        working[1] = cornerText("BmpGeoX2", "BmpGeoY2");
    }

    ParamSlots values = dummySlots();
    int row = 0;
    for (const OptionRowDef &rowDef : set.rows) {
        const ParamRef ref =
            rowDef.key ? variableOf(rowDef.key) : ParamRef(&working.at(std::size_t(rowDef.workingText)));
        SetupOptionField(row,
                         promptOf(rowDef),
                         ref,
                         rowDef.type,
                         rowDef.choices ? rowDef.choices() : QString::fromLatin1(rowDef.list));
        if (set.yesNoLetters && rowDef.type == YesNoType)
            FormOpts().rows[std::size_t(row)].text = LetterToYesNo(paramText(ref));
        SetOptionRowMultiValue(row, rowDef.multiValue);
        SetOptionRowCoordinatePair(row, rowDef.workingText >= 0 && set.step == SetStep::BitmapCorners);
        if (rowDef.setsFieldListKind) FieldListKind = QStringLiteral("Fields");
        if (rowDef.setsRowListKind) FieldListKind = QStringLiteral("Rows");
        values[std::size_t(row)] = ref;
        ++row;
    }

    int16_t count = int16_t(set.rows.size());
    SelectResult = GetOptions(count, values, set.fromBatch);

    if (set.yesNoLetters)
        for (std::size_t k = 0; k < set.rows.size(); ++k)
            if (set.rows[k].type == YesNoType) {
                QString error;
                if (!assignFromText(values[k], YesNoToLetter(paramText(values[k])), &error))
                    throw SetFailure(error.toStdString());
            }

    // The set's own step runs whatever GetOptions returned.
    switch (set.step) {
        case SetStep::None:
        case SetStep::FourCategories:
            break;
        case SetStep::ImageWindowReset:
            for (const char *key : {"ImgX1", "ImgY1", "ImgX2", "ImgY2"}) setText(key, QStringLiteral("0"));
            break;
        case SetStep::BitmapCorners:
            readCorner(working[0], 1, "BmpGeoX1");
            readCorner(working[0], 2, "BmpGeoY1");
            readCorner(working[1], 1, "BmpGeoX2");
            readCorner(working[1], 2, "BmpGeoY2");
            break;
    }

    if (ShouldSaveParameters())
        for (const char *key : set.savedKeys) SaveParameter(QString::fromLatin1(key), paramText(variableOf(key)));
}

}  // namespace veldra::commands

using namespace veldra::commands;

namespace {

// SelectOptions for a name and the record that has it (null: none).
bool selectOptions(const QString &name, const CommandRecord *command) {
    CurrentFunction = name;
    SelectResult = true;
    SaveParametersPressed = false;
    try {
        if (command == nullptr || command->options == nullptr) {
            reportFunctionNotFound(name);
        } else {
            FormOpts().helpContext = command->help;
            command->options(name);
        }
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(kSelectRoutine));
        SelectResult = false;
    }
    return SelectResult;
}

}  // namespace

bool SelectOptions(const QString &name) { return selectOptions(name, FindCommand(name)); }

bool SelectOptions(const CommandRecord &command) { return selectOptions(QString::fromLatin1(command.name), &command); }

// The Edit commands take no parameters.
void SelectEditOptions(const QString &) {}

// The catalog commands are not built yet.
void SelectCatalogOptions(const QString &) { NotImplemented(); }
