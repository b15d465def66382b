// Whole scenes in child windows, played as a user plays them: an image with
// its legend column, a zoom, drawings, a colour bar and a line drawn by
// clicks; and a map line digitized by clicks. What the window shows, the
// lines a recording gets and what the window keeps of the scene are checked
// together, and the list the scene leaves draws the same picture again.
#include "child_window_fixture.h"

#include "commands/command_seams.h"
#include "commands/param_ref.h"
#include "core/status_panels.h"
#include "display/mvd5_calls.h"

#include "pixel_colours.h"
#include "vector/bna.h"

#include <QMouseEvent>

#include <cmath>

namespace VELDRA_TEST_FILE {

namespace {

constexpr QRgb kDarkCyan = 0xFF008080;  // palette colour 3

class Scenes : public ChildWindow {
protected:
    void SetUp() override {
        ChildWindow::SetUp();
        seams_.replace(statusPanels, {[](const QString &, const QString &) {}, [](const QString &, bool) {}});
        seams_.replace(veldra::commands::batchCommandRecorder,
                       [this](const QString &name, int count, const veldra::commands::ParamSlots &values) {
                           QStringList line{name};
                           for (int k = 0; k < count; ++k) line.append(veldra::commands::paramText(values[size_t(k)]));
                           recorded_.append(line.join(u'|'));
                       });
        seams_.replace(veldra::commands::batchLastLineAppender,
                       [this](const QString &values) { recorded_.append(QStringLiteral("+") + values); });
    }

    void send(FormSub *form, QEvent::Type type, QPoint at) {
        const bool move = type == QEvent::MouseMove;
        QMouseEvent event(type,
                          QPointF(at),
                          form->MapBox()->mapToGlobal(QPointF(at)),
                          move ? Qt::NoButton : Qt::LeftButton,
                          move ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(form->MapBox(), &event);
    }
    void click(FormSub *form, QPoint at) {
        send(form, QEvent::MouseMove, at);
        send(form, QEvent::MouseButtonPress, at);
        send(form, QEvent::MouseButtonRelease, at);
    }
    // The second press of a double click comes as a double click only.
    void doubleClick(FormSub *form, QPoint at) {
        click(form, at);
        send(form, QEvent::MouseButtonDblClick, at);
        send(form, QEvent::MouseButtonRelease, at);
    }

    // The picture that a fresh window of the same size draws from `list`.
    QImage replayed(const QStringList &list, const QSize &client) {
        FormSub *fresh = newWindow(client);
        fresh->commandList().ListFunctions = list;
        run(fresh, QStringLiteral("View Redraw"));
        return fresh->MapBox()->Picture();
    }

    static int count(const QImage &picture, QRgb colour, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (picture.pixel(x, y) == colour) ++n;
        return n;
    }

    QStringList recorded_;
};

}  // namespace

TEST_F(Scenes, ImageWithAZoomDrawingsAndALegendIsDrawnAgainTheSameByItsList) {
    Preferences.ShowLegends = QStringLiteral("Y");
    // 100 columns by 10 rows: class 0 (red) in columns 0-49, class 5 (blue)
    // in 50-99; longitude 20 + column, latitude 10 - row.
    std::vector<uint8_t> pixels;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 100; ++c) pixels.push_back(c < 50 ? 0 : 5);
    const QString image = writeImage(QStringLiteral("halves.img"), pixels, 100, 10);
    const QSize client(320, 220);
    FormSub *form = newWindow(client);
    BatchMode = kBatchRecording;

    run(form, QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
    run(form, QStringLiteral("View Zoom Lat/Long"), QStringLiteral("10,60,5,100"));
    run(form, QStringLiteral("Draw Line"), QStringLiteral("4,6,10,10,150,10,150,90"));
    run(form, QStringLiteral("Draw Box"), QStringLiteral("2,0,9,2,20,40,80,70"));
    run(form, QStringLiteral("Draw Text"), QStringLiteral(",4,Hello,30,120"));
    run(form, QStringLiteral("Draw Colorbar"), table_ + QStringLiteral(",,0,0,9,10,150,200,190"));
    // A line by clicks: the picks join the command's item and the line that
    // the recording holds.
    run(form, QStringLiteral("Draw Line"), QStringLiteral("3,0,"));
    click(form, {40, 100});
    send(form, QEvent::MouseMove, {90, 120});
    click(form, {120, 100});
    doubleClick(form, {120, 140});
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);

