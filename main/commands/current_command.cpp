/*
 * Holds the shared state of the command being gathered and reads single values out of its
 * comma-joined parameter text. EndCurrentCommand resets only the name and text and leaves every
 * flag as it was.
 */
#include "current_command.h"

QString CurrentFunction;
QString CurrentParameters;
bool SelectResult = false;
bool OptionsOK = false;
bool SaveParametersPressed = false;
bool ParamsPreloaded = false;
QString DummyOption;

void EndCurrentCommand() {
    CurrentFunction.clear();
    CurrentParameters.clear();
}

namespace veldra::commands {

// Skips k-1 commas and then cuts up to the next one: "a,b,c" with k=2 starts after the first comma
// and ends at the second, giving "b".
QString optionValueOf(const QString &parameters, int k) {
    qsizetype start = 0;
    for (int i = 1; i < k; ++i) {
        const qsizetype comma = parameters.indexOf(QLatin1Char(','), start);
        if (comma < 0) return {};
        start = comma + 1;
    }
    const qsizetype end = parameters.indexOf(QLatin1Char(','), start);
    return end < 0 ? parameters.mid(start) : parameters.mid(start, end - start);
}

ParamSlots dummySlots() {
    ParamSlots values;
    values.fill(&DummyOption);
    return values;
}

}  // namespace veldra::commands

QString GetOptionValue(int k) { return veldra::commands::optionValueOf(CurrentParameters, k); }
