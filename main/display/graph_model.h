// GraphModel: the data of a graph window and the drawing of its graph.
//
// A graph has n x positions (XLabels) and m curves (SeriesNames); its values
// GraphValues(j, k) are singles, a value of -999 or less being missing. The
// graph is scaled into the picture (GraphScaleFactors) and drawn there as a
// frame, x labels, y labels, a title, a curve legend and the curves or bars,
// each in its own routine, all positions in pixels of the picture and all
// texts measured in the painter's font. The list file that describes an
// image-series or map-data graph is read here too (GraphFileListLoad).
//
// Failures are reported through ErrorMessage with the routine names of the
// graph window ("FormSub.GraphScaleFactors", ...); nothing here shows a
// window of its own.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

class QFontMetrics;
class QPainter;

// The value stored for a missing value, and the bound at or below which a
// value is missing.
constexpr float kGraphMissing = -9999.9f;
constexpr float kGraphMissingBound = -999.0f;

// The reset range: no value seen yet.
constexpr float kGraphMinReset = 999999.9f;
constexpr float kGraphMaxReset = -999999.9f;

class GraphModel {
public:
    qint16 PointCount = 0;    // n
    qint16 SeriesCount = 0;   // m
    QStringList XLabels;      // 1..n, stored from index 0
    QStringList SeriesNames;  // 1..m, stored from index 0
    QString GraphTitle;
    float GraphMin = 0;
    float GraphMax = 0;
    bool BarMode = false;
    float PlotLeft = 0;
    float PlotRight = 0;
    float PlotTop = 0;
    float PlotBottom = 0;
    float XStep = 0;
    float YScale = 0;

    // The non-empty lines of the list file, and their shape.
    QStringList ListLines;
    qint16 ListRowCount = 0;
    qint16 ListColumnCount = 0;
    QStringList ListFirstColumn;  // item 1 of every line
    QStringList ListFirstRow;     // the items of line 1

    bool HistogramLoaded = false;
    std::array<qint32, 256> HistogramCounts{};

    // Makes the graph n points by m curves, every value `fill`.
    void Resize(qint16 n, qint16 m, float fill = 0);
    // GraphValues(j, k), j from 1 to n, k from 1 to m.
    float Value(int j, int k) const;
    void SetValue(int j, int k, float value);

    // Reads the list file: every non-empty line, each with the item count of
    // the first (at least 2), at least 2 lines. Reports 8560, 8561 or 8562
    // ("FormSub.GraphFileListLoad"); a file that does not open is reported
    // by FileOpen. False on any failure.
    bool GraphFileListLoad(const QString &file);
    // Item `column` of list line `row` (both from 1); "" for a line that
    // does not exist, which is reported ("FormSub.GraphFileListValue").
    QString GraphFileListValue(int row, int column) const;

    // Widens GraphMin and GraphMax by every value that is not missing.
    void GraphMaxMinUpdate();
    // GraphMin := 999999.9, GraphMax := -999999.9.
    void GraphMaxMinReset();
    void GraphStateReset() { BarMode = false; }

    // The plot frame, x step and y scale for a picture of `scale` pixels and
    // texts in `metrics`; false (reported) when the range is not set or
    // empty, there are fewer than 2 points, or the picture is too small.
    bool GraphScaleFactors(const QSize &scale, const QFontMetrics &metrics);

    // The drawing routines, in the painter's font, into a picture of
    // `scale` pixels.
    void GraphAxes(QPainter &painter) const;
    void GraphXTics(QPainter &painter) const;
    void GraphYTics(QPainter &painter, const QSize &scale) const;
    void Title(QPainter &painter, const QSize &scale) const;
    void GraphLegend(QPainter &painter) const;
    void GraphCurves(QPainter &painter) const;

    // The y of the tics GraphYTics draws, from the bottom up: one per step
    // of DataGraphScale(range) from GraphMin up to (not including)
    // GraphMax, the step widened tenfold until two tics lie at least one
    // pixel row apart. Computed in double, so a step below the resolution of
    // GraphMin still ends.
    QList<double> YTicValues() const;

private:
    QList<float> values_;  // (j - 1) * m + (k - 1)
};
