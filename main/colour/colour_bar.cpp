/*
 * Converts between class bounds, calibrated values and twip positions on the colour bar, and plans
 * the boxes of the histogram. ComputeBarWidths produces the column widths that ClassAtPosition and
 * DraggedClass later walk, so both must be given the widths of the same rebuild.
 * BarPositionToValue and PointerReadout invert that mapping: a position becomes one of 255 pixel
 * classes across the bar, and then the value class × slope + intercept. Widths that do not fit 16
 * bits raise EditorError.
 */
#include "colour/colour_bar.h"

#include "colour/colour_grid.h"
#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace colour {

namespace {

constexpr int kPixelClasses = 255;
// These start the count extremes beyond any count, so the first count replaces them.
constexpr float kUnsetMaximum = -999999.875f;
constexpr float kUnsetMinimum = 999999.875f;
constexpr double kPlotMargin = 0;

constexpr qint16 kTextMaxMinNotSet = 8566;
constexpr qint16 kTextAllSame = 8522;
constexpr qint16 kTextTwoFields = 8567;
constexpr qint16 kTextNoRoomForLabels = 8568;
constexpr qint16 kTextNoRoomForAxis = 8569;
constexpr qint16 kTextNotWide = 8570;
constexpr qint16 kTextNotHigh = 8571;

// Rounds halves to even and refuses infinities and values outside the qint16 range.
qint16 widthOf(double twips) {
    const double rounded = roundHalfEven(twips);
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<qint16>::max() ||
        rounded < std::numeric_limits<qint16>::min())
        throw EditorError("Overflow");
    return qint16(rounded);
}

}  // namespace

std::vector<qint16> ComputeBarWidths(const std::vector<double> &toValues, const Calibration &calibration, int barWidth,
                                     int separator) {
    // The unit is rounded, so a 3825-twip bar gives 15 twips per class. A bar under about 128
    // twips gives a unit of 0, and every column then becomes 100 twips wide.
    const double unit = roundHalfEven(double(barWidth) / kPixelClasses);
    std::vector<qint16> widths;
    widths.reserve(toValues.size());
    double sum = 0;
    for (std::size_t i = 0; i < toValues.size(); ++i) {
        // This inverts the calibration to find the pixel-class position of the To value.
        const double position = (toValues[i] - calibration.intercept) / calibration.slope;
        const double x = unit * position;
        // Each later width is the distance from the columns already placed, separators included.
        // This keeps rounding errors from adding up. With unit 15 and positions 10 and 30, the
        // widths are 150 and 300.
        qint16 width = widthOf(i == 0 ? x : x - sum);
        // The widened width is counted into sum, so the columns after it shift right.
        if (width < kNarrowestBarTwips) width = kNarrowBarTwips;
        widths.push_back(width);
        sum += width + separator;
    }
    return widths;
}

double BarPositionToValue(double position, int barWidth, const Calibration &calibration) {
    return (position / barWidth * kPixelClasses) * calibration.slope + calibration.intercept;
}

QString PointerReadout(double x, int barWidth, const Calibration &calibration, double step, QChar point) {
    const double c = x * kPixelClasses / barWidth;
    const double v = c * calibration.slope + calibration.intercept;
    return QStringLiteral("C = ") + QString::number(qint64(roundHalfEven(c))) + QStringLiteral(" / V = ") +
           FormatValue(v, step, point);
}

std::optional<int> ClassAtPosition(double x, const std::vector<qint16> &widths) {
    double sum = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        sum += widths[i];
        // The comparison is inclusive: an x exactly on a border belongs to the class on its left.
        if (sum >= x) return int(i) + 1;
    }
    return std::nullopt;
}

std::optional<int> DraggedClass(int downX, double upX, const std::vector<qint16> &widths) {
    if (std::fabs(upX - downX) < kLeastDragTwips) return std::nullopt;
    const std::optional<int> k = ClassAtPosition(upX, widths);
    if (!k) return std::nullopt;
    // A drag to the right ends in the class past the moved border, so the border belongs to k - 1.
    // Example: with widths 100 and 100, dragging from 90 to 150 gives k 2 and class 1.
    const int moved = upX > downX ? *k - 1 : *k;
    if (moved < 1) return std::nullopt;
    return moved;
}

HistogramPlot PlanHistogram(const Histogram &counts, double innerWidth, double innerHeight, double lastLabelWidth,
                            double textHeight) {
    HistogramPlot plot;
    float maximum = kUnsetMaximum, minimum = kUnsetMinimum;
    for (qint32 count : counts) {
        maximum = std::max(maximum, float(count));
        minimum = std::min(minimum, float(count));
    }
    const int points = int(counts.size());
    if (maximum == kUnsetMaximum || minimum == kUnsetMinimum) {
        plot.errorText = kTextMaxMinNotSet;
    } else if (maximum == minimum) {
        plot.errorText = kTextAllSame;
    } else if (points <= 1) {
        plot.errorText = kTextTwoFields;
    } else if (innerWidth < double(qint64(roundHalfEven(lastLabelWidth)) / 2)) {
        plot.errorText = kTextNoRoomForLabels;
    } else if (2 * textHeight > innerHeight) {
        plot.errorText = kTextNoRoomForAxis;
    }
    if (plot.errorText != 0) return plot;
    const double x0 = kPlotMargin, x1 = innerWidth - kPlotMargin;
    if (x1 < x0) {
        plot.errorText = kTextNotWide;
        return plot;
    }
    // Each of the 256 slots is dx wide, and its box fills the middle 80%. Heights are measured up
    // from y0, so the smallest count has height 0.
    const double dx = (x1 - x0) / points;
    const double y0 = innerHeight - kPlotMargin;
    if (y0 < kPlotMargin) {
        plot.errorText = kTextNotHigh;
        return plot;
    }
    const double scale = (y0 - kPlotMargin) / (double(maximum) - double(minimum));
    double x = x0;
    for (qint32 count : counts) {
        const double y = y0 - (double(float(count)) - minimum) * scale;
        plot.bars.push_back(QRectF(QPointF(x + 0.1 * dx, y), QPointF(x + 0.9 * dx, y0)));
        x += dx;
    }
    return plot;
}

}  // namespace colour
