// The border flood fill of the picture box: the area around a start pixel,
// bounded by pixels of one border colour, painted with a fill brush.
//
// The area is found span by span with a stack of seeds on the heap, so an
// area of any size and shape fills without deep recursion.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>

#include <vector>

// The pixels reachable from `start` through 4-connected neighbours whose
// colour (red, green, blue) is not `border`, one byte per pixel of `image`
// in rows (1: in the area). Empty when `start` lies outside the image or on
// the border colour.
std::vector<unsigned char> FloodArea(const QImage &image, QPoint start, QColor border);

// Paints the area around `start` up to `border` with `brush` (a hatch
// brush paints only its lines, its pattern anchored at the image's top
// left; no brush paints nothing). False when there was no area to fill.
bool BorderFloodFill(QImage &image, QPoint start, QColor border, const QBrush &brush);
