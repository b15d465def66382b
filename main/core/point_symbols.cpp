/*
 * Draws one of eight small point markers centred on a pixel, with a one-pixel pen and antialiasing
 * off. Three helpers turn a zero-reach line, square or circle into a single drawPoint, so a size
 * of 0 or 1 still marks the centre pixel. DrawPointSymbol saves the painter, sets the pen with no
 * brush, rounds the centre, takes h as the reach and picks the figure by style. Only the filled
 * styles set a brush, and restore puts everything back.
 */
#include "core/point_symbols.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// A line between two pixels, both ends drawn.
void line(QPainter &p, int x1, int y1, int x2, int y2) {
    // Equal ends are drawn as one point, as when h is 0 and every stroke of a symbol collapses
    // onto the centre.
    if (x1 == x2 && y1 == y2)
        p.drawPoint(x1, y1);
    else
        p.drawLine(x1, y1, x2, y2);
}

// The outline (and, with a brush, the inside) of the square from (x - h,
// y - h) to (x + h, y + h), both corners drawn.
void square(QPainter &p, int x, int y, int h) {
    // With a one-pixel pen, a rectangle of width 2h covers x - h through x + h: h = 5 gives
    // QRect(cx - 5, cy - 5, 10, 10), reaching 5 pixels each way.
    if (h == 0)
        p.drawPoint(x, y);
    else
        p.drawRect(QRect(x - h, y - h, 2 * h, 2 * h));
}

void circle(QPainter &p, int x, int y, int radius) {
    if (radius == 0)
        p.drawPoint(x, y);
    else
        p.drawEllipse(QPoint(x, y), radius, radius);
}

}  // namespace

void DrawPointSymbol(QPainter &picture, float x, float y, const QColor &colour, qint16 style, qint16 size) {
    picture.save();
    picture.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    picture.setPen(pen);
    picture.setBrush(Qt::NoBrush);

    // lround sends halves away from zero, so x = 2.5 lands on pixel 3.
    const int cx = int(std::lround(x));
    const int cy = int(std::lround(y));
    const int h = size / 2;

    switch (style) {
        case kPointSquare:
            square(picture, cx, cy, h);
            break;
        case kPointCircle:
            circle(picture, cx, cy, h);
            break;
        case kPointTriangle:
            // Screen y grows downwards, so the apex (cx, cy - h) is on top and the base runs along
            // cy + h.
            line(picture, cx - h, cy + h, cx, cy - h);
            line(picture, cx + h, cy + h, cx, cy - h);
            line(picture, cx - h, cy + h, cx + h, cy + h);
            break;
        case kPointCross:
            line(picture, cx - h, cy + h, cx + h, cy - h);
            line(picture, cx - h, cy - h, cx + h, cy + h);
            break;
        case kPointFilledSquare:
            // Set only for this case; the restore below drops it again.
            picture.setBrush(colour);
            square(picture, cx, cy, h);
            break;
        case kPointFilledCircle:
            picture.setBrush(colour);
            circle(picture, cx, cy, h);
            break;
        case kPointDiamond:
            line(picture, cx, cy - h, cx + h, cy);
            line(picture, cx + h, cy, cx, cy + h);
            line(picture, cx, cy + h, cx - h, cy);
            line(picture, cx - h, cy, cx, cy - h);
            break;
        default:  // plus, also for any number outside 0 to 7
            line(picture, cx - h, cy, cx + h, cy);
            line(picture, cx, cy - h, cx, cy + h);
            break;
    }
    picture.restore();
}
