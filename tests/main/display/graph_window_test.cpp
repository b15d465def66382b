// Graph windows against the display engine of the build: the histogram's
// bars, an image series fed by its source window, map data from statistics
// tables, list files that cannot make a graph, and the links between the
// windows.
#include "display/form_sub.h"

#include "batch/form_list.h"

#include "display_fixture.h"

#include "core/data_table.h"
#include "core/file_dialog.h"
#include "list_builder_typing.h"
#include "pixel_colours.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMouseEvent>

#include <cmath>
#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// Fixture that puts every window it makes into one shown 1200 by 700 MDI area and keeps a guarded
// pointer to each, so TearDown can delete what is still alive; the graph code under test reads
// global preferences and names, which SetUp puts back to fixed values.
class GraphWindow : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // Legends off, the sub-window rectangle zeroed, the image corners set to "0" and DifName
        // emptied, so no test inherits these globals from an earlier one.
        Preferences.ShowLegends = QStringLiteral("N");
        Preferences.SubWinX1 = Preferences.SubWinY1 = Preferences.SubWinX2 = Preferences.SubWinY2 = 0;
        ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
        DifName.clear();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 700);
        area_->show();
    }
    void TearDown() override {
        // QPointer clears itself when its window is destroyed, so the null check skips any window
        // already gone, whether deleted by the area or elsewhere.
        for (FormSub *f : forms_)
            if (f != nullptr) delete f;
        area_.reset();
    }

    FormSub *newWindow(const QSize &client) {
        auto *form = new FormSub(&host_);
        // With delete-on-close off, close() only hides the window; the object stays for the
        // fixture to delete.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form);
        form->SetClientSize(client);
        // The ID is the count before this window is appended, so the first window is 1 and the
        // second 2, which is the number that leads titles such as "2 - Graph - ImageSeries".
        form->ChangeWindowID(qint16(forms_.size() + 1));
        form->show();
        area_->setActiveSubWindow(form);
        // Lets the show and the activation take effect before any command is run in the window.
        QCoreApplication::processEvents();
        forms_.append(form);
        return form;
    }

    static void run(FormSub *form, const QString &name, const QString &parameters) {
        // The command name and parameters are set in the globals as well as passed in the call, so
        // both carry the same values.
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->LabelBox(CommandCallOf(name, parameters));
    }

    FormSub *openImage(const QString &file) {
        // A small 200 by 150 window is enough for a source whose picture is only sampled.
        FormSub *form = newWindow(QSize(200, 150));
        run(form, QStringLiteral("File Open Image"), file + QStringLiteral(",,") + table_);
        return form;
    }

    FormSub *imageSeries(const QString &list, const QSize &client = QSize(500, 300)) {
        FormSub *graph = newWindow(client);
        // ListName is set to the same list the command gets as its parameter.
        ListName = list;
        run(graph, QStringLiteral("View Graph Image Series"), list);
        return graph;
    }

    RecordingHost host_;
    std::unique_ptr<QMdiArea> area_;
    // QPointer, not a raw pointer, so a window deleted elsewhere reads as null here.
    QList<QPointer<FormSub>> forms_;
};

// The red runs of one picture row: [first column, last column].
QList<std::pair<int, int>> redRuns(const QImage &picture, int y) {
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != kRed) continue;
        // A red pixel right after the last run's end extends that run; any other red pixel starts
        // a new one. Example: red at 3, 4, 5 and 9 gives [3,5] and [9,9].
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// The height of the red column at x, from the bottom of the frame up.
int redHeight(const QImage &picture, int x, int bottom) {
    int height = 0;
    // The y >= 0 test comes first, so the scan stops at the top row. Counting stops at the first
    // non-red pixel, so a column that is not red at the bottom row has height 0.
    for (int y = bottom; y >= 0 && picture.pixel(x, y) == kRed; --y) ++height;
    return height;
}

