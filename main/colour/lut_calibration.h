// The calibration of the calibrated colour-table editor: an image's pixel
// class C (0..255) stands for the value V = intercept + slope * C. The
// editor shows every bound as V in a display step of 1, 0.1, 0.01 or 0.001
// and converts back to class numbers when it saves.
#pragma once

#include "core/seam.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

namespace colour {

struct Calibration {
    double slope = 1;
    double intercept = 0;
};

// Reads the slope and intercept of an image's header; nothing when the
// header cannot be read, which the reader has reported with the engine's
// own message (none is left pending). The program binds the processing
// library's header loader; tests put their own in place.
using CalibrationReader = std::function<std::optional<Calibration>(const QString &image)>;
inline Seam<CalibrationReader> calibrationReader;

// True when values can be edited with this slope: finite and not zero
// (saving and the colour bar divide by it).
bool UsableSlope(double slope);

// The display step for a slope: 255 * slope of at least 100 gives 1, of at
// least 10 gives 0.1, of at least 1 gives 0.01, anything else (a negative
// slope included) 0.001. A step coarser than the slope itself is refined to
// the next of these that is not, down to 0.001, so that neighbouring
// classes never show the same value.
double DisplayStepFor(double slope);

// The digit pattern of a step ("#####0", "#####0.0", "#####0.0#",
// "#####0.0##"); empty for any other step.
QString StepPattern(double step);

// A value in the display format of `step`: rounded to the last shown
// decimal, `point` as decimal mark, no thousands separators, a leading minus
// when negative. Empty for a step that is none of the four.
QString FormatValue(double value, double step, QChar point);

// "V = " intercept " + " slope " * C", both in the display format.
QString FunctionLabel(const Calibration &calibration, double step, QChar point);

// The class number of a value, rounded to a whole number (halves to even);
// nothing when it is not finite or beyond +-2^53.
std::optional<qint64> ClassOfValue(double value, const Calibration &calibration);

}  // namespace colour
