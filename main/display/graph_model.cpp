/*
 * Keeps a graph's values in a flat table of PointCount points by SeriesCount series and draws them
 * as lines or as bars. Values come either from Resize and SetValue or from a comma-separated list
 * file read by GraphFileListLoad. Before drawing, GraphMaxMinReset and then GraphMaxMinUpdate set
 * the value range. GraphScaleFactors then turns that range, the window size and the font into the
 * plot frame, XStep and YScale. The drawing methods read those fields, so they need a successful
 * GraphScaleFactors first. Values at or below kGraphMissingBound are treated as missing.
 */
#include "display/graph_model.h"

#include "display/list_fields.h"

#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

constexpr qint16 kTextAllSame = 8522;
constexpr qint16 kTextTooFewColumns = 8560;
constexpr qint16 kTextColumnMismatch = 8561;
constexpr qint16 kTextTooFewRows = 8562;
constexpr qint16 kTextMaxMinNotSet = 8566;
constexpr qint16 kTextTooFewPoints = 8567;
constexpr qint16 kTextNotWideForLabels = 8568;
constexpr qint16 kTextNotHighForLabels = 8569;
constexpr qint16 kTextNotWide = 8570;
constexpr qint16 kTextNotHigh = 8571;

const QString kComma = QStringLiteral(",");

// A whole number of pixels, halved with truncation.
int half(double pixels) { return int(roundHalfEven(pixels)) / 2; }

int rounded(double pixels) { return int(roundHalfEven(pixels)); }

// A circle of radius 1.
void dot(QPainter &painter, double x, double y, const QColor &colour) {
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(x, y), 1.0, 1.0);
    // The brush is dropped so that later shapes drawn with this painter are not filled.
    painter.setBrush(Qt::NoBrush);
}

// Prints `text` in black with its top left corner at (left, top).
void print(QPainter &painter, double left, double top, const QString &text) {
    painter.setPen(Qt::black);
    // drawText places text by its baseline, so adding the ascent puts the text's top at `top`.
    painter.drawText(QPointF(left, top + painter.fontMetrics().ascent()), text);
}

int textHeight(const QFontMetrics &metrics) { return metrics.height(); }

}  // namespace

void GraphModel::Resize(qint16 n, qint16 m, float fill) {
    PointCount = n;
    SeriesCount = m;
    // Negative counts give an empty table but are still stored, so Value and SetValue then reject
    // every index. For Resize(3, 2, f), point j of series k sits at (j - 1) * 2 + (k - 1), so (3,
    // 2) is at index 5.
    values_ = QList<float>(qsizetype(qMax<qint16>(n, 0)) * qMax<qint16>(m, 0), fill);
}

float GraphModel::Value(int j, int k) const {
    // Indices are 1-based. Out-of-range indices give kGraphMissing instead of failing.
    if (j < 1 || j > PointCount || k < 1 || k > SeriesCount) return kGraphMissing;
    return values_.at(qsizetype(j - 1) * SeriesCount + (k - 1));
}

void GraphModel::SetValue(int j, int k, float value) {
    // A write out of range is ignored without any report.
    if (j < 1 || j > PointCount || k < 1 || k > SeriesCount) return;
    values_[qsizetype(j - 1) * SeriesCount + (k - 1)] = value;
}

// ---------------------------------------------------------------------------
// The list file

bool GraphModel::GraphFileListLoad(const QString &file) {
    const QString routine = QStringLiteral("FormSub.GraphFileListLoad");
    TextFileIn in;
    // When the file cannot be opened, the previous list stays as it was, because the fields are
    // cleared only after a successful open.
    if (!FileOpen(file, in)) return false;
    ListLines.clear();
    ListFirstColumn.clear();
    ListFirstRow.clear();
    ListRowCount = 0;
    ListColumnCount = 0;
    PointCount = 0;
    QString line;
    while (in.readLine(line)) {
        // Empty lines are skipped and count neither as rows nor toward the field checks.
        if (line.isEmpty()) continue;
        // The row count must fit a qint16; going over it is reported with the column-mismatch
        // text.
        if (ListLines.size() >= std::numeric_limits<qint16>::max()) {
            ErrorMessage(GetText(kTextColumnMismatch), routine);
            return false;
        }
        // Fields counted as they are read, an empty first one included: the
        // list builder's header line starts with its empty corner cell.
        const qsizetype count = ListLineFieldCount(line);
        if (ListLines.isEmpty()) {
            // The header needs at least two fields, and every later line must have exactly as
            // many.
            if (count < 2) {
                ErrorMessage(GetText(kTextTooFewColumns), routine);
                return false;
            }
            if (count > std::numeric_limits<qint16>::max()) {
                ErrorMessage(GetText(kTextColumnMismatch), routine);
                return false;
            }
            ListColumnCount = qint16(count);
        } else if (count != ListColumnCount) {
            ErrorMessage(GetText(kTextColumnMismatch), routine);
            return false;
        }
        ListLines.append(line);
    }
    ListRowCount = qint16(ListLines.size());
    // The first line is the header, also one that names files as the rows
    // after it do: said, so that a list written without it loses no row
    // unseen.
    if (!ListLines.isEmpty()) TellListHeader(file, ListLines.first());
    // A header alone fails, but the lines read so far stay in ListLines.
    if (ListRowCount < 2) {
        ErrorMessage(GetText(kTextTooFewRows), routine);
        return false;
    }
    // ListFirstColumn takes the first field of every line, the header included. ListFirstRow takes
    // every header field, with tokens counted from 1.
    for (const QString &each : std::as_const(ListLines)) ListFirstColumn.append(GetToken(each, kComma, 1));
    for (int k = 1; k <= ListColumnCount; ++k) ListFirstRow.append(GetToken(ListLines.first(), kComma, k));
    return true;
}

