// The graph part of a child window: image series, map data and histograms
// drawn by the window itself into its picture, and the feeding of a linked
// graph window from clicks in its source window.
#include "display/window_graph.h"

#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/window_owner.h"

#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/shown_name.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Text number of the message for a first table line with two items or fewer; the list file's shown
// name follows it.
constexpr qint16 kTextNotEnoughFields = 8564;

// The separator for GetToken and ParseStringCount on list and table lines.
const QString kComma = QStringLiteral(",");

// The exception's message, read as UTF-8, as ErrorMessage reports it.
QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The hourglass pointer for the life of the guard, the default one after it
// on every path.
class Hourglass {
public:
    // Qt keeps override cursors on a stack: each guard pushes one pointer and its destructor pops
    // that one, so nested guards unwind in order.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// A value of a statistics table: a number, or missing for an empty item;
// anything else is a run-time error of the caller.
float tableValue(const QString &item) {
    // The C locale always reads a point as the decimal mark, whatever the user's locale: " 12.5 "
    // gives 12.5 and "" gives kGraphMissing. "1,5", "abc" and an infinite value throw, which
    // GraphDataRow's handler reports.
    const QString trimmed = item.trimmed();
    if (trimmed.isEmpty()) return kGraphMissing;
    bool ok = false;
    const float value = QLocale::c().toFloat(trimmed, &ok);
    if (!ok || !std::isfinite(value)) throw std::runtime_error("Type mismatch: " + trimmed.toStdString());
    return value;
}

}  // namespace

// Scales to the picture's size and font, then draws the parts flagged in `parts`, an OR of
// GraphPart values. Axes | Legend = 9 draws only those two. The order is fixed, curves last over
// the rest, whatever the flag order. False, with nothing painted, when the scaling fails.
bool WindowGraph::scaleAndPaintGraph(int parts) {
    const QSize scale = picture_.size();
    if (!model_.GraphScaleFactors(scale, QFontMetrics(picture_.font()))) return false;
    QPainter painter(&picture_.Picture());
    painter.setFont(picture_.font());
    // Each part reports its own failure and the others are still drawn.
    const auto step = [](const char *routine, auto &&draw) {
        try {
            draw();
        } catch (const std::exception &e) {
            ErrorMessage(text(e), QString::fromLatin1(routine));
        }
    };
    if (parts & Axes) step("FormSub.GraphAxes", [&] { model_.GraphAxes(painter); });
    if (parts & XTics) step("FormSub.GraphXTics", [&] { model_.GraphXTics(painter); });
    if (parts & YTics) step("FormSub.GraphYTics", [&] { model_.GraphYTics(painter, scale); });
    if (parts & TitleLine) step("FormSub.Title", [&] { model_.Title(painter, scale); });
    if (parts & Legend) step("FormSub.GraphLegend", [&] { model_.GraphLegend(painter); });
    if (parts & Curves) step("FormSub.GraphCurves", [&] { model_.GraphCurves(painter); });
    // The painter is ended before the update asks for a repaint of the picture it draws on.
    painter.end();
    picture_.update();
    return true;
}

