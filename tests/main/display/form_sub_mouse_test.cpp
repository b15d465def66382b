// The mouse tools on a child window: lines drawn by clicks with their
// rubber band on the overlay, what the command list keeps of them, the
// digitizing writer's text and its refusals.
#include "display/digitizing.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display_fixture.h"
#include "fifo_feeder.h"
#include "other_command.h"

#include "commands/command_seams.h"
#include "core/parameters.h"
#include "core/status_panels.h"

#include "pixel_colours.h"
#include "vector/bna.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <memory>
#include <utility>

#include <sys/stat.h>

namespace VELDRA_TEST_FILE {

namespace {

// The picture as the box paints it on the screen: the overlay over the
// picture.
QImage shownOf(PictureBox &box) { return box.grab().toImage(); }

// A FormSub child window with a 200 by 150 client sits in an 800 by 600 MDI area and holds a new
// bitmap. Status panel output goes to lambdas that ignore it. Each test drives the window through
// synthetic mouse events sent straight to its picture box.
class MouseOnWindow : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // Legends are turned off and the stored sub-window corners are zeroed, so every test
        // starts from the same preferences whatever an earlier test left in them.
        Preferences.ShowLegends = QStringLiteral("N");
        Preferences.SubWinX1 = Preferences.SubWinY1 = Preferences.SubWinX2 = Preferences.SubWinY2 = 0;
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        // The replacement lasts until seams_.reset() in TearDown, so window code that writes to
        // the status panels has somewhere harmless to go.
        seams_.replace(statusPanels, {[](const QString &, const QString &) {}, [](const QString &, bool) {}});
        form_ = new FormSub(&host_);
        // The fixture owns form_ and deletes it in TearDown. If Qt also deleted it on close, that
        // delete would run on a freed object.
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form_);
        form_->SetClientSize(QSize(200, 150));
        form_->ChangeWindowID(1);
        form_->show();
        area_->setActiveSubWindow(form_);
        // Lets the show and activation take effect before the first command runs in the window.
        QCoreApplication::processEvents();
        // Every test starts with a bitmap in the window, so there is a picture for tools to draw
        // on.
        run(QStringLiteral("File New Bitmap"));
    }
    void TearDown() override {
        seams_.reset();
        // The form is deleted before the area. The area becomes its parent through addSubWindow,
        // so resetting the area first would destroy the form and leave form_ dangling.
        delete form_;
        area_.reset();
    }

    // The command name and parameters go both into the globals CurrentFunction and
    // CurrentParameters and into the call that LabelBox receives.
    void run(const QString &name, const QString &parameters = QString()) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form_->LabelBox(CommandCallOf(name, parameters));
    }

    // The position is in picture box coordinates, and the global position is mapped from it. A
    // move carries no button and no held buttons, while a press, release or double click carries
    // the given button as both.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type,
                          QPointF(at),
                          form_->MapBox()->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button,
                          held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(form_->MapBox(), &event);
    }
    // The move comes first, so the tool sees the pointer at the spot before the press and release
    // there.
    void click(QPoint at) {
        send(QEvent::MouseMove, at);
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
    }
    // A double click as the system delivers it: a press, then the second
    // press as a double click only.
    void doubleClick(QPoint at) {
        click(at);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at);
    }

    // The picture box's Screen image is the overlay. It counts as clear only when every pixel has
    // alpha 0, so any leftover rubber band pixel fails the check.
    bool overlayClear() {
        const QImage &screen = form_->MapBox()->Screen();
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (qAlpha(screen.pixel(x, y)) != 0) return false;
        return true;
    }

    // Passed to FormSub as its host; shown_ collects the messages the window shows, and the tests
    // expect that list empty on success.
    RecordingHost host_;
    ShownMessages shown_;
    std::unique_ptr<QMdiArea> area_;
    // A raw pointer, owned by the fixture and deleted in TearDown.
    FormSub *form_ = nullptr;
};

}  // namespace