TEST_F(GraphWindow, HistogramShowsTheClassCountsAsRedBars) {
    // 10000 pixels: 2000 in class 10, 3000 in class 100, 5000 in class 200.
    std::vector<uint8_t> pixels(10000, 200);
    // Pixels 0 to 1999 become class 10 and 2000 to 4999 class 100; the last 5000 keep 200.
    std::fill(pixels.begin(), pixels.begin() + 2000, uint8_t(10));
    std::fill(pixels.begin() + 2000, pixels.begin() + 5000, uint8_t(100));
    const QString image = writeImage(QStringLiteral("counts.img"), pixels, 100, 100);
    FormSub *graph = newWindow(QSize(1100, 400));
    ImgName = image;
    ShownMessages shown;
    run(graph, QStringLiteral("View Graph Histogram"), image + u',');
    // The streamed text is only built when the assertion fails, that is, when the list is not
    // empty, so first() has an element.
    ASSERT_TRUE(shown.list.isEmpty()) << qPrintable(shown.list.first().text);
    EXPECT_EQ(graph->SubWinType(), QStringLiteral("Graph"));
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("1 - Graph - Histogram"));
    EXPECT_EQ(graph->graph().model().GraphTitle, QStringLiteral("counts"));
    EXPECT_TRUE(graph->graph().model().BarMode);
    EXPECT_EQ(graph->commandList().ListFunctions.size(), 1);

    const QImage picture = graph->MapBox()->Picture();
    const GraphModel &g = graph->graph().model();
    const int bottom = int(std::lround(g.PlotBottom));
    // The row just above the rounded plot bottom is where all three bars must be red.
    const QList<std::pair<int, int>> bars = redRuns(picture, bottom - 1);
    ASSERT_EQ(bars.size(), 3);
    const double spacing1 = bars[1].first - bars[0].first;
    const double spacing2 = bars[2].first - bars[1].first;
    // Bars at classes 10, 100 and 200 are 90 and 100 classes apart, so the pixel spacings must
    // keep the ratio 90/100 = 0.9.
    EXPECT_NEAR(spacing1 / spacing2, 0.9, 0.02);
    EXPECT_NEAR(bars[0].first, g.PlotLeft + 10.1 * g.XStep, 1.0);
    // Each bar's middle column is used, away from its edges.
    const int middle[] = {(bars[0].first + bars[0].second) / 2,
                          (bars[1].first + bars[1].second) / 2,
                          (bars[2].first + bars[2].second) / 2};
    const double h10 = redHeight(picture, middle[0], bottom);
    const double h100 = redHeight(picture, middle[1], bottom);
    const double h200 = redHeight(picture, middle[2], bottom);
    // Heights follow the counts: 2000/5000 = 0.4 and 3000/5000 = 0.6, and the largest count fills
    // the plot from bottom to top within 1.5 pixels.
    EXPECT_NEAR(h10 / h200, 0.4, 0.01);
    EXPECT_NEAR(h100 / h200, 0.6, 0.01);
    EXPECT_NEAR(h200, g.PlotBottom - g.PlotTop, 1.5);
    // The title is printed at the top.
    bool titleInk = false;
    // Any pixel that is not opaque white in the band of one font height starting 5 rows down
    // counts as title ink.
    for (int y = 5; y < 5 + graph->MapBox()->fontMetrics().height(); ++y)
        for (int x = 0; x < picture.width(); ++x) titleInk = titleInk || picture.pixel(x, y) != 0xFFFFFFFF;
    EXPECT_TRUE(titleInk);

    // A replay draws the counts it holds, even when the image is gone.
    QFile::remove(image);
    // After the image file is removed, a resize and a redraw must still give three bars and no
    // message, so the redraw uses the counts the window already holds.
    graph->SetClientSize(QSize(1000, 400));
    QCoreApplication::processEvents();
    graph->executor().RedrawWindow();
    EXPECT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(redRuns(graph->MapBox()->Picture(), int(std::lround(graph->graph().model().PlotBottom)) - 1).size(), 3);
}

TEST_F(GraphWindow, HistogramOfEqualCountsAndOfAMissingImage) {
    // Each of the 256 classes occurs exactly once, so every count is 1 and the histogram has no
    // range to scale.
    std::vector<uint8_t> everyClass(256);
    for (int i = 0; i < 256; ++i) everyClass[std::size_t(i)] = uint8_t(i);
    const QString even = writeImage(QStringLiteral("even.img"), everyClass, 16, 16);
    FormSub *graph = newWindow(QSize(600, 300));
    ImgName = even;
    ShownMessages shown;
    run(graph, QStringLiteral("View Graph Histogram"), even + u',');
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_EQ(shown.list.first().text,
              errorBox(QStringLiteral("All values are the same"), QStringLiteral("FormSub.GraphScaleFactors")));

    shown.list.clear();
    FormSub *missing = newWindow(QSize(600, 300));
    ImgName = path(QStringLiteral("nothing.img"));
    run(missing, QStringLiteral("View Graph Histogram"), ImgName + u',');
    // A histogram of a file that is not there marks the run as failed, loads nothing and shows a
    // single message.
    EXPECT_TRUE(missing->LastRunFailed());
    EXPECT_FALSE(missing->graph().model().HistogramLoaded);
    EXPECT_EQ(shown.list.size(), 1);
}