// Errors are reported here and not passed on, so a failing step leaves the window partly
// initialised.
void WindowGraph::InitGraphWindow() {
    try {
        model_.GraphStateReset();
        identity_.SubWinType = QStringLiteral("Graph");
        if (!window_.isMaximized())
            if (QMdiArea *area = window_.mdiArea()) {
                // A window larger than the area keeps its top left corner
                // in the area.
                const QSize client = area->viewport()->size();
                // The window goes to the bottom right corner. A viewport of 800 x 600 and a window
                // of 300 x 200 give (500, 400); a window 900 wide gets x 0 instead of a negative
                // x.
                window_.move(qMax(0, client.width() - window_.width()), qMax(0, client.height() - window_.height()));
            }
        // An empty type makes FeedGraphWindow ignore clicks until GraphImageInit or GraphDataInit
        // sets a type again.
        links_.GraphWinType.clear();
        owner_.InitWindow();
        // Only a window without an engine window gets one, placed by the preferences' child window
        // corners; it becomes the current engine window.
        if (identity_.DisplayId <= 0) {
            identity_.DisplayId = WindowInit(
                picture_, 1, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            WindowCurrent = identity_.DisplayId;
        }
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitGraphWindow"));
    }
}

void WindowGraph::GraphImageInit() {
    try {
        links_.GraphWinType.clear();
        // A list that fails to load leaves GraphWinType empty, so the window is never fed.
        if (!model_.GraphFileListLoad(ListName)) return;
        // The list's first row and column are headings. A list of 5 rows and 3 columns gives 4
        // points, labelled from the first column, and 2 series, named from the first row.
        const qint16 n = qint16(model_.ListRowCount - 1);
        const qint16 m = qint16(model_.ListColumnCount - 1);
        model_.XLabels = model_.ListFirstColumn.mid(1);
        model_.SeriesNames = model_.ListFirstRow.mid(1);
        model_.Resize(n, m);
        model_.GraphTitle = ParseFileNameFor(QStringLiteral("FILE"), ListName);
        model_.BarMode = false;
        model_.GraphMin = 0;
        model_.GraphMax = 255;
        // A failed scaling returns before the type is set, so the window stays unfed.
        if (!scaleAndPaintGraph(Axes | XTics | YTics | TitleLine | Legend)) return;
        // The first sampled values set the scale.
        model_.GraphMaxMinReset();
        // The type is set last, so only a graph whose frame was drawn is fed by the source window.
        links_.GraphWinType = QStringLiteral("IMAGE");
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageInit"));
    }
}

void WindowGraph::GraphImageValues(qint16 x, qint16 y) {
    try {
        const Hourglass hourglass;
        // Lets the hourglass appear before the images are sampled.
        QCoreApplication::processEvents();
        picture_.Cls();
        for (int k = 1; k <= model_.SeriesCount; ++k)
            for (int j = 1; j <= model_.PointCount; ++j) {
                // Row j + 1 and column k + 1 of the list hold the image of point j in series k. An
                // empty cell or a missing file gives a gap (kGraphMissing), not a zero.
                const QString image = model_.GraphFileListValue(j + 1, k + 1).trimmed();
                float value = kGraphMissing;
                if (!image.isEmpty() && FileExists(image))
                    value = float(MVD5(GetImageInfo)(LibraryBytes(image).constData(), x, y));
                model_.SetValue(j, k, value);
            }
        // The engine's error state is checked once after the whole loop, not after each image, and
        // the values read are drawn anyway.
        if (MVD5(mvdErrorOK)() == 0) DisplayError();
        model_.GraphMaxMinUpdate();
        // A flat set of values is widened by one each way, so the scale has a range: all values 7
        // give 6 to 8.
        if (model_.GraphMax == model_.GraphMin) {
            model_.GraphMax += 1;
            model_.GraphMin -= 1;
        }
        model_.BarMode = false;
        scaleAndPaintGraph(Axes | XTics | YTics | Legend | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageValues"));
    }
}

bool WindowGraph::GraphDataInit(const QString &listFile) {
    try {
        links_.GraphWinType.clear();
        const Hourglass hourglass;
        // On failure GraphWinType stays empty, as it was cleared above.
        if (!model_.GraphFileListLoad(listFile)) return false;
        const qint16 m = qint16(model_.ListRowCount - 1);
        model_.SeriesNames = model_.ListFirstColumn.mid(1);
        TextFileIn table;
        // Only the first line of the first table (list row 2, column 2) gives the point count and
        // the x labels.
        if (!FileOpen(model_.GraphFileListValue(2, 2).trimmed(), table)) return false;
        QString first;
        table.readLine(first);
        table.close();
        // Item 1 is the feature's key and item 2 is not a value, so values start at item 3.
        // `"ID","NAME","A","B","C"` gives c = 5, n = 3 and the labels A, B, C; a line with fewer
        // than three quotes gives the labels "1", "2", "3".
        const qint16 c = ParseStringCount(first, kComma);
        if (c <= 2) {
            ErrorMessage(GetText(kTextNotEnoughFields) + ShownName(listFile), QStringLiteral("FormSub.GraphDataInit"));
            return false;
        }
        const qint16 n = qint16(c - 2);
        QStringList labels;
        const bool header = CountChar(first, QStringLiteral("\"")) >= 3;
        for (int j = 1; j <= n; ++j)
            labels.append(header ? NormalizeField(GetToken(first, kComma, j + 2)) : QString::number(j));
        model_.XLabels = labels;
        model_.Resize(n, m);
        model_.BarMode = false;
        model_.GraphMin = 0;
        model_.GraphMax = 1;
        // As in GraphImageInit, the type "MAP" is set only after the frame has been drawn.
        if (!scaleAndPaintGraph(Axes | YTics | XTics | Legend)) return false;
        model_.GraphMaxMinReset();
        links_.GraphWinType = QStringLiteral("MAP");
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphDataInit"));
        return false;
    }
}

void WindowGraph::GraphDataRow(const QString & /*DataFile*/, QString &DataField) {
    try {
        const Hourglass hourglass;
        QCoreApplication::processEvents();
        {
            // The inside of the frame and the title strip are emptied.
            QPainter painter(&picture_.Picture());
            // The title strip is one and a half text lines high. Only it and the inside of the
            // frame are emptied, so the axes and legend stay while the tables are read.
            const int titleHeight = int(1.5 * QFontMetrics(picture_.font()).height());
            painter.fillRect(QRectF(QPointF(model_.PlotLeft + 1, model_.PlotTop + 1),
                                    QPointF(model_.PlotRight - 1, model_.PlotBottom - 1)),
                             Qt::white);
            painter.fillRect(QRect(0, 0, picture_.width(), titleHeight), Qt::white);
        }
        picture_.update();
        // `DataField` is rewritten to the normalised key, so the caller gets back the key actually
        // searched for.
        const QString key = NormalizeField(GetToken(DataField, kComma, 1));
        DataField = key;
        bool anyTableHasKey = false;
        for (int k = 1; k <= model_.SeriesCount; ++k) {
            TextFileIn table;
            // A table that cannot be opened ends the row: the emptied frame stays, and the series
            // before it keep their new values undrawn.
            if (!FileOpen(model_.GraphFileListValue(k + 1, 2).trimmed(), table)) return;
            bool found = false;
            QString line;
            bool firstLine = true;
            while (!found && table.readLine(line)) {
                if (firstLine) {
                    firstLine = false;
                    // A first line with more than two quotes is skipped as a header, unless it is
                    // the table's only line.
                    if (CountChar(line, QStringLiteral("\"")) > 2 && !table.atEnd()) continue;
                }
                if (NormalizeField(GetToken(line, kComma, 1)) != key) continue;
                found = true;
                // A line shorter than the points leaves the rest missing: "K,name,3" with three
                // points gives 3, then two gaps. A non-number item throws from tableValue, and
                // then nothing is redrawn.
                const qint16 items = ParseStringCount(line, kComma);
                for (int j = 1; j <= model_.PointCount; ++j)
                    model_.SetValue(j, k, j + 2 <= items ? tableValue(GetToken(line, kComma, j + 2)) : kGraphMissing);
            }
            // A table without the feature shows a gap for it, never the
            // values of the feature shown before.
            if (!found)
                for (int j = 1; j <= model_.PointCount; ++j) model_.SetValue(j, k, kGraphMissing);
            anyTableHasKey = anyTableHasKey || found;
        }
        // When no table has the key, the emptied frame and title strip are left as they are, with
        // no redraw.
        if (!anyTableHasKey) return;
        model_.BarMode = false;
        model_.GraphMaxMinUpdate();
        picture_.Cls();
        model_.GraphTitle = key;
        scaleAndPaintGraph(Axes | XTics | YTics | Legend | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphDataRow"));
    }
}

void WindowGraph::GraphHistogram(QString &image, QString &difference) {
    try {
        picture_.Cls();
        {
            const Hourglass hourglass;
            // The counts are fetched once per window and kept in the model, so later redraws reuse
            // them without calling the engine.
            if (!model_.HistogramLoaded) {
                // An empty difference name goes to the engine as a single space.
                const QByteArray second = LibraryBytes(difference.isEmpty() ? QStringLiteral(" ") : difference);
                std::array<qint32, 256> counts{};
                // A failed count (reported by the window after the command)
                // draws nothing and is tried again by the next replay.
                if (MVD5(GetImageHistogram)(
                        LibraryBytes(image).constData(), second.constData(), counts.data(), counts.size()) == 0)
                    return;
                model_.HistogramCounts = counts;
                model_.HistogramLoaded = true;
            }
            // The hourglass block ends here, so the pointer is restored before the drawing.
            RefreshStatusBar();
        }
        model_.GraphMaxMinReset();
        // The scale runs from the lowest to the highest count; counts from 0 to 5000 give 0 to
        // 5000.
        const auto [low, high] = std::minmax_element(model_.HistogramCounts.begin(), model_.HistogramCounts.end());
        model_.GraphMax = float(*high);
        model_.GraphMin = float(*low);
        // One series of 256 points: point i holds the count of class i - 1, labelled "0" to "255",
        // and it is drawn as bars.
        model_.Resize(256, 1);
        model_.XLabels.clear();
        for (int i = 1; i <= 256; ++i) {
            model_.XLabels.append(QString::number(i - 1));
            model_.SetValue(i, 1, float(model_.HistogramCounts[std::size_t(i - 1)]));
        }
        model_.SeriesNames = QStringList{QString()};
        model_.BarMode = true;
        model_.GraphTitle = ParseFileNameFor(QStringLiteral("FILE"), image);
        scaleAndPaintGraph(Axes | XTics | YTics | TitleLine | Curves);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.GraphHistogram"));
    }
}

void WindowGraph::FeedGraphWindow(double x, double y, const QString &selection) {
    // Nothing happens unless a graph window is flagged and its guarded pointer is still alive.
    if (!links_.GraphWindowExists || !links_.GraphWindow) return;
    WindowGraph *graph = links_.GraphWindow.data();
    // A graph whose type is still empty (not set up, or failed) matches neither branch and is not
    // fed.
    if (graph->links_.GraphWinType == QLatin1String("IMAGE")) {
        // The images are sampled at this window's position: its engine
        // window is the one the position refers to.
        try {
            if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        } catch (const std::exception &e) {
            ErrorMessage(text(e), QStringLiteral("FormSub.GraphImageValues"));
            return;
        }
        // The position is cut towards zero and clamped to the qint16 range: 12.9 gives 12, -0.5
        // gives 0, 40000 gives 32767.
        const auto whole = [](double v) { return qint16(std::clamp(std::trunc(v), -32768.0, 32767.0)); };
        graph->GraphImageValues(whole(x), whole(y));
    } else if (graph->links_.GraphWinType == QLatin1String("MAP") && !selection.isEmpty()) {
        // A copy is passed, since GraphDataRow rewrites its field to the key; the key is the
        // selection's first item, so "a,b" shows "a".
        QString field = selection;
        graph->GraphDataRow(StatsFile, field);
    }
}

void WindowGraph::Unlink() {
    // This window may be in any of the three roles on each linked window, so all three of their
    // links are checked against it.
    WindowGraph *const self = this;
    for (WindowGraph *other :
         {links_.GraphWindow.data(), links_.GraphImageWindow.data(), links_.GraphMapWindow.data()}) {
        if (other == nullptr) continue;
        GraphLinks &theirs = other->links_;
        if (theirs.GraphWindow == self) {
            theirs.GraphWindow = nullptr;
            theirs.GraphWindowExists = false;
        }
        if (theirs.GraphImageWindow == self) {
            theirs.GraphImageWindow = nullptr;
            theirs.GraphImageWindowExists = false;
        }
        if (theirs.GraphMapWindow == self) {
            theirs.GraphMapWindow = nullptr;
            theirs.GraphMapWindowExists = false;
        }
    }
    // Its own links are cleared only after the loop, which used them to find the other windows.
    links_.GraphWindow = links_.GraphImageWindow = links_.GraphMapWindow = nullptr;
    links_.GraphWindowExists = links_.GraphImageWindowExists = links_.GraphMapWindowExists = false;
}

void LinkGraphWindows(WindowGraph &source, WindowGraph &graph, bool imageSeries) {
    // Only the links are set; neither window's GraphWinType changes, so feeding starts once the
    // graph window is set up.
    source.links().GraphWindow = &graph;
    source.links().GraphWindowExists = true;
    if (imageSeries) {
        graph.links().GraphImageWindow = &source;
        graph.links().GraphImageWindowExists = true;
    } else {
        graph.links().GraphMapWindow = &source;
        graph.links().GraphMapWindowExists = true;
    }
}
