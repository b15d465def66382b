// The mouse tools of a child window's picture, as a plain state machine.
//
// A drawing, editing, zooming or digitizing command that arrives without the
// coordinates it needs sets a tool (MouseMode); the first click of a tool
// with a second click moves it on to a drag step (DragStep). The machine
// collects the picked points in the coordinate list, shows rubber bands and
// placement rectangles and calls the window's routines with the picked
// coordinates. Everything it does to the window goes through MouseTarget,
// so that the machine runs without a window in tests.
//
// Coordinates are pixels of the picture (x to the right, y downwards). In
// the coordinate list each number is written in its general form, all
// numbers separated by single commas without blanks.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

namespace mouse {

// Tools waiting for their first click (MouseMode).
enum Tool : qint16 {
    kNone = 0,
    kPoints = 2,
    kLine = 4,
    kRegion = 6,
    kBox = 8,
    kPlaceText = 11,
    kPlaceTextShown = 12,
    kFill = 13,
    kCopy = 14,
    kPaste = 16,
    kCut = 18,
    kZoomBox = 22,
    kZoomFeature = 24,
    kLegend = 25,
    kColourBar = 27,
    kPlaceBitmap = 29,
    kPlaceBitmapShown = 30,
    kZoomOut = 31,
    kPan = 32,
};

// Steps waiting for a further click (DragStep): the tool's value plus one.
enum Step : qint16 {
    kNoStep = 0,
    kLineVertex = 5,
    kRegionVertex = 7,
    kBoxCorner = 9,
    kCopyCorner = 15,
    kCutCorner = 19,
    kZoomCorner = 23,
    kLegendCorner = 26,
    kColourBarCorner = 28,
};

enum class Button { Left, Right, Middle };

// Status texts of the machine's prompts.
constexpr qint16 kPromptDragCorner = 8804;
constexpr qint16 kPromptRegionPoints = 8806;

// What the machine does to its window.
class MouseTarget {
public:
    virtual ~MouseTarget() = default;

    // The window is the active one.
    virtual bool IsActiveWindow() const = 0;
    // The zoom tools stay after each use.
    virtual bool PersistentViewActions() const = 0;

    // The cross-hair pointer on the picture.
    virtual void SetCrosshair() = 0;
    // The status bar's "notify" panel: a text by its id, or cleared.
    virtual void Notify(qint16 textId) = 0;
    virtual void ClearNotify() = 0;
    // The readouts of the status bar for a point.
    virtual void Readouts(QPointF at) = 0;

    // The picture's dash style and width, read and set.
    virtual qint16 DrawStyle() const = 0;
    virtual qint16 DrawWidth() const = 0;
    virtual void SetDrawStyle(qint16 style, qint16 width) = 0;
    // The picture's fill style becomes transparent.
    virtual void SetFillTransparent() = 0;
    // The LineStyle parameter.
    virtual qint16 LineStyle() const = 0;

    // The invert pen on the screen overlay: drawing a figure twice restores
    // what was shown.
    virtual void InvertLine(QPointF from, QPointF to) = 0;
    virtual void InvertBox(QPointF a, QPointF b) = 0;
    // Into the picture with the copy pen: a segment in LineColor, a point
    // symbol of the point parameters.
    virtual void DrawSegment(QPointF from, QPointF to) = 0;
    virtual void DrawPointSymbol(QPointF at) = 0;
    // The print position of the picture.
    virtual void SetPrintPosition(QPointF at) = 0;

    // The size of the placement rectangle of "Draw Text" and "Draw Bitmap".
    virtual QPoint PlaceSize() const = 0;

    // The window's routines, called with the coordinate list.
    virtual void DrawBox(const QString &coords) = 0;
    virtual void DrawText(const QString &coords) = 0;
    virtual void DrawFill(const QString &coords) = 0;
    virtual void DrawLegend(const QString &coords) = 0;  // data map first, then the legend
    virtual void DrawColorbar(const QString &coords) = 0;
    virtual void BitmapLoad(QPoint at) = 0;
    // Hands the list on to the command list and the recording and empties it.
    virtual void ListCoord(QString &coords) = 0;

    // Copies (and for a cut clears) a rectangle of the picture to the clipboard.
    virtual void CopyBox(const QRect &box, bool cut) = 0;
    // The paste: whether the placement rectangle shows, moving it, placing
    // the picture at a point.
    virtual bool PasteBoxVisible() const = 0;
    virtual void MovePasteBox(QPointF to) = 0;
    virtual void Paste(QPointF at) = 0;

    // The zoom routines, with picture pixels.
    virtual void ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) = 0;
    virtual void ZoomOutPos(qint16 x, qint16 y) = 0;
    virtual void ZoomPan(qint16 x, qint16 y) = 0;
    virtual void ZoomToFeature(const QString &features) = 0;

    // Selects the features at a point and answers their comma list.
    virtual QString SelectFeature(QPointF at) = 0;
    // Feeds a linked graph window with a click without a tool.
    virtual void FeedGraph(QPointF at, const QString &selection) = 0;

    // The pending digitizing command: whether there is one; writing it.
    virtual bool DigitizingPending() const = 0;
    virtual void SaveDigitizing() = 0;
};

// Appends the point to a coordinate list: a comma first when the list is
// not empty, then x and y in general number form (singleToText) separated
// by a comma.
void StrCoord(QString &list, float x, float y);

// The machine. MouseMode and the coordinate list are the window's own
// fields (the executor sets them); the rest is kept here.
class MouseTools {
public:
    MouseTools(qint16 &mouseMode, QString &coordList, MouseTarget &target)
        : mode_(mouseMode), coords_(coordList), target_(target) {}

    qint16 MouseMode() const { return mode_; }
    // The step waiting for a further click; kNoStep when none.
    qint16 DragStep() const { return dragStep_; }

    // No tool, no step; the cross-hair pointer.
    void Reset();
    // The mouse handlers of the picture.
    void MouseDown(Button button, QPointF at);
    void MouseMove(QPointF at);
    // The second press of a double click (the first was a MouseDown).
    void DoubleClick();

private:
    void furtherClick(QPointF at);
    void firstClick(QPointF at);
    void saveStyle();
    void restoreStyle();
    void startDrag(QPointF at, qint16 style, qint16 width);
    // Orders the rubber start and (x, y) so that the start is the upper left.
    void orderCorners(QPointF &at);
    void endZoomUse(qint16 tool);
    // Erase the rubber band or placement rectangle when one is shown.
    void eraseRubber();
    void erasePlacement();

    qint16 &mode_;
    QString &coords_;
    MouseTarget &target_;
    qint16 dragStep_ = kNoStep;
    QPointF rubberStart_;  // where the rubber band or drag started
    QPointF firstPick_;    // the first point of a region, which closes it
    QPointF lastMouse_;    // the last place the pointer was seen
    // The picture's dash style and pen width before a drag changed them.
    qint16 savedDrawStyle_ = 0;
    qint16 savedDrawWidth_ = 1;
    bool rubberShown_ = false;  // a rubber band from rubberStart_ to lastMouse_ is on the screen
    bool placeShown_ = false;   // a placement rectangle at lastMouse_ is on the screen
    bool styleSaved_ = false;   // the first click of a drag changed the draw style
};

// How far an arrow key moves the pointer on the screen: 1 pixel, 10 with
// Shift, Ctrl or Alt held; (0, 0) for any other key code (KeyCode, in
// display/key_codes.h: arrows 37 left, 38 up, 39 right, 40 down).
QPoint ArrowStep(int keyCode, bool modifierHeld);

}  // namespace mouse
