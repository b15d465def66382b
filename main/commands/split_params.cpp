/*
 * Reads a command's parameter text back into the parameter variables, following the rows of the
 * option set held by the command's record. fieldOfRow tells which field each row starts at, and
 * the row's read kind says how that field is taken. Failures inside are thrown as SplitFailure (or
 * a standard exception) and turned into a single ErrorMessage at splitParameters. The first
 * failing row therefore ends the split, and variables already assigned keep their new values.
 * coordPairsOf gathers coordinate pairs, and collectCoordPairs stores them in DrawCoords.
 */
#include "split_params.h"

#include "commands/option_sets.h"

#include "current_command.h"
#include "parameter_lookup.h"
#include "project_state.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/shown_name.h"

namespace veldra::commands {

namespace {

constexpr int kTextUnknownOption = 8680;  // "Unknown option in GetOptionParameters -"
const char *const kSplitRoutine = "Params.GetOptionsParameters";

struct SplitFailure {
    QString message;
};

bool collectCoordPairs(const QString &parameters, int k);

// A key with no parameter variable throws, naming the key, so a mistyped key in an option set
// surfaces as an error.
ParamRef variableOf(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (!ref) throw SplitFailure{QStringLiteral("No parameter variable named ") + QLatin1String(key)};
    return *ref;
}

// whole chooses assignFromText over assignFromField; a rejected value throws with the assignment's
// own error text.
void assign(const char *key, const QString &field, bool whole) {
    QString error;
    const ParamRef ref = variableOf(key);
    if (!(whole ? assignFromText(ref, field, &error) : assignFromField(ref, field, &error))) throw SplitFailure{error};
}

bool batchOrProject() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging || ProjectOpen; }

// Reads one row's field (two for a corner row) back into its variables.
void readRow(const OptionRowDef &row, int field, const QString &parameters) {
    // A corner row reads fields field and field+1 into its two keys and ignores its read kind.
    if (row.pairKeys[0]) {
        assign(row.pairKeys[0], optionValueOf(parameters, field), false);
        assign(row.pairKeys[1], optionValueOf(parameters, field + 1), false);
        return;
    }
    const QString value = optionValueOf(parameters, field);
    switch (row.read) {
        case FieldRead::Never:
            return;
        case FieldRead::InBatchOrProject:
            // Outside a playing or debugging batch and with no project open, the field is skipped
            // and the variable keeps its value.
            if (!batchOrProject()) return;
            break;
        case FieldRead::Coordinates:
            // A coordinate list past the field limit is reported as a number overflow.
            if (!collectCoordPairs(parameters, field)) throw SplitFailure{numberErrorText(NumberError::Overflow)};
            return;
        case FieldRead::Letter:
            assign(row.key, YesNoToLetter(value), false);
            return;
        case FieldRead::WholeNumber:
            assign(row.key, value, true);
            return;
        case FieldRead::Value:
            break;
    }
    assign(row.key, value, false);
    // alsoKey receives the text of key as stored after conversion, so the two variables agree.
    if (row.alsoKey) assign(row.alsoKey, paramText(variableOf(row.key)), true);
}

}  // namespace

// For example, with k=3 and fields 3 to 7 being "1","2","3","4","", the result is "1,2,3,4". The
// check fails once k reaches 32767 with every pair so far filled, since k+1 would leave the range.
std::optional<QString> coordPairsOf(const QString &parameters, int k) {
    QString coords;
    for (;;) {
        if (k + 1 > 32767) return std::nullopt;
        const QString x = optionValueOf(parameters, k);
        const QString y = optionValueOf(parameters, k + 1);
        // A pair with only one half filled ends the list and is dropped.
        if (x.isEmpty() || y.isEmpty()) break;
        if (!coords.isEmpty()) coords += QLatin1Char(',');
        coords += x + QLatin1Char(',') + y;
        k += 2;
    }
    return coords;
}

}  // namespace veldra::commands

using namespace veldra::commands;

namespace veldra::commands {
namespace {

// DrawCoords := the coordinate pairs from field k on (cleared first);
// false on a field number that leaves the 16-bit range.
bool collectCoordPairs(const QString &parameters, int k) {
    // DrawCoords is cleared before the range check, so an overflow leaves it empty. If no such
    // variable exists, the pairs are still checked but stored nowhere. std::get throws if the
    // variable is not text, and that exception is caught as std::exception in splitParameters.
    const auto target = parameterVariable(QStringLiteral("DrawCoords"));
    QString *drawCoords = target ? std::get<QString *>(*target) : nullptr;
    if (drawCoords) drawCoords->clear();
    const auto coords = coordPairsOf(parameters, k);
    if (!coords) return false;
    if (drawCoords) *drawCoords = *coords;
    return true;
}

void splitParameters(const QString &name, const CommandRecord *record, const QString &parameters) {
    try {
        const OptionSetDef *set = record != nullptr ? record->fields : nullptr;
        // A null record, or an option set without readBack, assigns nothing and is reported with
        // text 8680 and the shown name.
        if (set == nullptr || !set->readBack) {
            ErrorMessage(GetText(kTextUnknownOption) + ShownName(name));
            return;
        }
        if (set->splitNotImplemented) {
            NotImplemented();
            return;
        }
        // Rows are read in order. The keys in splitClears are emptied only after every row has
        // succeeded.
        for (std::size_t k = 0; k < set->rows.size(); ++k) readRow(set->rows[k], fieldOfRow(*set, k), parameters);
        for (const char *key : set->splitClears) assign(key, QString(), true);
    } catch (const SplitFailure &failure) {
        ErrorMessage(failure.message, QString::fromLatin1(kSplitRoutine));
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(kSplitRoutine));
    }
}

}  // namespace
}  // namespace veldra::commands

void GetOptionsParameters(const CommandCall &call) {
    // A call without a record reports under the name the stored text gave (unknownName).
    splitParameters(call.record != nullptr ? call.name() : call.unknownName, call.record, call.parameters);
}
