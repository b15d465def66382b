/*
 * Computes a colour bar's geometry from a class table. First the class range is found by rounding
 * every shown bound to 0..255, then clipped to the image limits. The scale k (pixels per class)
 * and the inset come from the box. Each class inside the limits then gets a cell that starts one
 * pixel after the previous one ends. ColourBarLabelAt places labels from the resulting cell
 * middles.
 */
#include "display/colour_bar_layout.h"

#include "display/legend_layout.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A class bound or limit as a whole class number 0..255 (halves to even).
int classNumber(double value) {
    // Halves go to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = roundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < 0 || rounded > 255)
        throw std::runtime_error(numberErrorText(NumberError::Overflow).toStdString());
    return static_cast<int>(rounded);
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

ColourBarLayout LayOutColourBar(const engine::ClassTable &table, int classes, const ColourBarBox &box) {
    ColourBarLayout layout;
    // Never reads past the table, whatever count the caller asks for.
    const int n = std::min<int>(classes, static_cast<int>(table.entries.size()));
    int vmin = 255;
    int vmax = 0;
    for (int i = 0; i < n; ++i) {
        const engine::ColorTableEntry &e = table.entries[std::size_t(i)];
        for (const float bound : {e.From, e.To}) {
            const int c = classNumber(bound);
            vmin = std::min(vmin, c);
            vmax = std::max(vmax, c);
        }
    }
    vmin = std::max(vmin, classNumber(box.imageMin));
    vmax = std::min(vmax, classNumber(box.imageMax));
    if (vmax < vmin) throw std::runtime_error(numberErrorText(NumberError::Overflow).toStdString());
    layout.vmin = vmin;
    layout.vmax = vmax;
    // The inset is one pixel inward when the box spans more than two pixels, 0 at exactly two, and
    // -1 when the box is given reversed.
    layout.tx = sign(box.x2 - box.x1 - 2);
    layout.ty = sign(box.y2 - box.y1 - 2);
    layout.horizontal = std::abs(box.x2 - box.x1) > std::abs(box.y2 - box.y1);
    if (vmax != vmin) {
        const int span = layout.horizontal ? box.x2 - box.x1 - 2 * layout.tx : box.y2 - box.y1 - 2 * layout.ty;
        // With equal limits k stays 1. For example, vmin 0, vmax 255 and a span of 255 pixels give
        // k = 1.
        layout.k = double(span) / double(vmax - vmin);
    }
    layout.barStart = layout.horizontal ? box.x1 + layout.tx : box.y1 + layout.ty;
    double o = 0;
    for (int i = 0; i < n; ++i) {
        const engine::ColorTableEntry &e = table.entries[std::size_t(i)];
        if (e.To < box.imageMin || e.From > box.imageMax) continue;
        ColourBarCell cell;
        cell.entry = i;
        cell.start = o;
        // With k = 1 and vmin 0, a class ending at 63 gets cell 0..63, and the next class starts
        // at 64.
        cell.end = (double(std::min(e.To, box.imageMax)) - vmin) * layout.k;
        cell.middle = layout.barStart + (cell.start + cell.end) / 2;
        const double a = layout.barStart + cell.start;
        const double b = layout.barStart + cell.end;
        cell.cell = layout.horizontal ? PixelBox(a, box.y1 + layout.ty, b, box.y2 - layout.ty)
                                      : PixelBox(box.x1 + layout.tx, a, box.x2 - layout.tx, b);
        layout.cells.push_back(cell);
        o = cell.end + 1;
    }
    return layout;
}

QPointF ColourBarLabelAt(const ColourBarLayout &layout, const ColourBarCell &cell, const ColourBarBox &box,
                         double width, double height, int rowHeight, int widthOfX) {
    // Horizontal labels sit above the topmost edge; vertical ones sit right of the rightmost edge,
    // whichever corner was given first.
    if (layout.horizontal) return QPointF(cell.middle - width / 2, std::min(box.y1, box.y2) - rowHeight);
    return QPointF(std::max(box.x1, box.x2) + widthOfX / 2.0, cell.middle - height / 2);
}
