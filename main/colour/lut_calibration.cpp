/*
 * Converts between pixel classes and calibrated values, and chooses how many decimals the values
 * show. Each kSteps row carries a step together with its digit pattern: DisplayStepFor picks a
 * row, StepPattern finds that step's pattern again by exact comparison, and FormatValue passes the
 * pattern to FormatNumber.
 */
#include "colour/lut_calibration.h"

#include "core/number_format.h"
#include "core/numbers.h"

#include <array>
#include <cmath>

namespace colour {

namespace {

struct StepRow {
    double step;
    const char *pattern;
};

// From the coarsest step to the finest.
constexpr std::array<StepRow, 4> kSteps = {{
    {1, "#####0"},
    {0.1, "#####0.0"},
    {0.01, "#####0.0#"},
    {0.001, "#####0.0##"},
}};

constexpr double kLargestClass = 9007199254740992.0;  // 2^53

}  // namespace

bool UsableSlope(double slope) { return std::isfinite(slope) && slope != 0; }

double DisplayStepFor(double slope) {
    const double span = 255 * slope;
    // For slope 0.05, 255 * 0.05 = 12.75 selects 0.1. Since 0.1 is coarser than 0.05, the loop
    // moves on to 0.01.
    std::size_t index = span >= 100 ? 0 : span >= 10 ? 1 : span >= 1 ? 2 : 3;
    while (index + 1 < kSteps.size() && kSteps[index].step > std::fabs(slope)) ++index;
    return kSteps[index].step;
}

QString StepPattern(double step) {
    for (const StepRow &row : kSteps)
        if (row.step == step) return QLatin1String(row.pattern);
    return {};
}

QString FormatValue(double value, double step, QChar point) {
    const QString pattern = StepPattern(step);
    if (pattern.isEmpty()) return {};
    return FormatNumber(value, pattern, point);
}

QString FunctionLabel(const Calibration &calibration, double step, QChar point) {
    return QStringLiteral("V = ") + FormatValue(calibration.intercept, step, point) + QStringLiteral(" + ") +
           FormatValue(calibration.slope, step, point) + QStringLiteral(" * C");
}

std::optional<qint64> ClassOfValue(double value, const Calibration &calibration) {
    // With intercept 10 and slope 0.5, the value 11.25 gives (11.25 - 10) / 0.5 = 2.5, which
    // rounds to class 2.
    const double position = roundHalfEven((value - calibration.intercept) / calibration.slope);
    if (!std::isfinite(position) || std::fabs(position) > kLargestClass) return std::nullopt;
    return qint64(position);
}

}  // namespace colour