QString GraphModel::GraphFileListValue(int row, int column) const {
    // Rows are 1-based and the header is row 1. The column is not checked here and goes straight
    // to GetToken.
    if (row < 1 || row > ListLines.size()) {
        ErrorMessage(QStringLiteral("Subscript out of range"), QStringLiteral("FormSub.GraphFileListValue"));
        return QString();
    }
    return GetToken(ListLines.at(row - 1), kComma, column);
}

// ---------------------------------------------------------------------------
// Range and scale

void GraphModel::GraphMaxMinUpdate() {
    // The range only widens, starting from whatever GraphMin and GraphMax already hold, so
    // GraphMaxMinReset must come first for a fresh range. Missing values are skipped.
    for (const float v : std::as_const(values_)) {
        if (v <= kGraphMissingBound) continue;
        GraphMin = qMin(GraphMin, v);
        GraphMax = qMax(GraphMax, v);
    }
}

void GraphModel::GraphMaxMinReset() {
    GraphMin = kGraphMinReset;
    GraphMax = kGraphMaxReset;
}

bool GraphModel::GraphScaleFactors(const QSize &scale, const QFontMetrics &metrics) {
    const QString routine = QStringLiteral("FormSub.GraphScaleFactors");
    const auto fail = [&routine](qint16 id) {
        ErrorMessage(GetText(id), routine);
        return false;
    };
    // A reset value still in place means no valid value was seen.
    if (GraphMax == kGraphMaxReset || GraphMin == kGraphMinReset) return fail(kTextMaxMinNotSet);
    if (GraphMax == GraphMin) return fail(kTextAllSame);
    if (PointCount <= 1) return fail(kTextTooFewPoints);
    const QString lastLabel = XLabels.value(PointCount - 1);
    // The window must be at least half as wide as the last x label with a space in front of it.
    if (scale.width() < half(metrics.horizontalAdvance(QLatin1Char(' ') + lastLabel)))
        return fail(kTextNotWideForLabels);
    const int x = textHeight(metrics);
    // Two text rows are needed above the frame and two below it.
    if (2 * x > scale.height()) return fail(kTextNotHighForLabels);
    const QString pattern = NumberFormatFor(double(GraphMax) - double(GraphMin));
    // PlotLeft leaves room for a y label in the range's number pattern plus two spaces. PlotRight
    // keeps 50 pixels free on the right, where GraphLegend draws.
    PlotLeft = float(metrics.horizontalAdvance(pattern + QStringLiteral("  ")));
    PlotRight = float(scale.width() - 50);
    if (PlotRight < PlotLeft) return fail(kTextNotWide);
    // Bars take PointCount slots; lines take PointCount - 1 gaps between points. With a frame from
    // 40 to 440 and 5 points, lines step 100 pixels and bars 80.
    XStep = (PlotRight - PlotLeft) / float(BarMode ? PointCount : PointCount - 1);
    PlotBottom = float(scale.height() - 2 * x);
    PlotTop = float(2 * x);
    if (PlotBottom < PlotTop) return fail(kTextNotHigh);
    // YScale is pixels per unit of value: a frame from 40 to 240 over a range of 0 to 50 gives 4.
    YScale = (PlotBottom - PlotTop) / (GraphMax - GraphMin);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void GraphModel::GraphAxes(QPainter &painter) const {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(PlotLeft, PlotTop), QPointF(PlotRight, PlotBottom)));
}

void GraphModel::GraphXTics(QPainter &painter) const {
    const QFontMetrics metrics = painter.fontMetrics();
    const double labelTop = PlotBottom + 0.5 * textHeight(metrics);
    double x = PlotLeft;
    int end = 0;
    for (int j = 1; j <= PointCount; ++j) {
        // Tick dots are drawn only when points are more than 5 pixels apart.
        if (XStep > 5) dot(painter, x, PlotBottom, Qt::black);
        const QString label = XLabels.value(j - 1);
        const int w = half(metrics.horizontalAdvance(label));
        // Bar labels are centred in their slot; line labels are centred on their point.
        const double left = BarMode ? x + half(XStep) - w : x - w;
        // A label is printed only when it starts past the end of the last printed label plus a
        // space, so crowded labels are skipped instead of overlapping.
        if (left > end) {
            print(painter, left, labelTop, label);
            end = rounded(left + metrics.horizontalAdvance(QLatin1Char(' ') + label));
        }
        x += XStep;
    }
}