TEST_F(MouseOnWindow, LineByClicksIsKeptAndRecordedWithEveryPoint) {
    QStringList recorded;
    // The replacement records each text the command appends to the batch line, and the recording
    // mode makes the command append. The scope guard puts BatchMode back even when an assertion
    // returns early.
    auto recorder = veldra::commands::batchLastLineAppender.replace([&](const QString &v) { recorded << v; });
    const qint16 batchMode = std::exchange(BatchMode, kBatchRecording);
    const auto restoreBatch = qScopeGuard([&] { BatchMode = batchMode; });
    // The parameters "4,0," already end in a comma, so the picks follow with none added, as "4,0,"
    // plus "10,10,50,10,50,50".
    run(QStringLiteral("Draw Line"), QStringLiteral("4,0,"));
    ASSERT_EQ(form_->drawing().MouseMode, 4);
    click({10, 10});
    send(QEvent::MouseMove, {60, 30});  // the rubber band shows on the overlay
    EXPECT_FALSE(overlayClear());
    click({50, 10});
    // The double click's first press picks (50,50). The double-click press then ends the line
    // without adding that point again, so three pairs are kept, not four.
    doubleClick({50, 50});
    EXPECT_TRUE(shown_.list.isEmpty());
    ASSERT_FALSE(form_->commandList().ListFunctions.isEmpty());
    EXPECT_TRUE(form_->commandList().ListFunctions.last().endsWith(QStringLiteral("10,10,50,10,50,50")))
        << form_->commandList().ListFunctions.last().toStdString();
    EXPECT_EQ(recorded, QStringList{"10,10,50,10,50,50"});
    // Ending the line disarms the tool (mode 0) and wipes the rubber band from the overlay.
    EXPECT_EQ(form_->drawing().MouseMode, 0);
    EXPECT_TRUE(overlayClear());
    // (30,10) is the midpoint of the segment from (10,10) to (50,10), and (50,30) is the midpoint
    // of the one from (50,10) to (50,50).
    EXPECT_EQ(form_->MapBox()->Picture().pixel(30, 10), kDarkRed);
    EXPECT_EQ(form_->MapBox()->Picture().pixel(50, 30), kDarkRed);
    // The replay draws the same line again from the list.
    const QImage drawn = form_->MapBox()->Picture().copy();
    // After clearing, RedrawWindow replays the command list, so the picture must come back pixel
    // for pixel from the kept entry alone.
    form_->MapBox()->Cls();
    form_->executor().RedrawWindow();
    EXPECT_EQ(form_->MapBox()->Picture(), drawn);
}

// Picks go on after the points the command already holds, a comma
// between: the replay draws from the given point through the picked ones.
TEST_F(MouseOnWindow, PicksAfterGivenPointsAreSeparatedByAComma) {
    QStringList recorded;
    auto recorder = veldra::commands::batchLastLineAppender.replace([&](const QString &v) { recorded << v; });
    const qint16 batchMode = std::exchange(BatchMode, kBatchRecording);
    const auto restoreBatch = qScopeGuard([&] { BatchMode = batchMode; });
    // No trailing comma here, so a comma goes before the first pick. The entry becomes "4, 0, 10,
    // 10" plus ",50,10,80,10,80,50", and the recorded text starts with that comma.
    run(QStringLiteral("Draw Line"), QStringLiteral("4, 0, 10, 10"));
    ASSERT_EQ(form_->drawing().MouseMode, 4);
    click({50, 10});
    click({80, 10});
    doubleClick({80, 50});
    EXPECT_TRUE(shown_.list.isEmpty());
    ASSERT_FALSE(form_->commandList().ListFunctions.isEmpty());
    EXPECT_EQ(form_->commandList().ListFunctions.last(), QStringLiteral("Draw Line\t4, 0, 10, 10,50,10,80,10,80,50"));
    EXPECT_EQ(recorded, QStringList{",50,10,80,10,80,50"});
    form_->MapBox()->Cls();
    form_->executor().RedrawWindow();
    // These are the midpoints of the three replayed segments: (10,10) to (50,10), (50,10) to
    // (80,10), and (80,10) to (80,50).
    for (const QPoint at : {QPoint(30, 10), QPoint(65, 10), QPoint(80, 30)})
        EXPECT_EQ(form_->MapBox()->Picture().pixel(at), kDarkRed) << at.x() << "," << at.y();
}

