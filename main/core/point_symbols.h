// The eight point symbols of "Draw Point", "Draw Map Point" and the point
// style picker, drawn with QPainter.
#pragma once

#include <QColor>
#include <QtGlobal>

class QPainter;

// Point symbol styles; any other number draws a plus.
enum PointStyleNumber : qint16 {
    kPointPlus = 0,
    kPointSquare = 1,
    kPointCircle = 2,
    kPointTriangle = 3,
    kPointCross = 4,
    kPointFilledSquare = 5,
    kPointFilledCircle = 6,
    kPointDiamond = 7,
};

// Draws one symbol centred at (x, y) (pixels, rounded to the nearest pixel)
// in `colour`: half its size h = size / 2 (fraction dropped) is the reach of
// its arms, corners or radius, so a size of 10 draws a plus reaching 5 pixels
// on each side and a size of 1 shrinks every figure to the centre pixel. The
// painter's pen, brush and hints are left as they were.
void DrawPointSymbol(QPainter &picture, float x, float y, const QColor &colour, qint16 style, qint16 size);
