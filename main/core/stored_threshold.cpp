#include "core/stored_threshold.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/text_fallback.h"
#include "core/parameters.h"

namespace {

struct ThresholdCheck {
    bool (*fails)();
    qint16 textId;
    const char *english;
};

// The checks of the "Process Threshold" command, in its order.
const ThresholdCheck kChecks[] = {
    {[] { return StaLower < 0 || StaLower > 255; }, 8591, "Lower threshold is out of range (0-255)"},
    {[] { return StaUpper < 0 || StaUpper > 255; }, 8592, "Upper threshold is out of range (0-255)"},
    {[] { return StaPercent < 0 || StaPercent > 100; }, 8593, "Stats percentage is out of range (0-100)"},
    {[] { return StaLower > StaUpper; }, 8594, "Lower threshold must be lower than upper threshold"},
};

}  // namespace

void ApplyStoredThreshold(const ThresholdEngine &engine) {
    if (StaLower == 0 && StaUpper == 0 && StaPercent == 50) return;
    for (const ThresholdCheck &check : kChecks) {
        if (check.fails()) {
            ErrorMessage(GetTextOr(check.textId, check.english), QStringLiteral("Params.ApplyStoredThreshold"));
            return;
        }
    }
    const QString parameters =
        QString::number(StaLower) + u',' + QString::number(StaUpper) + u',' + QString::number(StaPercent);
    if (!engine.processFunction) return;
    if (engine.processFunction(QStringLiteral("Process Threshold"), parameters) != 0) return;
    QString message, routine;
    if (engine.getDllError) engine.getDllError(message, routine);
    ErrorMessage(message, routine);
}