TEST_F(MouseOnWindow, RubberBandDrawnTwiceRestoresThePicture) {
    PictureBox &box = *form_->MapBox();
    // A black line across the white picture at y 20, so the outline crosses both colours.
    box.Line({0, 20}, {199, 20}, Qt::black);
    const QImage before = shownOf(box);
    box.pen().DrawWidth = 3;
    box.InvertBox({10, 10}, {80, 60});
    box.InvertLine({5, 5}, {150, 100});
    const QImage shown = shownOf(box);
    // (10,30) lies on the box's left edge, over white picture.
    EXPECT_EQ(shown.pixel(10, 30), qRgb(0, 0, 0));        // white under the outline shows black
    // (80,20) lies on the box's right edge where it crosses the black line.
    EXPECT_EQ(shown.pixel(80, 20), qRgb(255, 255, 255));  // black under it shows white
    // Inverting the same shapes again, in reverse order, must undo the first pass. Both the shown
    // image and the overlay must return to how they were.
    box.InvertLine({5, 5}, {150, 100});
    box.InvertBox({10, 10}, {80, 60});
    EXPECT_EQ(shownOf(box), before);
    EXPECT_TRUE(overlayClear());
}

TEST_F(MouseOnWindow, RightClickEndsTheDrag) {
    // Draw Box arms a drag tool; the click at (20,20) starts the drag and the move stretches it.
    run(QStringLiteral("Draw Box"), QStringLiteral("0,0,9,1,"));
    click({20, 20});
    send(QEvent::MouseMove, {60, 60});
    // A right press ends the drag: mode and drag step both drop to 0.
    send(QEvent::MouseButtonPress, {60, 60}, Qt::RightButton);
    EXPECT_EQ(form_->drawing().MouseMode, 0);
    EXPECT_EQ(form_->mouse().Tools().DragStep(), 0);
    const qsizetype items = form_->commandList().ListFunctions.size();
    // With the tool disarmed, a later left click adds no entry and leaves the last entry without
    // its coordinates.
    click({80, 80});
    EXPECT_EQ(form_->commandList().ListFunctions.size(), items);
    EXPECT_FALSE(form_->commandList().ListFunctions.last().endsWith(QStringLiteral("80,80")));
}

TEST_F(MouseOnWindow, ReplayedDigitizingCommandArmsNoTool) {
    // A digitizing command is put straight into the list and replayed, never run through LabelBox.
    // The replay must leave the window with no armed tool and no pending map command.
    form_->commandList().ListFunctions.append(QStringLiteral("Draw Map Line\tMapName=x.bna"));
    form_->executor().RedrawWindow();
    EXPECT_EQ(form_->drawing().MouseMode, 0);
    EXPECT_TRUE(form_->drawing().PendingMapCommand.isEmpty());
}

TEST_F(MouseOnWindow, DigitizingWithoutGeographicPositionLeavesTheFileAsItWas) {
    // The window holds only a new bitmap with no geographic image, so the picks have no positions
    // to write.
    const QString map = dir_.filePath(QStringLiteral("wells.bna"));
    {
        QFile file(map);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"Old\",\"B\",1,1,2\r\n");
    }
    MapName = map;
    // The refusal is checked with MapAppend both "N" and "Y". Each time, exactly one message
    // naming SaveDigitizing is shown and the existing file keeps its one "Old" record byte for
    // byte.
    for (const char *append : {"N", "Y"}) {
        MapAppend = QString::fromLatin1(append);
        shown_.list.clear();
        form_->drawing().PendingMapCommand = QStringLiteral("Draw Map Point");
        form_->drawing().CoordList = QStringLiteral("10,10");
        form_->mouse().SaveDigitizing();
        ASSERT_EQ(shown_.list.size(), 1) << append;
        EXPECT_TRUE(shown_.list.front().text.contains(QStringLiteral("FormSub.SaveDigitizing")));
        QFile file(map);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("\"Old\",\"B\",1,1,2\r\n")) << append;
    }
    // A circle is refused with a different message, GetText(8666). CoordList and MapAppend still
    // hold the loop's last values.
    form_->drawing().PendingMapCommand = QStringLiteral("Draw Map Circle");
    shown_.list.clear();
    form_->mouse().SaveDigitizing();
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list.front().text.contains(GetText(8666)));
}