TEST_F(GraphWindow, ClickInTheSourceWindowRedrawsTheSeriesAtTheSampledClasses) {
    // Left half class 20, right half class 60; a second image left 40,
    // right 40; a third one absent.
    const QString a = writeImage(QStringLiteral("a.img"), {20, 20, 60, 60, 20, 20, 60, 60, 20, 20, 60, 60});
    const QString b = writeImage(QStringLiteral("b.img"), std::vector<uint8_t>(12, 40));
    // The first column gives the x labels and the header the series names. Row d2 has an empty
    // second item and row d3 names a file that does not exist.
    const QString list = writeFile(QStringLiteral("series.lst"),
                                   ("day,first,second\r\n"
                                    "d1," +
                                    a + "," + b +
                                    "\r\n"
                                    "d2," +
                                    b +
                                    ",\r\n"
                                    "d3," +
                                    a + "," + path(QStringLiteral("none.img")) + "\r\n")
                                       .toUtf8());
    FormSub *source = openImage(a);
    FormSub *graph = imageSeries(list);
    EXPECT_EQ(graph->graphLinks().GraphWinType, QStringLiteral("IMAGE"));
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("2 - Graph - ImageSeries"));
    EXPECT_EQ(graph->graph().model().GraphTitle, QStringLiteral("series"));
    EXPECT_EQ(graph->graph().model().XLabels, (QStringList{"d1", "d2", "d3"}));
    EXPECT_EQ(graph->graph().model().SeriesNames, (QStringList{"first", "second"}));
    LinkGraphWindows(*source, *graph, true);
    area_->setActiveSubWindow(source);
    QCoreApplication::processEvents();

    ShownMessages shown;
    // A point on the left half of the source samples class 20 in a and 40 in b. Value(x index,
    // series) is 1-based: d1, d2 and d3 of "first" read a, b and a.
    source->graph().FeedGraphWindow(20.7, 20.2, QString());
    EXPECT_TRUE(shown.list.isEmpty());
    const GraphModel &g = graph->graph().model();
    EXPECT_EQ(g.Value(1, 1), 20);
    EXPECT_EQ(g.Value(2, 1), 40);
    EXPECT_EQ(g.Value(3, 1), 20);
    EXPECT_EQ(g.Value(1, 2), 40);
    EXPECT_LE(g.Value(2, 2), kGraphMissingBound);  // empty item
    EXPECT_LE(g.Value(3, 2), kGraphMissingBound);  // no such file
    // The two missing points are left out of the range, so it spans only the sampled 20 and 40.
    EXPECT_EQ(g.GraphMin, 20);
    EXPECT_EQ(g.GraphMax, 40);
    // The first curve is drawn in red through its points.
    const QImage picture = graph->MapBox()->Picture();
    // Maps a value to its picture row: at GraphMin the row is PlotBottom, and each unit above
    // GraphMin raises it by YScale pixels.
    const auto yOf = [&g](float v) { return int(std::lround(g.PlotBottom - (v - g.GraphMin) * g.YScale)); };
    EXPECT_EQ(picture.pixel(int(std::lround(g.PlotLeft)), yOf(20)), GraphColor(1).rgb());
    // Points 1 and 3 both hold 20, so both lie on the bottom row, at PlotLeft and two x steps to
    // the right.
    EXPECT_EQ(picture.pixel(int(std::lround(g.PlotLeft + 2 * g.XStep)), yOf(20)), GraphColor(1).rgb());

    // A click without a tool on the right half of the source's picture: the
    // range only grows.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at(180, 20);
        QMouseEvent event(type,
                          at,
                          source->MapBox()->mapToGlobal(at),
                          Qt::LeftButton,
                          Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        QCoreApplication::sendEvent(source->MapBox(), &event);
    }
    // The right half gives 60, 40, 60 and 40, whose least value is 40, yet GraphMin stays 20: a
    // new sample can widen the range but never narrows it.
    EXPECT_EQ(g.Value(1, 1), 60);
    EXPECT_EQ(g.GraphMin, 20);
    EXPECT_EQ(g.GraphMax, 60);
}

