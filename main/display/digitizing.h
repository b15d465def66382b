// Digitized map features: the picked points of "Draw Map Point", "Draw Map
// Line" and "Draw Map Region" as BNA map text (the engine's BNA unit in its
// short number form, names as given, lines ending with CR LF).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

namespace digitizing {

// The picture pixels of a coordinate list: the values taken in pairs, read
// as numbers and rounded to whole pixels, a lone last value ignored.
QList<QPoint> PickedPixels(const QString &coordList);

enum class Kind { Point, Line, Region, Unknown };
Kind KindOf(const QString &command);

// The text of a feature of `kind` with the positions (x longitude, y
// latitude): one point line per position; a line's header with -n and its
// n positions; a region's header with n + 1, its positions and the first
// one again. Empty for no positions or an unknown kind.
QByteArray FeatureText(Kind kind, const QString &primary, const QString &secondary, const QList<QPointF> &positions);

}  // namespace digitizing
