#include "split_params.h"

#include "current_command.h"
#include "parameter_lookup.h"
#include "project_state.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"

namespace veldra::commands {

namespace {

constexpr int kTextUnknownOption = 8680;  // "Unknown option in GetOptionParameters -"
const char *const kSplitRoutine = "Params.GetOptionsParameters";

struct SplitFailure {
    QString message;
};

bool collectCoordPairs(const QString &parameters, int k);

ParamRef variableOf(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (!ref) throw SplitFailure{QStringLiteral("No parameter variable named ") + QLatin1String(key)};
    return *ref;
}

void runStep(const SplitStep &step, const QString &parameters) {
    if (step.onlyInBatchOrProject && !(BatchMode == kBatchPlaying || BatchMode == kBatchDebugging || ProjectOpen))
        return;
    QString error;
    switch (step.kind) {
        case SplitStep::Text:
        case SplitStep::Int:
        case SplitStep::Byte:
        case SplitStep::Single: {
            // The variable's own kind decides the conversion; the table's kind
            // documents it.
            if (!assignFromField(variableOf(step.key), optionValueOf(parameters, step.field), &error))
                throw SplitFailure{error};
            return;
        }
        case SplitStep::YesNo: {
            const ParamRef ref = variableOf(step.key);
            if (!assignFromField(ref, YesNoToLetter(optionValueOf(parameters, step.field)), &error))
                throw SplitFailure{error};
            return;
        }
        case SplitStep::DirectInt: {
            const ParamRef ref = variableOf(step.key);
            if (!assignFromText(ref, optionValueOf(parameters, step.field), &error)) throw SplitFailure{error};
            return;
        }
        case SplitStep::Copy: {
            const ParamRef from = variableOf(step.from);
            if (!assignFromText(variableOf(step.key), paramText(from), &error)) throw SplitFailure{error};
            return;
        }
        case SplitStep::Clear:
            if (!assignFromText(variableOf(step.key), QString(), &error)) throw SplitFailure{error};
            return;
        case SplitStep::Coords:
            if (!collectCoordPairs(parameters, step.field)) throw SplitFailure{numberErrorText(NumberError::Overflow)};
            return;
    }
}

}  // namespace

std::optional<QString> coordPairsOf(const QString &parameters, int k) {
    QString coords;
    for (;;) {
        if (k + 1 > 32767) return std::nullopt;
        const QString x = optionValueOf(parameters, k);
        const QString y = optionValueOf(parameters, k + 1);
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

// CollectCoordPairs on the given parameter text.
bool collectCoordPairs(const QString &parameters, int k) {
    const auto target = parameterVariable(QStringLiteral("DrawCoords"));
    QString *drawCoords = target ? std::get<QString *>(*target) : nullptr;
    if (drawCoords) drawCoords->clear();
    const auto coords = coordPairsOf(parameters, k);
    if (!coords) return false;
    if (drawCoords) *drawCoords = *coords;
    return true;
}

void splitParameters(const QString &name, const QString &parameters) {
    try {
        const SplitLayout *layout = findSplitLayout(name);
        if (!layout) {
            ErrorMessage(GetText(kTextUnknownOption) + name);
            return;
        }
        if (layout->notImplemented) {
            NotImplemented();
            return;
        }
        for (const SplitStep &step : layout->steps) runStep(step, parameters);
    } catch (const SplitFailure &failure) {
        ErrorMessage(failure.message, QString::fromLatin1(kSplitRoutine));
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(kSplitRoutine));
    }
}

}  // namespace
}  // namespace veldra::commands

bool CollectCoordPairs(int k) { return collectCoordPairs(CurrentParameters, k); }

void GetOptionsParameters(const QString &name) { splitParameters(name, CurrentParameters); }

void GetOptionsParameters(const CommandCall &call) { splitParameters(call.name(), call.parameters); }
