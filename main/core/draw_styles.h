// The pens and brushes of the picture box's drawing settings: the five dash
// styles, the line style rule of the drawing commands and the eight fill
// styles (solid, transparent and six hatch patterns).
#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QtGlobal>

// Fill styles of the picture box.
enum FillStyleNumber : qint16 {
    kFillSolid = 0,
    kFillTransparent = 1,
    kFillHorizontalLine = 2,
    kFillVerticalLine = 3,
    kFillUpwardDiagonal = 4,    // lines rising to the right, "/"
    kFillDownwardDiagonal = 5,  // lines falling to the right, "\"
    kFillCross = 6,
    kFillDiagonalCross = 7,
};

// Dash styles of the picture box: 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot; any other number draws solid.
Qt::PenStyle DashStyleOf(qint16 drawStyle);

// The dash style and pen width that a line style of the drawing commands
// asks for: 0..4 that dash style, 1 pixel wide; 5 or more solid and
// (style - 3) pixels wide; below 0 solid, 1 pixel.
struct LineStyleSettings {
    qint16 drawStyle = 0;
    qint16 drawWidth = 1;
};
LineStyleSettings LineStyleRule(qint16 lineStyle);

// The pen of a dash style and width (at least 1) in `colour`, with square
// ends: a line covers both of its end points, and lines that meet at a
// point join without a notch.
QPen DrawPen(const QColor &colour, qint16 drawStyle, qint16 drawWidth);

// The brush of a fill style in `colour`: solid, none (transparent, and any
// number outside 0..7), or a hatch pattern on a transparent ground.
QBrush FillBrush(qint16 fillStyle, const QColor &colour);
