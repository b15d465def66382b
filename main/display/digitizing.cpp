/*
 * Turns the comma-separated coordinate text of a digitizing command into whole picture pixels. It
 * also turns the picked positions of a feature into BNA map text, built by the engine's header and
 * short-point formatters one CR LF line at a time.
 */
#include "display/digitizing.h"

#include "core/numbers.h"
#include "vector/bna.h"

#include <QStringList>

#include <cmath>
#include <string>

namespace digitizing {

namespace {

void addLine(QByteArray &text, const std::string &line) {
    text += QByteArray::fromStdString(line);
    text += "\r\n";
}

std::string header(const QString &primary, const QString &secondary, int count) {
    return engine::bna_header_text(primary.toStdString(), secondary.toStdString(), count);
}

std::string point(QPointF at) { return engine::bna_short_point_text(float(at.x()), float(at.y())); }

}  // namespace

QList<QPoint> PickedPixels(const QString &coordList) {
    const QStringList values = coordList.split(QLatin1Char(','));
    QList<QPoint> pixels;
    if (coordList.trimmed().isEmpty()) return pixels;
    // Example: "10.4,20.6,5" splits into three values. The pair gives (10, 21), and the lone 5 is
    // dropped because 2 + 1 < 3 fails.
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        pixels.append(
            QPoint(int(std::lround(leadingNumber(values[i]))), int(std::lround(leadingNumber(values[i + 1])))));
    return pixels;
}

Kind KindOf(const QString &command) {
    if (command == QLatin1String("Draw Map Point")) return Kind::Point;
    if (command == QLatin1String("Draw Map Line")) return Kind::Line;
    if (command == QLatin1String("Draw Map Region")) return Kind::Region;
    return Kind::Unknown;
}

QByteArray FeatureText(Kind kind, const QString &primary, const QString &secondary, const QList<QPointF> &positions) {
    QByteArray text;
    if (positions.isEmpty()) return text;
    const int n = int(positions.size());
    switch (kind) {
        case Kind::Point:
            // Each point is a record of its own: a header with count 1 and the point, on the same
            // line.
            for (const QPointF &at : positions) addLine(text, header(primary, secondary, 1) + "," + point(at));
            break;
        case Kind::Line:
            // A negative count marks a line. Three positions give a header with -3, then three
            // point lines.
            addLine(text, header(primary, secondary, -n));
            for (const QPointF &at : positions) addLine(text, point(at));
            break;
        case Kind::Region:
            addLine(text, header(primary, secondary, n + 1));
            for (const QPointF &at : positions) addLine(text, point(at));
            // Repeating the first position closes the ring, which is why the header counts n + 1:
            // three positions write four points.
            addLine(text, point(positions.front()));
            break;
        case Kind::Unknown:
            break;
    }
    return text;
}

}  // namespace digitizing