    const QString head = QStringLiteral("File Open Image\t") + image + u',' + u',' + table_;
    const QStringList list = {head + QStringLiteral(",40,0,80,5"),
                              QStringLiteral("Draw Line\t4,6,10,10,150,10,150,90"),
                              QStringLiteral("Draw Box\t2,0,9,2,20,40,80,70"),
                              QStringLiteral("Draw Text\t,4,Hello,30,120"),
                              QStringLiteral("Draw Colorbar\t") + table_ + QStringLiteral(",,0,0,9,10,150,200,190"),
                              QStringLiteral("Draw Line\t3,0,40,100,120,100,120,140")};
    EXPECT_EQ(form->commandList().ListFunctions, list);
    EXPECT_EQ(recorded_, QStringList{QStringLiteral("+40,100,120,100,120,140")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - halves"));

    const QImage picture = form->MapBox()->Picture();
    // The zoomed image: columns 40 to 80 of rows 0 to 5, the first ten red.
    const int legendLeft = client.width() - form->legendLayout().LegendWidth;
    ASSERT_LT(legendLeft, client.width());
    const double scale = std::min(legendLeft / 41.0, client.height() / 6.0);
    EXPECT_EQ(picture.pixel(2, 2), kRed);
    EXPECT_EQ(picture.pixel(int(30 * scale), 2), kBlue);
    // The drawings: the lines in dark red and dark cyan, the box's inside in
    // blue cross hatching, the colour bar's two classes.
    EXPECT_EQ(picture.pixel(80, 10), kDarkRed);
    EXPECT_EQ(picture.pixel(150, 50), kDarkRed);
    EXPECT_EQ(picture.pixel(80, 100), kDarkCyan);
    EXPECT_EQ(picture.pixel(120, 120), kDarkCyan);
    EXPECT_GT(count(picture, kBlue, QRect(QPoint(21, 41), QPoint(79, 69))), 0);
    EXPECT_GT(count(picture, kRed, QRect(QPoint(10, 150), QPoint(200, 190))), 0);
    EXPECT_GT(count(picture, kBlue, QRect(QPoint(10, 150), QPoint(200, 190))), 0);
    // The image's legend in the legend column: a swatch of each class.
    const QRect column(QPoint(legendLeft, 0), QPoint(client.width() - 1, client.height() - 1));
    EXPECT_GT(count(picture, kRed, column), 0);
    EXPECT_GT(count(picture, kBlue, column), 0);

    // A redraw and a fresh window replaying the list draw the same picture.
    run(form, QStringLiteral("View Redraw"));
    EXPECT_EQ(form->MapBox()->Picture(), picture);
    EXPECT_EQ(replayed(list, client), picture);

    // Leaving the window for another one and closing that one is recorded
    // as the recording reads it back.
    area_->setActiveSubWindow(forms_.first());
    QCoreApplication::processEvents();
    forms_.last()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorded_,
              (QStringList{QStringLiteral("+40,100,120,100,120,140"),
                           QStringLiteral("Window Select|1"),
                           QStringLiteral("File Close")}));
}

TEST_F(Scenes, AMapLineDigitizedByClicksIsWrittenKeptAndRecorded) {
    const QString image = writeImage(QStringLiteral("geo.img"), std::vector<uint8_t>(40 * 30, 1), 40, 30);
    FormSub *form = newWindow(QSize(200, 150));
    run(form, QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
    const QString map = path(QStringLiteral("wells.bna"));
    BatchMode = kBatchRecording;
    run(form, QStringLiteral("Draw Map Line"), map + QStringLiteral(",4,0,Well,A,N,"));
    const QList<QPoint> picks{{12, 9}, {30, 20}, {25, 14}};
    click(form, picks[0]);
    click(form, picks[1]);
    doubleClick(form, picks[2]);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);

    EXPECT_EQ(form->commandList().ListFunctions.value(1),
              QStringLiteral("Draw Map Line\t") + map + QStringLiteral(",4,0,Well,A,N,12,9,30,20,25,14"));
    EXPECT_EQ(recorded_, QStringList{QStringLiteral("+12,9,30,20,25,14")});
    EXPECT_TRUE(form->drawing().PendingMapCommand.isEmpty());
    EXPECT_EQ(form->drawing().MouseMode, 0);
    // The line on the picture, in dark red.
    EXPECT_EQ(form->MapBox()->Picture().pixel(21, 14), kDarkRed);

    // The map file holds the line at the geographic positions of the picks.
    const engine::VectorMap read = engine::read_bna_map(map.toStdString());
    ASSERT_TRUE(read.error.empty()) << read.error;
    ASSERT_EQ(read.features.size(), 1u);
    EXPECT_EQ(read.features[0].name1, "Well");
    EXPECT_EQ(read.features[0].name2, "A");
    const auto &line = read.features[0].parts.at(0);
    ASSERT_EQ(line.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        float latitude = 0;
        float longitude = 0;
        MVD5(DisplayWindowSelect)(form->DisplayId());
        ASSERT_NE(MVD5(GetImageLatLong)(qint16(picks[i].x()), qint16(picks[i].y()), &latitude, &longitude), 0);
        EXPECT_NEAR(line[size_t(i)].x, longitude, 1e-4) << i;
        EXPECT_NEAR(line[size_t(i)].y, latitude, 1e-4) << i;
    }

    // A redraw arms no tool, and the file is not written again.
    run(form, QStringLiteral("View Redraw"));
    EXPECT_EQ(form->drawing().MouseMode, 0);
    EXPECT_EQ(engine::read_bna_map(map.toStdString()).features.size(), 1u);
}

}  // namespace VELDRA_TEST_FILE
