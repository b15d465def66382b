/*
 * Checks the stored thresholds with ThresholdCheck and, when they pass, sends them to the
 * processing library as "lower,upper,percent", reporting a failed check or a missing export under
 * Params.ApplyStoredThreshold.
 */
#include "core/stored_threshold.h"

#include "core/error_reporter.h"
#include "core/mvp5_calls.h"
#include "core/parameters.h"
#include "core/text_fallback.h"

namespace {

// The messages of the checks, with their English wording for a string
// table that lacks them.
struct ThresholdMessage {
    qint16 textId;
    const char *english;
};
// Each id ThresholdCheck can return has one entry here, so a failure always finds its wording.
constexpr ThresholdMessage kMessages[] = {
    {8591, "Lower threshold is out of range (0-255)"},
    {8592, "Upper threshold is out of range (0-255)"},
    {8593, "Stats percentage is out of range (0-100)"},
    {8594, "Lower threshold must be lower than upper threshold"},
};

}  // namespace

// The checks run in order, so the first failure wins: lower 300 with upper -1 gives 8591, not
// 8592.
qint16 ThresholdCheck(qint16 lower, qint16 upper, qint16 percent) {
    if (lower < 0 || lower > 255) return 8591;
    if (upper < 0 || upper > 255) return 8592;
    if (percent < 0 || percent > 100) return 8593;
    if (lower > upper) return 8594;
    return 0;
}

void ApplyStoredThreshold() {
    // The values 0, 0 and 50 send nothing at all, not even a check.
    if (StaLower == 0 && StaUpper == 0 && StaPercent == 50) return;
    if (const qint16 failure = ThresholdCheck(StaLower, StaUpper, StaPercent)) {
        for (const ThresholdMessage &m : kMessages)
            if (m.textId == failure)
                ErrorMessage(GetTextOr(m.textId, m.english), QStringLiteral("Params.ApplyStoredThreshold"));
        return;
    }
    const QString parameters =
        QString::number(StaLower) + u',' + QString::number(StaUpper) + u',' + QString::number(StaPercent);
    try {
        // A nonzero answer ends here; only an answer of 0 goes on to ReportProcessDllError.
        if (MVP5(ProcessFunction)("Process Threshold", LibraryBytes(parameters).constData()) != 0) return;
    } catch (const MissingExport &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Params.ApplyStoredThreshold"));
        return;
    }
    ReportProcessDllError();
}
