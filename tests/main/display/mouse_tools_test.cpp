// The mouse tools' machine without a window: a target that writes down what
// the machine asks of it.
#include "display/mouse_tools.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace mouse;

namespace {

// QString::arg on doubles prints 10 rather than 10.0, so recorded points read like "10,20".
QString pt(QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

// Logs each drawing or command call as text in calls, each coordinate list in listed and each
// inverted figure in inverted; a figure drawn twice leaves inverted, so an empty list means every
// rubber band was erased.
class Recorder : public MouseTarget {
public:
    bool active = true;
    bool persistent = false;
    bool pasteVisible = false;
    bool pending = false;
    qint16 style = 0;
    qint16 width = 1;
    qint16 lineStyle = 0;
    QString selection;
    QStringList calls;
    QStringList listed;    // what ListCoord was handed
    QStringList inverted;  // figures on the overlay, drawn twice cancel out

    bool IsActiveWindow() const override { return active; }
    bool PersistentViewActions() const override { return persistent; }
    void SetCrosshair() override {}
    void Notify(qint16 id) override { calls << QStringLiteral("notify %1").arg(id); }
    void ClearNotify() override {}
    void Readouts(QPointF) override {}
    qint16 DrawStyle() const override { return style; }
    qint16 DrawWidth() const override { return width; }
    void SetDrawStyle(qint16 s, qint16 w) override {
        style = s;
        width = w;
    }
    void SetFillTransparent() override { calls << QStringLiteral("fill transparent"); }
    qint16 LineStyle() const override { return lineStyle; }
    void toggle(const QString &figure) {
        // removeOne returns true only when it took the figure out; otherwise this is its first
        // drawing and it is added.
        if (!inverted.removeOne(figure)) inverted << figure;
    }
    void InvertLine(QPointF a, QPointF b) override { toggle(QStringLiteral("line ") + pt(a) + " " + pt(b)); }
    void InvertBox(QPointF a, QPointF b) override { toggle(QStringLiteral("box ") + pt(a) + " " + pt(b)); }
    void DrawSegment(QPointF a, QPointF b) override { calls << QStringLiteral("segment ") + pt(a) + " " + pt(b); }
    void DrawPointSymbol(QPointF a) override { calls << QStringLiteral("symbol ") + pt(a); }
    void SetPrintPosition(QPointF a) override { calls << QStringLiteral("print at ") + pt(a); }
    // Placement boxes are 30 wide and 10 high: a pointer at 10,10 gives the box 10,10 40,20.
    QPoint PlaceSize() const override { return {30, 10}; }
    void DrawBox(const QString &c) override { calls << QStringLiteral("DrawBox ") + c; }
    void DrawText(const QString &c) override { calls << QStringLiteral("DrawText ") + c; }
    void DrawFill(const QString &c) override { calls << QStringLiteral("DrawFill ") + c; }
    void DrawLegend(const QString &c) override { calls << QStringLiteral("DrawLegend ") + c; }
    void DrawColorbar(const QString &c) override { calls << QStringLiteral("DrawColorbar ") + c; }
    void BitmapLoad(QPoint a) override { calls << QStringLiteral("BitmapLoad ") + pt(a); }
    // Clears the string it is handed, which is why the drawing tests find coords empty afterwards.
    void ListCoord(QString &c) override {
        listed << c;
        c.clear();
    }
    void CopyBox(const QRect &r, bool cut) override {
        calls << QStringLiteral("%1 %2,%3 %4x%5")
                     .arg(cut ? "cut" : "copy")
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    bool PasteBoxVisible() const override { return pasteVisible; }
    void MovePasteBox(QPointF a) override { calls << QStringLiteral("paste box ") + pt(a); }
    void Paste(QPointF a) override {
        // Pasting hides the paste box, so the next press finds none shown.
        pasteVisible = false;
        calls << QStringLiteral("paste ") + pt(a);
    }
    void ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) override {
        calls << QStringLiteral("ZoomIn %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void ZoomOutPos(qint16 x, qint16 y) override { calls << QStringLiteral("ZoomOutPos %1,%2").arg(x).arg(y); }
    void ZoomPan(qint16 x, qint16 y) override { calls << QStringLiteral("ZoomPan %1,%2").arg(x).arg(y); }
    void ZoomToFeature(const QString &f) override { calls << QStringLiteral("ZoomToFeature ") + f; }
    QString SelectFeature(QPointF) override { return selection; }
    void FeedGraph(QPointF a, const QString &s) override { calls << QStringLiteral("graph ") + pt(a) + " " + s; }
    bool DigitizingPending() const override { return pending; }
    void SaveDigitizing() override {
        // Clearing the flag makes a second double click save nothing.
        pending = false;
        calls << QStringLiteral("save digitizing");
    }
};

// mode and coords are declared before tools so they are constructed when tools takes them in its
// initializer; the tests read and set them directly.
class Machine : public ::testing::Test {
protected:
    qint16 mode = 0;
    QString coords;
    Recorder target;
    MouseTools tools{mode, coords, target};

    // The move comes first, as with a real pointer, so rubber bands and placement boxes stand at
    // the click point before the press.
    void moveAndClick(double x, double y) {
        tools.MouseMove({x, y});
        tools.MouseDown(Button::Left, {x, y});
    }
};

}  // namespace

TEST(CoordinateList, PointsJoinedByCommasInGeneralForm) {
    QString list;
    // The first point is written without a comma; each later one appends ",x,y" in the shortest
    // form, as 30.5 and -4.
    StrCoord(list, 10, 20);
    EXPECT_EQ(list, "10,20");
    StrCoord(list, 30.5f, -4);
    EXPECT_EQ(list, "10,20,30.5,-4");
}

TEST_F(Machine, LineByClicksEndsWithEveryPointAtTheDoubleClick) {
    mode = kLine;
    target.lineStyle = 7;  // solid, 4 pixels wide
    moveAndClick(10, 10);
    // After the first click the drag step carries the line on while mode is already 0.
    EXPECT_EQ(tools.DragStep(), kLineVertex);
    EXPECT_EQ(mode, 0);
    // Style 7 gives solid drawing at width 4 for the rest of the line.
    EXPECT_EQ(target.style, 0);
    EXPECT_EQ(target.width, 4);
    moveAndClick(50, 12);
    moveAndClick(60, 40);
    // The double click's first press is the last vertex; the second press
    // only ends the line.
    tools.DoubleClick();
    // The three points are handed on once, as one list; two segments join them in order, and no
    // rubber band is left.
    EXPECT_EQ(target.listed, QStringList{"10,10,50,12,60,40"});
    EXPECT_EQ(target.calls.filter("segment"), (QStringList{"segment 10,10 50,12", "segment 50,12 60,40"}));
    EXPECT_TRUE(target.inverted.isEmpty()) << target.inverted.join(" | ").toStdString();
    EXPECT_EQ(tools.DragStep(), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(target.style, 0);
    EXPECT_EQ(target.width, 1);  // as before the first click
}

TEST_F(Machine, RegionClosesBackToItsFirstPoint) {
    mode = kRegion;
    target.lineStyle = 2;
    target.width = 3;
    // The region keeps line style 2 and width 3 while it is drawn.
    moveAndClick(5, 5);
    EXPECT_EQ(target.style, 2);
    EXPECT_EQ(target.width, 3);  // a region keeps the width for dashes
    moveAndClick(40, 5);
    moveAndClick(40, 30);
    tools.DoubleClick();
    // The double click closes the region with a segment from the last point back to the first.
    EXPECT_EQ(target.calls.filter("segment").last(), "segment 40,30 5,5");
    EXPECT_EQ(target.listed, QStringList{"5,5,40,5,40,30"});
    EXPECT_TRUE(target.calls.contains("notify 8806"));
    EXPECT_EQ(target.style, 0);
}

TEST_F(Machine, PointsCollectUntilTheDoubleClick) {
    mode = kPoints;
    // No move comes before these presses; each press draws a symbol and mode stays kPoints until
    // the double click.
    tools.MouseDown(Button::Left, {3, 4});
    tools.MouseDown(Button::Left, {7, 8});
    EXPECT_EQ(mode, kPoints);
    tools.DoubleClick();
    EXPECT_EQ(target.calls.filter("symbol").size(), 2);
    EXPECT_EQ(target.listed, QStringList{"3,4,7,8"});
    EXPECT_EQ(mode, 0);
}

TEST_F(Machine, BoxesDraggedEitherWayGiveTheSameRectangle) {
    // Corner pairs in every direction; copy, cut and zoom order them.
    const struct {
        QPointF first, second;
    } drags[] = {{{10, 20}, {60, 80}}, {{60, 80}, {10, 20}}, {{60, 20}, {10, 80}}, {{10, 80}, {60, 20}}};
    // For each corner pair and tool the result is 10,20 to 60,80; copy and cut count both edge
    // pixels, so 60 - 10 + 1 = 51 and 80 - 20 + 1 = 61.
    for (const auto &d : drags) {
        for (const qint16 tool : {kZoomBox, kCopy, kCut}) {
            target.calls.clear();
            mode = tool;
            moveAndClick(d.first.x(), d.first.y());
            moveAndClick(d.second.x(), d.second.y());
            EXPECT_TRUE(target.inverted.isEmpty());
            const char *expected = tool == kZoomBox ? "ZoomIn 10,20,60,80"
                                   : tool == kCopy  ? "copy 10,20 51x61"
                                                    : "cut 10,20 51x61";
            EXPECT_EQ(target.calls.last(), expected) << pt(d.first).toStdString();
            EXPECT_EQ(mode, 0);
            EXPECT_EQ(tools.DragStep(), 0);
            // coords is cleared between runs so no point carries into the next drag.
            coords.clear();
        }
    }
}

TEST_F(Machine, DrawingToolsHandTheirPointsOnOnce) {
    const struct {
        qint16 tool;
        bool twoClicks;
        const char *call;
    } cases[] = {
        {kBox, true, "DrawBox 5,6,50,60"},
        {kLegend, true, "DrawLegend 5,6,50,60"},
        {kColourBar, true, "DrawColorbar 5,6,50,60"},
        {kPlaceText, false, "DrawText 5,6"},
        {kFill, false, "DrawFill 5,6"},
        {kPlaceBitmap, false, "BitmapLoad 5,6"},
    };
    // Two-click tools act at the second click with both corners, the others at the first; each
    // hands its list over once and ends in mode 0.
    for (const auto &c : cases) {
        target.calls.clear();
        target.listed.clear();
        mode = c.tool;
        moveAndClick(5, 6);
        if (c.twoClicks) moveAndClick(50, 60);
        EXPECT_TRUE(target.calls.contains(c.call)) << c.call << ": " << target.calls.join(" | ").toStdString();
        EXPECT_EQ(target.listed, QStringList{c.twoClicks ? "5,6,50,60" : "5,6"}) << c.call;
        EXPECT_TRUE(target.inverted.isEmpty()) << c.call;
        EXPECT_EQ(mode, 0) << c.call;
        EXPECT_EQ(tools.DragStep(), 0) << c.call;
        EXPECT_TRUE(coords.isEmpty());
    }
}

TEST_F(Machine, PlacementRectangleFollowsThePointer) {
    mode = kPlaceText;
    tools.MouseMove({10, 10});
    // A move in kPlaceText switches the mode to kPlaceTextShown and shows the box at the pointer.
    EXPECT_EQ(mode, kPlaceTextShown);
    EXPECT_EQ(target.inverted, QStringList{"box 10,10 40,20"});
    tools.MouseMove({20, 15});
    // The second move erases the old box and draws the new one, so only one figure remains.
    EXPECT_EQ(target.inverted, QStringList{"box 20,15 50,25"});
    tools.MouseDown(Button::Left, {20, 15});
    // The press erases the box and sets the print position at the click.
    EXPECT_TRUE(target.inverted.isEmpty());
    EXPECT_TRUE(target.calls.contains("print at 20,15"));
}

TEST_F(Machine, ZoomToolsStayOnlyWithPersistentViewActions) {
    const struct {
        qint16 tool;
        bool persistent;
        qint16 after;
    } cases[] = {
        {kZoomBox, false, 0},
        {kZoomBox, true, kZoomBox},
        {kZoomOut, false, 0},
        {kZoomOut, true, kZoomOut},
        {kPan, false, 0},
        {kPan, true, kPan},
        {kZoomFeature, false, 0},
        {kZoomFeature, true, kZoomFeature},
    };
    // SelectFeature returns this name, which the feature zoom passes to ZoomToFeature.
    target.selection = "Kenya";
    for (const auto &c : cases) {
        target.persistent = c.persistent;
        mode = c.tool;
        moveAndClick(100, 50);
        // The zoom box needs its second corner before it acts.
        if (c.tool == kZoomBox) moveAndClick(150, 90);
        EXPECT_EQ(mode, c.after) << c.tool << " persistent " << c.persistent;
        coords.clear();
    }
    EXPECT_TRUE(target.calls.contains("ZoomOutPos 100,50"));
    EXPECT_TRUE(target.calls.contains("ZoomPan 100,50"));
    EXPECT_TRUE(target.calls.contains("ZoomToFeature Kenya"));
}

TEST_F(Machine, RightClickEndsADragAndGivesTheStyleBack) {
    target.lineStyle = 6;
    mode = kBox;
    moveAndClick(10, 10);
    tools.MouseMove({30, 30});
    // Style 6 draws the box at width 3 while it is dragged.
    EXPECT_EQ(target.width, 3);
    // The right press ends the drag and puts width 1 back.
    tools.MouseDown(Button::Right, {30, 30});
    EXPECT_EQ(tools.DragStep(), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(target.width, 1);
    // A later click selects instead of drawing.
    tools.MouseDown(Button::Left, {40, 40});
    EXPECT_TRUE(target.calls.filter("DrawBox").isEmpty());
    // With mode 0 the left press goes to FeedGraph; the empty selection leaves the trailing blank
    // in "graph 40,40 ".
    EXPECT_EQ(target.calls.last(), "graph 40,40 ");
}

TEST_F(Machine, ClickInAWindowNotActiveEndsTheToolButZoomsGoOn) {
    target.active = false;
    mode = kLine;
    // A press in a window that is not active ends the line tool and leaves no point.
    tools.MouseDown(Button::Left, {5, 5});
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(coords.isEmpty());
    mode = kPan;
    target.persistent = true;
    tools.MouseDown(Button::Left, {5, 5});
    // A persistent pan still acts in the inactive window.
    EXPECT_EQ(target.calls.last(), "ZoomPan 5,5");
}

TEST_F(Machine, DoubleClickWritesAPendingDigitizingFeatureFirst) {
    mode = kLine;
    target.pending = true;
    moveAndClick(1, 2);
    moveAndClick(3, 4);
    // The pending feature is saved once, before the line ends.
    tools.DoubleClick();
    EXPECT_EQ(target.calls.filter("save digitizing").size(), 1);
    EXPECT_FALSE(target.pending);
    tools.DoubleClick();  // nothing pending any more
    EXPECT_EQ(target.calls.filter("save digitizing").size(), 1);
}

TEST_F(Machine, PasteOnlyWhileItsRectangleShows) {
    mode = kPaste;
    // Before its box shows, a press does nothing and the paste tool stays.
    tools.MouseDown(Button::Left, {5, 5});
    EXPECT_EQ(mode, kPaste);
    target.pasteVisible = true;
    tools.MouseMove({7, 8});
    tools.MouseDown(Button::Left, {7, 8});
    // The move places the box and the press pastes at the same point, ending the tool.
    EXPECT_EQ(target.calls, (QStringList{"paste box 7,8", "paste 7,8"}));
    EXPECT_EQ(mode, 0);
}

TEST(ArrowKeys, MoveThePointerByOneOrTenPixels) {
    // As checked here, 40 moves down, 38 up, 37 left and 39 right; the second argument makes the
    // step 10 instead of 1, and any other key, such as 65, gives no move.
    EXPECT_EQ(ArrowStep(40, false), QPoint(0, 1));
    EXPECT_EQ(ArrowStep(38, true), QPoint(0, -10));
    EXPECT_EQ(ArrowStep(37, true), QPoint(-10, 0));
    EXPECT_EQ(ArrowStep(39, false), QPoint(1, 0));
    EXPECT_EQ(ArrowStep(65, true), QPoint(0, 0));
}

}  // namespace VELDRA_TEST_FILE
