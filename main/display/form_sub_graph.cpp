// The graph windows of FormSub: image series, map data and histograms drawn
// by the window itself into its picture, and the feeding of a linked graph
// window from clicks in its source window.
#include "display/form_sub.h"

#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"

#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMdiArea>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Text number passed to GetText for the message about a table whose first line has too few fields;
// the list file's name is appended to the text.
constexpr qint16 kTextNotEnoughFields = 8564;

const QString kComma = QStringLiteral(",");

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The hourglass pointer for the life of the guard, the default one after it
// on every path.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// A value of a statistics table: a number, or missing for an empty item;
// anything else is a run-time error of the caller.
float tableValue(const QString &item) {
    // Surrounding blanks are accepted and the C locale is used, so the decimal sign is always a
    // point: " 3.5 " gives 3.5, "" gives the missing value, and "n/a" or an infinite value throws
    // "Type mismatch: n/a", which the calling routine's handler reports.
    const QString trimmed = item.trimmed();
    if (trimmed.isEmpty()) return kGraphMissing;
    bool ok = false;
    const float value = QLocale::c().toFloat(trimmed, &ok);
    if (!ok || !std::isfinite(value)) throw std::runtime_error("Type mismatch: " + trimmed.toStdString());
    return value;
}

}  // namespace

// Fits the graph's scale to the picture box's size and font, then draws the parts whose bits are
// set in `parts`, always in the order axes, x tics, y tics, title, legend, curves. It returns
// false only when the scale cannot be set, and true even when a part failed.
bool FormSub::scaleAndPaintGraph(int parts) {
    const QSize scale = mapBox_->size();
    // An unusable scale ends the routine before a painter is opened, so the picture stays
    // untouched.
    if (!Graph.GraphScaleFactors(scale, QFontMetrics(mapBox_->font()))) return false;
    QPainter painter(&mapBox_->Picture());
    painter.setFont(mapBox_->font());
    // Each part reports its own failure and the others are still drawn.
    const auto step = [](const char *routine, auto &&draw) {
        try {
            draw();
        } catch (const std::exception &e) {
            ErrorMessage(text(e), QString::fromLatin1(routine));
        }
    };
    if (parts & Axes) step("FormSub.GraphAxes", [&] { Graph.GraphAxes(painter); });
    if (parts & XTics) step("FormSub.GraphXTics", [&] { Graph.GraphXTics(painter); });
    if (parts & YTics) step("FormSub.GraphYTics", [&] { Graph.GraphYTics(painter, scale); });
    if (parts & TitleLine) step("FormSub.Title", [&] { Graph.Title(painter, scale); });
    if (parts & Legend) step("FormSub.GraphLegend", [&] { Graph.GraphLegend(painter); });
    if (parts & Curves) step("FormSub.GraphCurves", [&] { Graph.GraphCurves(painter); });
    painter.end();
    mapBox_->update();
    return true;
}