TEST_F(GraphWindow, AListSavedByTheListBuilderMakesAnImageSeries) {
    // The builder's fresh grid has an empty corner cell: its header line
    // starts with a comma. Two rows typed in, saved through Save As.
    const QString a = writeImage(QStringLiteral("a.img"), {20, 20, 60, 60, 20, 20, 60, 60, 20, 20, 60, 60});
    const QString b = writeImage(QStringLiteral("b.img"), std::vector<uint8_t>(12, 40));
    const QString list = path(QStringLiteral("built.lst"));
    {
        // The chooser replacement and the builder both live only in this block, which ends before
        // the saved file is read.
        const SeamGuard chooser = fileChooser.replace([&list](const FileDialogRequest &) { return list; });
        ListChoice.clear();
        FormList builder;
        builder.Select({1, 1, 1, 1});
        typeInCell(builder, a);
        builder.mnuRowsAdd();
        builder.Select({2, 1, 2, 1});
        typeInCell(builder, b);
        builder.mnuFileSaveAs();
        builder.reject();
    }
    QFile saved(list);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The header line starts with ", A": an empty corner cell, then the column name A that becomes
    // the one series name.
    ASSERT_TRUE(saved.readLine().startsWith(", A"));

    ShownMessages shown;
    FormSub *source = openImage(a);
    FormSub *graph = imageSeries(list);
    // Every message shown is reported as a failure with its text, instead of only being counted.
    for (const Shown &m : std::as_const(shown.list)) ADD_FAILURE() << qPrintable(m.text);
    EXPECT_EQ(graph->graphLinks().GraphWinType, QStringLiteral("IMAGE"));
    EXPECT_EQ(graph->graph().model().XLabels, (QStringList{"1", "3"}));
    EXPECT_EQ(graph->graph().model().SeriesNames, (QStringList{"A"}));
    LinkGraphWindows(*source, *graph, true);
    // The right half of a gives 60 for the first row; b is 40 throughout.
    source->graph().FeedGraphWindow(180, 20, QString());
    EXPECT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(graph->graph().model().Value(1, 1), 60);
    EXPECT_EQ(graph->graph().model().Value(2, 1), 40);
}

TEST_F(GraphWindow, SampledValuesAllEqualAreDrawnWithinOneEitherSide) {
    const QString b = writeImage(QStringLiteral("b.img"), std::vector<uint8_t>(12, 40));
    const QString list =
        writeFile(QStringLiteral("flat.lst"), ("day,only\r\nd1," + b + "\r\nd2," + b + "\r\n").toUtf8());
    FormSub *source = openImage(b);
    FormSub *graph = imageSeries(list);
    LinkGraphWindows(*source, *graph, true);
    ShownMessages shown;
    source->graph().FeedGraphWindow(10, 10, QString());
    EXPECT_TRUE(shown.list.isEmpty());
    // All samples are 40, so the range is opened by one on each side, 39 to 41, instead of being
    // reported like the histogram's equal counts.
    EXPECT_EQ(graph->graph().model().GraphMin, 39);
    EXPECT_EQ(graph->graph().model().GraphMax, 41);
}

TEST_F(GraphWindow, ListsThatMakeNoGraphAreReportedAndLeaveTheWindowEmpty) {
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
        const char *routine;
    } cases[] = {
        {"short.lst",
         "day,a,b\r\nd1,x.img\r\nd2,x.img,y.img\r\n",
         "Column number mismatch.",
         "FormSub.GraphFileListLoad"},
        {"oneline.lst", "day,a,b\r\nd1,x.img,y.img\r\n", "Must be at least 2 data fields", "FormSub.GraphScaleFactors"},
        {"onecolumn.lst",
         "x.img\r\ny.img\r\n",
         "There must be at least 2 comma-separated columns.",
         "FormSub.GraphFileListLoad"},
    };
    // Each case gets a new window and checks for a single message with its text and routine. The
    // window keeps its Graph type, but no link type is set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownMessages shown;
        FormSub *graph = imageSeries(writeFile(QString::fromLatin1(c.name), c.bytes));
        ASSERT_EQ(shown.list.size(), 1);
        EXPECT_EQ(shown.list.first().text, errorBox(QString::fromUtf8(c.message), QString::fromLatin1(c.routine)));
        EXPECT_TRUE(graph->graphLinks().GraphWinType.isEmpty());
        EXPECT_EQ(graph->SubWinType(), QStringLiteral("Graph"));
    }
}

