/*
 * Turns the picture box's numeric drawing settings into Qt painting objects: dash numbers into pen
 * styles, line style numbers into a dash and width pair, and fill numbers into brushes. DrawPen
 * combines a dash number and a width into a finished pen.
 */
#include "core/draw_styles.h"

#include <algorithm>

Qt::PenStyle DashStyleOf(qint16 drawStyle) {
    switch (drawStyle) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

LineStyleSettings LineStyleRule(qint16 lineStyle) {
    // Style 7 gives solid (0) at width 4; style 5, the smallest here, gives width 2.
    if (lineStyle >= 5) return {0, static_cast<qint16>(lineStyle - 3)};
    if (lineStyle < 0) return {0, 1};
    return {lineStyle, 1};
}

QPen DrawPen(const QColor &colour, qint16 drawStyle, qint16 drawWidth) {
    const int width = std::max<int>(1, drawWidth);
    QPen pen(colour, width, DashStyleOf(drawStyle), Qt::SquareCap, Qt::MiterJoin);
    // A one-pixel pen is made cosmetic, so it stays one device pixel wide under any painter
    // scaling.
    if (width == 1) pen.setCosmetic(true);
    return pen;
}

QBrush FillBrush(qint16 fillStyle, const QColor &colour) {
    switch (fillStyle) {
        case kFillSolid:
            return QBrush(colour, Qt::SolidPattern);
        case kFillHorizontalLine:
            return QBrush(colour, Qt::HorPattern);
        case kFillVerticalLine:
            return QBrush(colour, Qt::VerPattern);
        case kFillUpwardDiagonal:
            return QBrush(colour, Qt::BDiagPattern);
        case kFillDownwardDiagonal:
            return QBrush(colour, Qt::FDiagPattern);
        case kFillCross:
            return QBrush(colour, Qt::CrossPattern);
        case kFillDiagonalCross:
            return QBrush(colour, Qt::DiagCrossPattern);
        default:
            return QBrush(Qt::NoBrush);
    }
}