TEST_F(MouseOnWindow, DigitizedFeaturesOnAGeographicImageReadBackThroughTheEngine) {
    // A 40 by 30 image, every pixel 1, opened with the fixture's table_ so that pixels have
    // latitude and longitude.
    const QString image = writeImage(QStringLiteral("geo.img"), std::vector<uint8_t>(40 * 30, 1), 40, 30);
    run(QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QString map = dir_.filePath(QStringLiteral("wells.bna"));
    // The rollbacks restore the four map globals when the test ends, so later tests see them
    // unchanged.
    const QScopedValueRollback keepName(MapName), keepAppend(MapAppend), keepFirst(MapPriFeature),
        keepSecond(MapSecFeature);
    MapName = map;
    MapPriFeature = QStringLiteral("Well");
    MapSecFeature = QStringLiteral("A");
    const QList<QPoint> picks{{12, 9}, {30, 20}, {25, 14}};
    // The engine is asked for a pixel's position after selecting this window's display. The result
    // is a MapPoint with longitude as x and latitude as y.
    const auto positionOf = [&](QPoint pixel) {
        float latitude = 0;
        float longitude = 0;
        MVD5(DisplayWindowSelect)(form_->DisplayId());
        EXPECT_NE(MVD5(GetImageLatLong)(qint16(pixel.x()), qint16(pixel.y()), &latitude, &longitude), 0);
        return engine::MapPoint{longitude, latitude};
    };
    // Joins the first n picks as x,y pairs; coords(2) is "12,9,30,20".
    const auto coords = [&](qsizetype n) {
        QStringList values;
        for (qsizetype i = 0; i < n; ++i) values << QString::number(picks[i].x()) << QString::number(picks[i].y());
        return values.join(u',');
    };
    const struct {
        const char *command;
        const char *append;
        qsizetype picks;
    } steps[] = {{"Draw Map Point", "N", 2}, {"Draw Map Region", "y", 3}, {"Draw Map Line", "Y", 3}};
    for (const auto &step : steps) {
        MapAppend = QString::fromLatin1(step.append);
        form_->drawing().PendingMapCommand = QString::fromLatin1(step.command);
        form_->drawing().CoordList = coords(step.picks);
        form_->mouse().SaveDigitizing();
        ASSERT_TRUE(shown_.list.isEmpty()) << step.command << qPrintable(shown_.list.value(0).text);
    }
    const engine::VectorMap read = engine::read_bna_map(map.toStdString());
    ASSERT_TRUE(read.error.empty()) << read.error;
    // Two points, then a region closed on its first point, then a line.
    ASSERT_EQ(read.features.size(), 4u);
    // Positions compare within 1e-4 on each axis.
    const auto near = [](const engine::MapPoint &a, const engine::MapPoint &b) {
        return std::abs(a.x - b.x) < 1e-4 && std::abs(a.y - b.y) < 1e-4;
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.features[size_t(i)].name1, "Well");
        EXPECT_EQ(read.features[size_t(i)].name2, "A");
        EXPECT_TRUE(near(read.features[size_t(i)].parts.at(0).at(0), positionOf(picks[i]))) << i;
    }
    const auto &region = read.features[2].parts.at(0);
    ASSERT_EQ(region.size(), 4u);
    EXPECT_TRUE(near(region.front(), region.back()));
    const auto &line = read.features[3].parts.at(0);
    ASSERT_EQ(line.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(region[size_t(i)], positionOf(picks[i]))) << i;
        EXPECT_TRUE(near(line[size_t(i)], positionOf(picks[i]))) << i;
    }
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with a point record whose count is 1. A region of three picks has the header
    // count 4, and a line of three has -3.
    EXPECT_TRUE(bytes.startsWith("\"Well\",\"A\",1,"));
    EXPECT_TRUE(bytes.contains("\"Well\",\"A\",4\r\n"));
    EXPECT_TRUE(bytes.contains("\"Well\",\"A\",-3\r\n"));
}

