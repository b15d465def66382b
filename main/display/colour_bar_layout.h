// Where the cells and labels of a colour bar go: the classes of a colour
// table (pixel classes 0..255) laid side by side in a box, each as wide (or
// tall) as its share of the shown class range. Plain arithmetic in picture
// pixels; the child window's DrawColorbar paints what it places.
#pragma once

#include "formats/colour_table.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <vector>

// The box of the bar, as given (x1, y1 may lie right of or below x2, y2),
// and the part of the class range to show.
struct ColourBarBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float imageMin = 0;
    float imageMax = 255;
};

// One shown class: its entry in the table (from 0), its cell's start and
// end offsets along the bar, the cell in pixels and the middle of the cell
// along the bar (labels are centred there).
struct ColourBarCell {
    int entry = 0;
    double start = 0;
    double end = 0;
    QRect cell;
    double middle = 0;
};

struct ColourBarLayout {
    bool horizontal = true;
    int tx = 0, ty = 0;      // the inset, -1, 0 or 1 on each axis
    int vmin = 0, vmax = 0;  // the shown class range
    double k = 1;            // pixels per class
    int barStart = 0;        // x of a horizontal bar's start, y of a vertical one's
    std::vector<ColourBarCell> cells;
};

// Lays out the bar over the first `classes` entries of `table` (bounded by
// its size). Throws std::runtime_error ("Overflow") when a class bound or
// range limit does not round into 0..255 or the shown range is empty (the
// limits cut off every class).
ColourBarLayout LayOutColourBar(const engine::ClassTable &table, int classes, const ColourBarBox &box);

// Where a label of `width` x `height` pixels goes for a cell: above a
// horizontal bar, centred on the cell, `rowHeight` above the bar's top;
// right of a vertical bar, half the width of "X" off its right edge, centred
// on the cell. The point is the label's top left corner.
QPointF ColourBarLabelAt(const ColourBarLayout &layout, const ColourBarCell &cell, const ColourBarBox &box,
                         double width, double height, int rowHeight, int widthOfX);