QList<double> GraphModel::YTicValues() const {
    QList<double> tics;
    const double low = GraphMin;
    const double high = GraphMax;
    const double range = std::fabs(high - low);
    // There are no tics when the range is zero, NaN or infinite.
    if (!(range > 0) || !std::isfinite(range)) return tics;
    double step = DataGraphScale(float(range));
    if (!(step > 0)) return tics;
    // At most one tic per pixel row.
    while (step * double(YScale) < 1.0 && std::isfinite(step)) step *= 10;
    for (qint64 i = 0;; ++i) {
        const double v = low + double(i) * step;
        // Tics run upward from GraphMin and stop before GraphMax; a non-finite value also ends the
        // loop.
        if (!(v < high)) break;
        tics.append(v);
    }
    return tics;
}

void GraphModel::GraphYTics(QPainter &painter, const QSize &scale) const {
    const QFontMetrics metrics = painter.fontMetrics();
    const QString pattern = NumberFormatFor(double(GraphMax) - double(GraphMin));
    const int labelHeight = textHeight(metrics);
    double limit = scale.height();
    for (const double v : YTicValues()) {
        const double y = PlotBottom - (v - double(GraphMin)) * double(YScale);
        const QString label = FormatNumber(v, pattern);
        dot(painter, PlotLeft, y, Qt::black);
        const double top = y - labelHeight / 2;
        // Labels go from bottom to top. Each one is printed only when its bottom stays above the
        // top of the last printed label; its dot is drawn either way.
        if (top < limit) {
            print(painter, PlotLeft - metrics.horizontalAdvance(QLatin1Char(' ') + label), top, label);
            limit = top - labelHeight;
        }
    }
}

void GraphModel::Title(QPainter &painter, const QSize &scale) const {
    const int width = painter.fontMetrics().horizontalAdvance(GraphTitle);
    // A title at least as wide as the window is left out; otherwise it is centred 5 pixels from
    // the top.
    if (width >= scale.width()) return;
    print(painter, (scale.width() - width) / 2, 5, GraphTitle);
}

void GraphModel::GraphLegend(QPainter &painter) const {
    const QFontMetrics metrics = painter.fontMetrics();
    // Legend rows are 1.5 text rows apart, starting at PlotTop just right of the frame. Each row
    // shows a short line between two dots in the series colour, with the series name centred on
    // it.
    const int rowHeight = rounded(1.5 * textHeight(metrics));
    const int x = rounded(PlotRight + 5);
    int y = rounded(PlotTop);
    for (int k = 1; k <= SeriesCount; ++k) {
        const QColor colour = GraphColor(k);
        dot(painter, x, y, colour);
        dot(painter, x + 10, y, colour);
        painter.setPen(colour);
        painter.drawLine(x, y, x + 10, y);
        print(painter, x + 15, y - textHeight(metrics) / 2, SeriesNames.value(k - 1));
        y += rowHeight;
    }
}

void GraphModel::GraphCurves(QPainter &painter) const {
    for (int k = 1; k <= SeriesCount; ++k) {
        const QColor colour = GraphColor(k);
        double x = PlotLeft;
        double previousY = PlotBottom;
        // A missing value sets gap, so no line is drawn into the next valid point. The j > 1 test
        // keeps the first point from drawing a line from the starting previousY.
        bool gap = false;
        for (int j = 1; j <= PointCount; ++j) {
            const float v = Value(j, k);
            if (v > kGraphMissingBound) {
                const double y = PlotBottom - (double(v) - double(GraphMin)) * double(YScale);
                if (BarMode) {
                    // The box from the bottom of the frame up to the value,
                    // both corners included.
                    const int left = rounded(x + 0.1 * XStep);
                    const int right = rounded(x + 0.9 * XStep);
                    const int top = rounded(y);
                    const int bottom = rounded(PlotBottom);
                    painter.fillRect(QRect(QPoint(left, qMin(top, bottom)), QPoint(right, qMax(top, bottom))), colour);
                } else {
                    // Point dots need XStep of at least 5 pixels, while GraphXTics' tick dots need
                    // more than 5.
                    if (XStep >= 5) dot(painter, x, y, colour);
                    if (j > 1 && !gap) {
                        painter.setPen(colour);
                        painter.drawLine(QPointF(x - XStep, previousY), QPointF(x, y));
                    }
                }
                previousY = y;
                gap = false;
            } else {
                gap = true;
            }
            x += XStep;
        }
    }
}