TEST_F(GraphWindow, FeatureRowsComeFromEveryStatisticsTable) {
    const QString first = writeFile(QStringLiteral("first.sta"),
                                    "\"stats\", \"code\", \"jan\", \"feb\", \"mar\"\r\n"
                                    "\"A\", \"x\",     3,    12,     5\r\n"
                                    "\"B\", \"y\",     7, -9999,     1\r\n");
    const QString second = writeFile(QStringLiteral("second.sta"),
                                     "\"stats\", \"code\", \"jan\", \"feb\", \"mar\"\r\n"
                                     "\"A\", \"x\",     4,     5,     6\r\n");
    StatsFile = writeFile(QStringLiteral("tables.lst"),
                          ("name,table\r\nrain," + first + "\r\nndvi," + second + "\r\n").toUtf8());
    FormSub *source = newWindow(QSize(200, 150));
    FormSub *graph = newWindow(QSize(500, 300));
    ShownMessages shown;
    run(graph, QStringLiteral("View Graph Map Data"), StatsFile);
    ASSERT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(graph->graphLinks().GraphWinType, QStringLiteral("MAP"));
    // The title has nothing after "Graph - ", and the 2 is this window's ID, since the source is
    // window 1.
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("2 - Graph - "));
    // The month columns of the tables' header come out upper-cased.
    EXPECT_EQ(graph->graph().model().XLabels, (QStringList{"JAN", "FEB", "MAR"}));
    EXPECT_EQ(graph->graph().model().SeriesNames, (QStringList{"rain", "ndvi"}));
    LinkGraphWindows(*source, *graph, false);

    // An empty selection changes nothing.
    source->graph().FeedGraphWindow(0, 0, QString());
    EXPECT_TRUE(graph->graph().model().GraphTitle.isEmpty());

    // The first item of the selection, "a " with its blank and lower case, picks row A, and the
    // title shows it as "A". Across both tables the values are 3, 12, 5 and 4, 5, 6, so the range
    // is 3 to 12.
    source->graph().FeedGraphWindow(0, 0, QStringLiteral("a ,B"));
    EXPECT_TRUE(shown.list.isEmpty());
    const GraphModel &g = graph->graph().model();
    EXPECT_EQ(g.GraphTitle, QStringLiteral("A"));
    EXPECT_EQ(g.Value(1, 1), 3);
    EXPECT_EQ(g.Value(2, 1), 12);
    EXPECT_EQ(g.Value(3, 1), 5);
    EXPECT_EQ(g.Value(1, 2), 4);
    EXPECT_EQ(g.Value(3, 2), 6);
    EXPECT_EQ(g.GraphMin, 3);
    EXPECT_EQ(g.GraphMax, 12);

    // B is only in the first table: its curve is drawn, the second curve
    // has a gap for B instead of A's values, and the graph is redrawn.
    source->graph().FeedGraphWindow(0, 0, QStringLiteral("B"));
    EXPECT_EQ(g.GraphTitle, QStringLiteral("B"));
    EXPECT_EQ(g.Value(1, 1), 7);
    // -9999 in B's feb column reads as a missing point.
    EXPECT_LE(g.Value(2, 1), kGraphMissingBound);
    for (int j = 1; j <= 3; ++j) EXPECT_LE(g.Value(j, 2), kGraphMissingBound) << j;
    // B's values are 7 and 1 with feb missing, so the least value is 1.
    EXPECT_EQ(g.GraphMin, 1);
    const QImage picture = graph->MapBox()->Picture();
    // The row of value 7 at the first x: it must lie on the red first curve.
    const int y7 = int(std::lround(g.PlotBottom - (7 - g.GraphMin) * g.YScale));
    EXPECT_EQ(picture.pixel(int(std::lround(g.PlotLeft)), y7), GraphColor(1).rgb());

    // A value that is no number stops the update with a report.
    writeFile(QStringLiteral("first.sta"),
              "\"stats\", \"code\", \"jan\", \"feb\", \"mar\"\r\n"
              "\"C\", \"z\",     3,  wet,     5\r\n");
    source->graph().FeedGraphWindow(0, 0, QStringLiteral("C"));
    ASSERT_EQ(shown.list.size(), 1);
    // The message names the routine that reads a data row; its text is not compared here.
    EXPECT_TRUE(shown.list.first().text.endsWith(QStringLiteral("FormSub.GraphDataRow")));
}

