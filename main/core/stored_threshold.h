// Hands the stored thresholds of "Process Threshold" to the processing
// library at start-up, so that later statistics commands use them.
#pragma once

#include <QtGlobal>

// The one range check of the thresholds, which the "Process Threshold"
// dialog and the start-up both make: the text id of the first check the
// values fail (8591 lower threshold outside 0..255, 8592 upper threshold
// outside 0..255, 8593 percentage outside 0..100, 8594 lower above upper),
// or 0 when they pass.
qint16 ThresholdCheck(qint16 lower, qint16 upper, qint16 percent);

// When StaLower, StaUpper and StaPercent are not 0, 0 and 50: checks them
// with ThresholdCheck and reports a failing check with
// "Params.ApplyStoredThreshold" without sending anything; else
// sends "Process Threshold" with "lower,upper,percent". A refusal is fetched
// from the library at once and reported with its own message and routine, so
// no stale error is left pending for the next command. A missing export is
// reported with "Params.ApplyStoredThreshold".
void ApplyStoredThreshold();