// Resets the graph, marks the window as a graph window without a link type, docks it at the bottom
// right of the MDI area and registers it with the display engine once.
void FormSub::InitGraphWindow() {
    try {
        Graph.GraphStateReset();
        subWinType_ = QStringLiteral("Graph");
        if (!isMaximized())
            if (QMdiArea *area = mdiArea()) {
                // A window larger than the area keeps its top left corner
                // in the area.
                const QSize client = area->viewport()->size();
                // For example, a 300×200 window in an 800×600 area moves to 500, 400, and a window
                // 900 wide gets x 0.
                move(qMax(0, client.width() - width()), qMax(0, client.height() - height()));
            }
        // The window has no link type until an init routine succeeds, so FeedGraphWindow feeds it
        // nothing meanwhile.
        graphLinks_.GraphWinType.clear();
        InitWindow();
        // An existing engine window is kept, so a second call registers no other; a new one
        // becomes the current engine window.
        if (displayId_ <= 0) {
            displayId_ = WindowInit(
                *mapBox_, 1, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            WindowCurrent = displayId_;
        }
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitGraphWindow"));
    }
}

// Reads the image list ListName, whose first row names the series and whose first column labels
// the points, and draws the empty frame. The window takes link type IMAGE only when all of that
// succeeded.
void FormSub::GraphImageInit() {
    try {
        graphLinks_.GraphWinType.clear();
        if (!Graph.GraphFileListLoad(ListName)) return;
        // The header row and column are not data: a list of 11 rows and 4 columns gives 10 points
        // and 3 series.
        const qint16 n = qint16(Graph.ListRowCount - 1);
        const qint16 m = qint16(Graph.ListColumnCount - 1);
        Graph.XLabels = Graph.ListFirstColumn.mid(1);
        Graph.SeriesNames = Graph.ListFirstRow.mid(1);
        Graph.Resize(n, m);
        Graph.GraphTitle = ParseFileNameFor(QStringLiteral("FILE"), ListName);
        Graph.BarMode = false;
        // This fixed 0 to 255 range serves only the empty frame's tics.
        Graph.GraphMin = 0;
        Graph.GraphMax = 255;
        if (!scaleAndPaintGraph(Axes | XTics | YTics | TitleLine | Legend)) return;
        // The first sampled values set the scale.
        Graph.GraphMaxMinReset();
        graphLinks_.GraphWinType = QStringLiteral("IMAGE");
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageInit"));
    }
}

// Samples pixel x, y of every listed image: cell (j + 1, k + 1) of the list names the image of
// point j in series k, and an empty cell or an absent file gives the missing value. The picture is
// then redrawn whole.
void FormSub::GraphImageValues(qint16 x, qint16 y) {
    try {
        const Hourglass hourglass;
        QCoreApplication::processEvents();
        mapBox_->Cls();
        for (int k = 1; k <= Graph.SeriesCount; ++k)
            for (int j = 1; j <= Graph.PointCount; ++j) {
                const QString image = Graph.GraphFileListValue(j + 1, k + 1).trimmed();
                float value = kGraphMissing;
                if (!image.isEmpty() && FileExists(image))
                    value = float(MVD5(GetImageInfo)(Mvd5Bytes(image).constData(), x, y));
                Graph.SetValue(j, k, value);
            }
        // The engine's error state is checked once, after all samples, not after each read.
        if (MVD5(mvdErrorOK)() == 0) DisplayError();
        Graph.GraphMaxMinUpdate();
        // A flat series would give a zero range, so values that are all 7 get a scale from 6 to 8.
        if (Graph.GraphMax == Graph.GraphMin) {
            Graph.GraphMax += 1;
            Graph.GraphMin -= 1;
        }
        Graph.BarMode = false;
        scaleAndPaintGraph(Axes | XTics | YTics | Legend | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageValues"));
    }
}

// Reads the statistics list, whose rows after the first name the series and whose column 2 names
// each series' table, and takes the points from the first line of the first series' table. The
// window gets link type MAP only on success, and the hourglass is restored on every return.
bool FormSub::GraphDataInit(const QString &listFile) {
    try {
        graphLinks_.GraphWinType.clear();
        const Hourglass hourglass;
        if (!Graph.GraphFileListLoad(listFile)) return false;
        const qint16 m = qint16(Graph.ListRowCount - 1);
        Graph.SeriesNames = Graph.ListFirstColumn.mid(1);
        TextFileIn table;
        if (!FileOpen(Graph.GraphFileListValue(2, 2).trimmed(), table)) return false;
        QString first;
        table.readLine(first);
        table.close();
        // The first field holds the feature key and field 2 is skipped, so values start at field 3
        // and at least 3 fields are needed: a line of 7 fields gives 5 points.
        const qint16 c = ParseStringCount(first, kComma);
        if (c <= 2) {
            ErrorMessage(GetText(kTextNotEnoughFields) + listFile, QStringLiteral("FormSub.GraphDataInit"));
            return false;
        }
        const qint16 n = qint16(c - 2);
        QStringList labels;
        // Three or more quote characters mark a header line, whose fields from 3 on label the
        // points; otherwise the points are numbered 1 to n.
        const bool header = CountChar(first, QStringLiteral("\"")) >= 3;
        for (int j = 1; j <= n; ++j)
            labels.append(header ? NormalizeField(GetToken(first, kComma, j + 2)) : QString::number(j));
        Graph.XLabels = labels;
        Graph.Resize(n, m);
        Graph.BarMode = false;
        Graph.GraphMin = 0;
        Graph.GraphMax = 1;
        if (!scaleAndPaintGraph(Axes | YTics | XTics | Legend)) return false;
        Graph.GraphMaxMinReset();
        graphLinks_.GraphWinType = QStringLiteral("MAP");
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphDataInit"));
        return false;
    }
}

// Plots, for each series, the row of its table whose first field matches the feature chosen in the
// linked map window; the first parameter is unused. The normalized key is written back into
// DataField.
void FormSub::GraphDataRow(const QString & /*DataFile*/, QString &DataField) {
    try {
        const Hourglass hourglass;
        QCoreApplication::processEvents();
        {
            // The inside of the frame and the title strip are emptied.
            QPainter painter(&mapBox_->Picture());
            // The fill stays 1 pixel inside the plot frame, which keeps the frame, and covers a
            // strip 1.5 font lines high for the title. The old curves and title vanish even when
            // no table holds the new key.
            const int titleHeight = int(1.5 * QFontMetrics(mapBox_->font()).height());
            painter.fillRect(QRectF(QPointF(Graph.PlotLeft + 1, Graph.PlotTop + 1),
                                    QPointF(Graph.PlotRight - 1, Graph.PlotBottom - 1)),
                             Qt::white);
            painter.fillRect(QRect(0, 0, mapBox_->width(), titleHeight), Qt::white);
        }
        mapBox_->update();
        const QString key = NormalizeField(GetToken(DataField, kComma, 1));
        DataField = key;
        bool anyTableHasKey = false;
        for (int k = 1; k <= Graph.SeriesCount; ++k) {
            TextFileIn table;
            // A table that cannot be opened ends the routine with the plot left empty.
            if (!FileOpen(Graph.GraphFileListValue(k + 1, 2).trimmed(), table)) return;
            bool found = false;
            QString line;
            bool firstLine = true;
            while (!found && table.readLine(line)) {
                if (firstLine) {
                    firstLine = false;
                    // A first line with more than two quotes is a header and is skipped, unless it
                    // is the table's only line, which is then still compared with the key.
                    if (CountChar(line, QStringLiteral("\"")) > 2 && !table.atEnd()) continue;
                }
                if (NormalizeField(GetToken(line, kComma, 1)) != key) continue;
                found = true;
                const qint16 items = ParseStringCount(line, kComma);
                for (int j = 1; j <= Graph.PointCount; ++j)
                    Graph.SetValue(j, k, j + 2 <= items ? tableValue(GetToken(line, kComma, j + 2)) : kGraphMissing);
            }
            // A table without the feature shows a gap for it, never the
            // values of the feature shown before.
            if (!found)
                for (int j = 1; j <= Graph.PointCount; ++j) Graph.SetValue(j, k, kGraphMissing);
            anyTableHasKey = anyTableHasKey || found;
        }
        // When no table holds the feature, the cleared plot stays and the scale is left as it was.
        if (!anyTableHasKey) return;
        Graph.BarMode = false;
        Graph.GraphMaxMinUpdate();
        mapBox_->Cls();
        Graph.GraphTitle = key;
        scaleAndPaintGraph(Axes | XTics | YTics | Legend | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphDataRow"));
    }
}

// Draws as bars the 256 counts the engine makes from `image` and `difference`; while
// HistogramLoaded stays set, later calls redraw from the counts cached in Graph.
void FormSub::GraphHistogram(QString &image, QString &difference) {
    try {
        mapBox_->Cls();
        {
            const Hourglass hourglass;
            if (!Graph.HistogramLoaded) {
                // An empty second name is passed as a single blank.
                const QByteArray second = Mvd5Bytes(difference.isEmpty() ? QStringLiteral(" ") : difference);
                std::array<qint32, 256> counts{};
                // A failed count (reported by the window after the command)
                // draws nothing and is tried again by the next replay.
                if (MVD5(GetImageHistogram)(
                        Mvd5Bytes(image).constData(), second.constData(), counts.data(), counts.size()) == 0)
                    return;
                Graph.HistogramCounts = counts;
                Graph.HistogramLoaded = true;
            }
            RefreshStatusBar();
        }
        Graph.GraphMaxMinReset();
        // The scale runs from the smallest to the largest count, and point i shows the count of
        // value i − 1, labelled 0 to 255.
        const auto [low, high] = std::minmax_element(Graph.HistogramCounts.begin(), Graph.HistogramCounts.end());
        Graph.GraphMax = float(*high);
        Graph.GraphMin = float(*low);
        Graph.Resize(256, 1);
        Graph.XLabels.clear();
        for (int i = 1; i <= 256; ++i) {
            Graph.XLabels.append(QString::number(i - 1));
            Graph.SetValue(i, 1, float(Graph.HistogramCounts[std::size_t(i - 1)]));
        }
        Graph.SeriesNames = QStringList{QString()};
        Graph.BarMode = true;
        Graph.GraphTitle = ParseFileNameFor(QStringLiteral("FILE"), image);
        scaleAndPaintGraph(Axes | XTics | YTics | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphHistogram"));
    }
}

// Passes a click in this source window to its linked graph window: an IMAGE graph samples its
// images at the clicked position and a MAP graph plots the clicked feature's row. A graph without
// a link type, a MAP click without a selection or a null graph pointer receives nothing.
void FormSub::FeedGraphWindow(double x, double y, const QString &selection) {
    if (!graphLinks_.GraphWindowExists || !graphLinks_.GraphWindow) return;
    FormSub *graph = graphLinks_.GraphWindow.data();
    if (graph->graphLinks().GraphWinType == QLatin1String("IMAGE")) {
        // The images are sampled at this window's position: its engine
        // window is the one the position refers to.
        try {
            if (displayId_ > 0) MVD5(DisplayWindowSelect)(displayId_);
        } catch (const std::exception &e) {
            // The failure is reported under GraphImageValues, the routine the click was for, and
            // nothing is sampled.
            ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageValues"));
            return;
        }
        // Truncates toward zero and clamps to 16 bits: 12.7 gives 12, -3.9 gives -3 and 40000
        // gives 32767.
        const auto whole = [](double v) { return qint16(std::clamp(std::trunc(v), -32768.0, 32767.0)); };
        graph->GraphImageValues(whole(x), whole(y));
    } else if (graph->graphLinks().GraphWinType == QLatin1String("MAP") && !selection.isEmpty()) {
        // This is a copy, because GraphDataRow rewrites its field argument with the key.
        QString field = selection;
        graph->GraphDataRow(StatsFile, field);
    }
}

// Links both ways: the source feeds `graph`, and `graph` records the source as its image or map
// window as `imageSeries` says. The graph's link type still comes from its own init routine.
void LinkGraphWindows(FormSub &source, FormSub &graph, bool imageSeries) {
    source.graphLinks().GraphWindow = &graph;
    source.graphLinks().GraphWindowExists = true;
    if (imageSeries) {
        graph.graphLinks().GraphImageWindow = &source;
        graph.graphLinks().GraphImageWindowExists = true;
    } else {
        graph.graphLinks().GraphMapWindow = &source;
        graph.graphLinks().GraphMapWindowExists = true;
    }
}