// A pipe named as the map to extend is refused before anything opens it:
// its reading would wait for a writer.
TEST_F(MouseOnWindow, DigitizingIntoAPipeIsRefusedWithoutOpeningIt) {
    const QString image = writeImage(QStringLiteral("geo.img"), std::vector<uint8_t>(40 * 30, 1), 40, 30);
    run(QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QString map = dir_.filePath(QStringLiteral("pipe.bna"));
    // The feeder makes a named pipe at the map path.
    FifoFeeder pipe(map);
    ASSERT_TRUE(pipe.ok());
    const QScopedValueRollback keepName(MapName), keepAppend(MapAppend);
    MapName = map;
    // Both append modes are refused, each with one message giving the path and "it is not a
    // regular file".
    for (const char *append : {"Y", "N"}) {
        SCOPED_TRACE(append);
        shown_.list.clear();
        MapAppend = QString::fromLatin1(append);
        form_->drawing().PendingMapCommand = QStringLiteral("Draw Map Point");
        form_->drawing().CoordList = QStringLiteral("12,9");
        form_->mouse().SaveDigitizing();
        ASSERT_EQ(shown_.list.size(), 1);
        EXPECT_TRUE(shown_.list.front().text.contains(map + QStringLiteral(": it is not a regular file")))
            << qPrintable(shown_.list.front().text);
    }
    EXPECT_FALSE(pipe.fed());
    // stat still reports a FIFO at the path, so the refusal neither removed nor replaced the pipe.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(map).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A feature appended to a map that another program's command is changing
// at that moment waits for it and is appended to its result: neither change
// is lost.
TEST_F(MouseOnWindow, DigitizingAppendsAfterACommandChangingTheMap) {
    const QString image = writeImage(QStringLiteral("geo.img"), std::vector<uint8_t>(40 * 30, 1), 40, 30);
    run(QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QString map = dir_.filePath(QStringLiteral("wells.bna"));
    {
        QFile file(map);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"Old\",\"B\",1,1,2\r\n");
    }
    const QScopedValueRollback keepName(MapName), keepAppend(MapAppend), keepFirst(MapPriFeature),
        keepSecond(MapSecFeature);
    MapName = map;
    MapAppend = QStringLiteral("Y");
    MapPriFeature = QStringLiteral("Well");
    MapSecFeature = QStringLiteral("A");
    // The other command holds the map while its text is written; SaveDigitizing runs while that
    // hold is in place.
    OtherCommand other(map, "\"Theirs\",\"B\",1,1,2\r\n");
    ASSERT_TRUE(other.held());
    form_->drawing().PendingMapCommand = QStringLiteral("Draw Map Point");
    form_->drawing().CoordList = QStringLiteral("12,9");
    form_->mouse().SaveDigitizing();
    other.end(false);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file begins with the other command's record rather than the "Old" one, and the new point
    // follows straight after it.
    EXPECT_TRUE(bytes.startsWith("\"Theirs\",\"B\",1,1,2\r\n\"Well\",\"A\",1,")) << bytes.constData();
}

TEST(DigitizedText, FeaturesInBnaForm) {
    using digitizing::Kind;
    // These coordinates cover a plain decimal, values below one in size, and a large value, to fix
    // the number format.
    const QList<QPointF> three{{36.82, -1.28}, {0.5, -0.5}, {1e7, 2}};
    const struct {
        Kind kind;
        const char *text;
    } cases[] = {
        {Kind::Point, "\"Well\",\"A\",1,36.82,-1.28\r\n\"Well\",\"A\",1,.5,-.5\r\n\"Well\",\"A\",1,1E+07,2\r\n"},
        {Kind::Line, "\"Well\",\"A\",-3\r\n36.82,-1.28\r\n.5,-.5\r\n1E+07,2\r\n"},
        {Kind::Region, "\"Well\",\"A\",4\r\n36.82,-1.28\r\n.5,-.5\r\n1E+07,2\r\n36.82,-1.28\r\n"},
        {Kind::Unknown, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(digitizing::FeatureText(c.kind, "Well", "A", three), QByteArray(c.text)) << int(c.kind);
    // An empty point list gives empty text even for a point feature.
    EXPECT_TRUE(digitizing::FeatureText(Kind::Point, "Well", "A", {}).isEmpty());
}

TEST(DigitizedText, PickedPixelsInPairs) {
    // Values are read in x,y pairs and rounded to whole pixels, so 30.6 becomes 31.
    EXPECT_EQ(digitizing::PickedPixels("10,20,30.6,40"), (QList<QPoint>{{10, 20}, {31, 40}}));
    // A lone last value without its partner is dropped, and an empty string gives no pixels.
    EXPECT_EQ(digitizing::PickedPixels("10,20,30"), (QList<QPoint>{{10, 20}}));  // a lone last value
    EXPECT_TRUE(digitizing::PickedPixels("").isEmpty());
    EXPECT_EQ(digitizing::KindOf("Draw Map Region"), digitizing::Kind::Region);
}

}  // namespace VELDRA_TEST_FILE
