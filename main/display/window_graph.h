// The graph part of a child window: the links between a source window and
// its graph window, and the line or bar graph that a graph window draws
// itself into its picture: an image series (GraphWinType "IMAGE" once set
// up), map data ("MAP") or a histogram. A source window feeds its graph
// window through FeedGraphWindow.
//
// A window holds one of these over its picture (FormSub::graph()); the
// links join the graph parts of two windows, each guarded, since either
// window may close first.
#pragma once

#include "display/form_sub_state.h"
#include "display/graph_model.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

class PictureBox;
class QMdiSubWindow;
class WindowOwner;

class WindowGraph : public QObject {
public:
    // `window` is the child window itself, which a graph window moves to
    // the bottom right corner of its area; `owner` re-initialises it.
    WindowGraph(QMdiSubWindow &window, WindowOwner &owner, PictureBox &picture, WindowIdentity &identity)
        : window_(window), owner_(owner), picture_(picture), identity_(identity) {}
    WindowGraph(const WindowGraph &) = delete;
    WindowGraph &operator=(const WindowGraph &) = delete;

    // On a source window its graph window; on a graph window its source.
    GraphLinks &links() { return links_; }
    const GraphLinks &links() const { return links_; }
    // The graph a graph window draws.
    const GraphModel &model() const { return model_; }

    // Makes the window a graph window: type "Graph", moved to the bottom
    // right corner of the main window's area unless maximized, re-initialised,
    // an engine window made when it has none.
    void InitGraphWindow();
    // The image-series graph of the list file ListName: an empty frame
    // scaled 0 to 255 until the first click in the source window.
    void GraphImageInit();
    // The map-data graph of the list of statistics tables `listFile`: an
    // empty frame scaled 0 to 1 until the first feature is shown.
    bool GraphDataInit(const QString &listFile);
    // The 256 class counts of `image` (with the difference image when not
    // empty) as bars, fetched once per window.
    void GraphHistogram(QString &image, QString &difference);
    // Samples every image of the series at the window position (x, y) of
    // the source window (whose engine window must be the selected one) and
    // redraws.
    void GraphImageValues(qint16 x, qint16 y);
    // Shows the row of the feature named by the first item of `DataField`
    // from every statistics table of the list; `DataField` becomes the
    // normalised key. `DataFile` is not used.
    void GraphDataRow(const QString &DataFile, QString &DataField);
    // The entry point for a click without a tool in this (source) window at
    // the picture position (x, y) that selected the features `selection`
    // (a comma list, maybe empty): an image-series graph window linked to
    // this one samples at (x, y) cut to whole numbers, a map-data graph
    // window shows the first selected feature's row (StatsFile). Nothing
    // without a linked, set-up graph window.
    void FeedGraphWindow(double x, double y, const QString &selection);
    // Undoes the links on both sides: the window goes.
    void Unlink();

private:
    // Paints the graph's parts into the picture after a successful scaling.
    enum GraphPart { Axes = 1, XTics = 2, YTics = 4, Legend = 8, TitleLine = 16, Curves = 32 };
    bool scaleAndPaintGraph(int parts);

    QMdiSubWindow &window_;
    WindowOwner &owner_;
    PictureBox &picture_;
    WindowIdentity &identity_;
    GraphLinks links_;
    GraphModel model_;
};

// Links a new graph window with its source window: the source's
// GraphWindow becomes `graph`, the graph's GraphImageWindow (image series)
// or GraphMapWindow (map data) becomes `source`, with their flags. Closing
// either window undoes both sides.
void LinkGraphWindows(WindowGraph &source, WindowGraph &graph, bool imageSeries);