TEST_F(GraphWindow, TableWithoutLabelsNumbersItsColumnsAndTooFewFieldsIsReported) {
    // A table with no header line gets its value columns numbered 1 and 2 in place of labels.
    const QString plain = writeFile(QStringLiteral("plain.sta"), "\"A\", \"x\", 1, 2\r\n");
    StatsFile = writeFile(QStringLiteral("plain.lst"), ("name,table\r\nrain," + plain + "\r\n").toUtf8());
    FormSub *graph = newWindow(QSize(500, 300));
    run(graph, QStringLiteral("View Graph Map Data"), StatsFile);
    EXPECT_EQ(graph->graph().model().XLabels, (QStringList{"1", "2"}));
    EXPECT_EQ(graph->graphLinks().GraphWinType, QStringLiteral("MAP"));

    const QString narrow = writeFile(QStringLiteral("narrow.sta"), "\"A\", \"x\"\r\n");
    StatsFile = writeFile(QStringLiteral("narrow.lst"), ("name,table\r\nrain," + narrow + "\r\n").toUtf8());
    ShownMessages shown;
    FormSub *empty = newWindow(QSize(500, 300));
    run(empty, QStringLiteral("View Graph Map Data"), StatsFile);
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_EQ(shown.list.first().text,
              errorBox(QStringLiteral("Not enough fields in ") + StatsFile, QStringLiteral("FormSub.GraphDataInit")));
    EXPECT_TRUE(empty->graphLinks().GraphWinType.isEmpty());
}

TEST_F(GraphWindow, ClosingEitherWindowClearsBothSidesOfTheLink) {
    // The link is made and then checked from the other side, first with the source closed and then
    // with the graph closed.
    for (const bool closeSource : {true, false}) {
        SCOPED_TRACE(closeSource ? "source closes" : "graph closes");
        FormSub *source = newWindow(QSize(200, 150));
        FormSub *graph = newWindow(QSize(200, 150));
        LinkGraphWindows(*source, *graph, true);
        ASSERT_TRUE(source->graphLinks().GraphWindowExists);
        ASSERT_TRUE(graph->graphLinks().GraphImageWindowExists);
        (closeSource ? source : graph)->close();
        FormSub *other = closeSource ? graph : source;
        // Both flags and both pointers on the window left open must be cleared, whichever side of
        // the link it was.
        EXPECT_FALSE(other->graphLinks().GraphWindowExists);
        EXPECT_FALSE(other->graphLinks().GraphImageWindowExists);
        EXPECT_TRUE(other->graphLinks().GraphWindow.isNull());
        EXPECT_TRUE(other->graphLinks().GraphImageWindow.isNull());
        // A click in a source whose graph went does nothing.
        other->graph().FeedGraphWindow(1, 1, QStringLiteral("A"));
    }
}

TEST_F(GraphWindow, DataRowAndColumnWindowsStayEmpty) {
    for (const char *name : {"View Graph Data Row", "View Graph Data Column"}) {
        SCOPED_TRACE(name);
        ShownMessages shown;
        FormSub *graph = newWindow(QSize(300, 200));
        // Neither command draws anything or shows a message, yet each leaves a Graph window with
        // an empty title part and one recorded command.
        run(graph, QString::fromLatin1(name), QStringLiteral("table.csv,1"));
        EXPECT_TRUE(shown.list.isEmpty());
        EXPECT_EQ(graph->SubWinType(), QStringLiteral("Graph"));
        EXPECT_TRUE(graph->windowTitle().endsWith(QStringLiteral(" - Graph - ")));
        EXPECT_EQ(graph->commandList().ListFunctions.size(), 1);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
