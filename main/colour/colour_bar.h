// The arithmetic of the calibrated editor's colour bar and histogram, in
// twips (15 to a pixel; the window converts only to draw). The colour bar
// has one column per class, as wide as the class's calibrated extent; the
// user drags a column border to move a class's upper bound, and reads the
// class and value under the pointer while the button is held. The
// histogram is 256 bars, one per pixel class.
#pragma once

#include "colour/class_ranges.h"
#include "colour/lut_calibration.h"

#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace colour {

// A drag shorter than this moves no border.
constexpr int kLeastDragTwips = 30;
// A class narrower than this (empty or reversed) is drawn this wide.
constexpr int kNarrowestBarTwips = 10;
constexpr int kNarrowBarTwips = 100;
// The colour bar takes mouse input only below this many classes.
constexpr int kMostDraggableClasses = 25;

// The column widths for the classes' To values over a bar `barWidth` twips
// wide: one pixel class is barWidth / 255 twips rounded (halves to even); a
// class ends at that unit times the class position of its To, the first
// starting at the bar's left edge. A width under 10 twips becomes 100.
// Throws EditorError("Overflow") when a width does not fit 16 bits.
std::vector<qint16> ComputeBarWidths(const std::vector<double> &toValues, const Calibration &calibration, int barWidth,
                                     int separator = 0);

// The calibrated value at `position` twips of a bar `barWidth` wide.
double BarPositionToValue(double position, int barWidth, const Calibration &calibration);

// The pointer readout: "C = " the class at x rounded (halves to even),
// " / V = " its value in the display format.
QString PointerReadout(double x, int barWidth, const Calibration &calibration, double step, QChar point);

// The first class (from 1) whose cumulative width reaches x; nothing when
// x lies beyond the last.
std::optional<int> ClassAtPosition(double x, const std::vector<qint16> &widths);

// The class whose right border a drag from `downX` to `upX` moved, judged
// by the widths of the last rebuild: nothing for a drag under 30 twips, a
// position beyond the bar, or a drag to the right inside the first class.
std::optional<int> DraggedClass(int downX, double upX, const std::vector<qint16> &widths);

// The histogram plot in an inner area of the given size: a failed check
// gives the number of the text to report, otherwise one box per pixel
// class (empty height for the smallest count).
struct HistogramPlot {
    qint16 errorText = 0;
    std::vector<QRectF> bars;
};
HistogramPlot PlanHistogram(const Histogram &counts, double innerWidth, double innerHeight, double lastLabelWidth,
                            double textHeight);

}  // namespace colour
