// Hands the stored thresholds of "Process Threshold" to the processing
// library at start-up, so that later statistics commands use them.
#pragma once

#include <QString>

#include <functional>

// The two calls of the processing library that this needs, as function
// objects so the core does not load the library itself.
struct ThresholdEngine {
    // ProcessFunction: 1 when the command ran, 0 when an error is pending.
    std::function<int(const QString &name, const QString &parameters)> processFunction;
    // ProcessGetDllError: hands out (and clears) the pending message and
    // routine label.
    std::function<void(QString &message, QString &routine)> getDllError;
};

// When StaLower, StaUpper and StaPercent are not 0, 0 and 50: checks them as
// the "Process Threshold" command does (both thresholds 0..255, the
// percentage 0..100, lower not above upper) and reports the first failing
// check with "Params.ApplyStoredThreshold" without sending anything; else
// sends "Process Threshold" with "lower,upper,percent". A refusal is fetched
// from the library at once and reported with its own message and routine, so
// no stale error is left pending for the next command.
void ApplyStoredThreshold(const ThresholdEngine &engine);
