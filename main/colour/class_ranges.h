// The Ranges menu of the colour-table editor: class bounds and legends from
// an image's 256-class histogram, from the values of a data-table field, or
// from a minimum, maximum and interval. The image and user methods keep the
// colours of existing rows and give new rows black; the map methods leave
// the colour cells alone. The map methods read the shared parameter
// variables (ColorTableNumColors, LegRange, LegScaleFactor) and the range
// DataValueMin..DataValueMax that DataLoad and LegendMaxMinOK left.
#pragma once

#include "colour/colour_grid.h"

#include <QList>
#include <QString>

#include <array>

namespace colour {

using Histogram = std::array<qint32, 256>;

// Why a method refused to run; the grid is unchanged then.
enum class RangeRefusal {
    None,
    ClassCount,      // N outside 1..255 for an image method
    LogarithmRange,  // a minimum below 0 or a maximum not above 0
    TooFewValues,    // percentiles: fewer than half a value per class
};

// The image methods; N classes (1..255, else ClassCount).
RangeRefusal RangesImagesIntervals(ColourGrid &grid, const Histogram &counts, int n);
// Throws EditorError("Overflow") when the counts sum beyond 32 bits.
RangeRefusal RangesImagesQuantiles(ColourGrid &grid, const Histogram &counts, int n);
void RangesImagesValues(ColourGrid &grid, const Histogram &counts);

// The map methods, on the loaded values, N = ColorTableNumColors (already
// checked by the caller).
void RangesMapsIntervals(ColourGrid &grid);
RangeRefusal RangesMapsLogLinear(ColourGrid &grid);
RangeRefusal RangesMapsPercentiles(ColourGrid &grid, const QList<float> &values);
void RangesMapsValues(ColourGrid &grid, const QList<float> &values);

// The user methods: at most 256 classes.
void RangesUserIntervals(ColourGrid &grid, float minimum, float maximum, float interval);
void RangesUserValues(ColourGrid &grid, float minimum, float maximum, float interval);

// Clear: every class row's From and To become 0 and its legend empty.
void ClearRanges(ColourGrid &grid);

// The power of ten for a scale factor: below 50 gives 10, below 500 100,
// and so on to 1000000 below 5000000; from 5000000 on text 8542 is reported
// and the answer is 0.
double DetermineScale(double value);

// Sizes the grid for N classes of a map method: N + 1 rows, or N + 2 with a
// first row documenting the scale factor when LegScaleFactor holds a number
// of 2 or more not above DataValueMax (it then becomes that power of ten;
// otherwise it is emptied when it held a number). True when the row was
// added, so the classes start at row 2.
bool AdjustforScaleFactor(ColourGrid &grid);

}  // namespace colour
