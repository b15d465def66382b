/*
 * Turns mouse clicks, moves and double clicks in a picture window into drawing, copying, placing
 * and zoom actions on a target. Two fields carry the state: mode_ is the tool waiting for its
 * first click, and dragStep_ is the shape being drawn after it. MouseDown sends the first click to
 * firstClick, which either finishes the action or starts a drag, and sends later clicks to
 * furtherClick. Clicked points gather in coords_ as an x,y list that the finishing step hands to
 * the target and lists. Rubber lines and boxes are shown by inverting pixels, and Reset ends any
 * state and gives back a changed draw style.
 */
#include "display/mouse_tools.h"

#include "core/numbers.h"

#include <QLatin1Char>
#include <Qt>

#include <cmath>

namespace mouse {

namespace {

// whole rounds to the nearest value with halves away from zero, while integerPart truncates
// towards zero, so 12.7 gives 13 and 12 respectively; only the zoom box uses truncation.
qint16 whole(double value) { return static_cast<qint16>(std::lround(value)); }
qint16 integerPart(double value) { return static_cast<qint16>(std::trunc(value)); }
QPoint rounded(QPointF at) { return {whole(at.x()), whole(at.y())}; }

// These tools keep working when a click lands in a window that is not active.
bool isZoomTool(qint16 mode) { return mode == kZoomBox || mode == kZoomOut || mode == kPan; }

bool isBoxStep(qint16 step) {
    return step == kBoxCorner || step == kCopyCorner || step == kCutCorner || step == kZoomCorner ||
           step == kLegendCorner || step == kColourBarCorner;
}

}  // namespace

// From an empty list, two calls give "x1,y1,x2,y2": a comma is placed only between pairs.
void StrCoord(QString &list, float x, float y) {
    if (!list.isEmpty()) list += QLatin1Char(',');
    list += singleToText(x) + QLatin1Char(',') + singleToText(y);
}

void MouseTools::Reset() {
    // A drag ended before its last click (a right click, a click in
    // another window, the next command) gives back the draw style and
    // width its first click changed.
    if (dragStep_ != kNoStep && styleSaved_) restoreStyle();
    mode_ = kNone;
    dragStep_ = kNoStep;
    rubberShown_ = false;
    placeShown_ = false;
    target_.SetCrosshair();
}

void MouseTools::saveStyle() {
    savedDrawStyle_ = target_.DrawStyle();
    savedDrawWidth_ = target_.DrawWidth();
    styleSaved_ = true;
}

void MouseTools::restoreStyle() {
    target_.SetDrawStyle(savedDrawStyle_, savedDrawWidth_);
    styleSaved_ = false;
}

void MouseTools::eraseRubber() {
    // Inverting the same line or box a second time restores the pixels, so the erase must use the
    // rubberStart_ and lastMouse_ it was shown at; MouseMove updates lastMouse_ only after
    // drawing.
    if (!rubberShown_) return;
    if (dragStep_ == kLineVertex || dragStep_ == kRegionVertex)
        target_.InvertLine(rubberStart_, lastMouse_);
    else
        target_.InvertBox(rubberStart_, lastMouse_);
    rubberShown_ = false;
}

void MouseTools::erasePlacement() {
    if (!placeShown_) return;
    // The placement box is erased at lastMouse_, the corner MouseMove drew it from.
    const QPoint size = target_.PlaceSize();
    target_.InvertBox(lastMouse_, lastMouse_ + QPointF(size));
    placeShown_ = false;
}

void MouseTools::MouseDown(Button button, QPointF at) {
    if (button == Button::Right) {
        Reset();
        return;
    }
    if (!target_.IsActiveWindow() && !isZoomTool(mode_) && dragStep_ != kZoomCorner) {
        Reset();
        return;
    }
    // An idle click picks the feature under the mouse and feeds it to the graph.
    if (mode_ == kNone && dragStep_ == kNoStep) {
        target_.FeedGraph(at, target_.SelectFeature(at));
        return;
    }
    if (mode_ == kNone)
        furtherClick(at);
    else
        firstClick(at);
}

// Makes rubberStart_ the top-left corner: start (50.4, 20) and click (10, 30) become start (10,
// 20) and click (50, 30), with the swapped coordinate rounded.
void MouseTools::orderCorners(QPointF &at) {
    if (at.x() < rubberStart_.x()) {
        const double old = rubberStart_.x();
        rubberStart_.setX(at.x());
        at.setX(whole(old));
    }
    if (at.y() < rubberStart_.y()) {
        const double old = rubberStart_.y();
        rubberStart_.setY(at.y());
        at.setY(whole(old));
    }
}

void MouseTools::furtherClick(QPointF at) {
    switch (dragStep_) {
        case kLineVertex:
        case kRegionVertex:
            eraseRubber();
            target_.DrawSegment(rubberStart_, at);
            rubberStart_ = at;
            lastMouse_ = at;
            StrCoord(coords_, float(at.x()), float(at.y()));
            break;
        // The box closes on the second click: its corner is appended to the first, and the four
        // numbers go to DrawBox and then to the list.
        case kBoxCorner:
            eraseRubber();
            dragStep_ = kNoStep;
            target_.SetCrosshair();
            restoreStyle();
            StrCoord(coords_, float(at.x()), float(at.y()));
            target_.DrawBox(coords_);
            target_.ListCoord(coords_);
            target_.ClearNotify();
            break;
        case kCopyCorner:
        case kCutCorner: {
            const bool cut = dragStep_ == kCutCorner;
            eraseRubber();
            dragStep_ = kNoStep;
            target_.SetCrosshair();
            orderCorners(at);
            target_.CopyBox(QRect(rounded(rubberStart_), rounded(at)), cut);
            target_.ClearNotify();
            restoreStyle();
            break;
        }
        case kZoomCorner:
            eraseRubber();
            dragStep_ = kNoStep;
            restoreStyle();
            // With persistent view actions the zoom box tool stays for another drag; otherwise
            // Reset returns to the crosshair before the zoom.
            if (target_.PersistentViewActions())
                mode_ = kZoomBox;
            else
                Reset();
            orderCorners(at);
            target_.ClearNotify();
            target_.ZoomIn(
                integerPart(rubberStart_.x()), integerPart(rubberStart_.y()), integerPart(at.x()), integerPart(at.y()));
            break;
        case kLegendCorner:
        case kColourBarCorner: {
            const bool legend = dragStep_ == kLegendCorner;
            eraseRubber();
            restoreStyle();
            StrCoord(coords_, float(at.x()), float(at.y()));
            if (legend)
                target_.DrawLegend(coords_);
            else
                target_.DrawColorbar(coords_);
            target_.ListCoord(coords_);
            target_.ClearNotify();
            dragStep_ = kNoStep;
            target_.SetCrosshair();
            break;
        }
        default:
            break;
    }
}

void MouseTools::startDrag(QPointF at, qint16 style, qint16 width) {
    saveStyle();
    target_.SetDrawStyle(style, width);
    rubberStart_ = at;
    lastMouse_ = at;
    rubberShown_ = false;
    StrCoord(coords_, float(at.x()), float(at.y()));
    target_.Notify(kPromptDragCorner);
    if (mode_ == kLegend) target_.SetFillTransparent();
    // The drag step is the mode's value plus one, so each corner or vertex step relies on being
    // numbered one above its tool; mode_ goes back to kNone so that later clicks reach
    // furtherClick.
    dragStep_ = static_cast<qint16>(mode_ + 1);
    mode_ = kNone;
}

void MouseTools::endZoomUse(qint16 tool) {
    if (target_.PersistentViewActions())
        mode_ = tool;
    else
        Reset();
}

void MouseTools::firstClick(QPointF at) {
    const qint16 lineStyle = target_.LineStyle();
    switch (mode_) {
        case kPoints:
            target_.DrawPointSymbol(at);
            StrCoord(coords_, float(at.x()), float(at.y()));
            break;
        case kLine:
        case kBox:
            // Styles above 4 are drawn solid with a width of the style minus 3, so style 6 gives
            // width 3; lower styles keep their pattern at width 1.
            if (lineStyle > 4)
                startDrag(at, 0, static_cast<qint16>(lineStyle - 3));
            else
                startDrag(at, lineStyle, 1);
            break;
        case kCopy:
        case kCut:
        case kZoomBox:
        case kLegend:
        case kColourBar:
            startDrag(at, 0, 1);
            break;
        case kRegion:
            saveStyle();
            if (lineStyle > 4)
                target_.SetDrawStyle(0, static_cast<qint16>(lineStyle - 3));
            else
                target_.SetDrawStyle(lineStyle, target_.DrawWidth());
            rubberStart_ = at;
            lastMouse_ = at;
            // firstPick_ keeps the region's first vertex so that a double click can close the
            // outline back to it.
            firstPick_ = at;
            rubberShown_ = false;
            StrCoord(coords_, float(at.x()), float(at.y()));
            target_.Notify(kPromptRegionPoints);
            dragStep_ = kRegionVertex;
            mode_ = kNone;
            break;
        case kPlaceText:
        case kPlaceTextShown:
        case kPlaceBitmap:
        case kPlaceBitmapShown: {
            const bool text = mode_ == kPlaceText || mode_ == kPlaceTextShown;
            mode_ = kNone;
            target_.SetCrosshair();
            erasePlacement();
            target_.SetPrintPosition(at);
            StrCoord(coords_, float(at.x()), float(at.y()));
            if (text)
                target_.DrawText(coords_);
            else
                target_.BitmapLoad(rounded(at));
            target_.ListCoord(coords_);
            target_.ClearNotify();
            break;
        }
        case kFill:
            mode_ = kNone;
            target_.SetCrosshair();
            StrCoord(coords_, float(at.x()), float(at.y()));
            target_.DrawFill(coords_);
            target_.ListCoord(coords_);
            target_.ClearNotify();
            break;
        case kPaste:
            // A click before the paste box is shown is ignored, and the paste tool stays active.
            if (!target_.PasteBoxVisible()) break;
            mode_ = kNone;
            dragStep_ = kNoStep;
            target_.SetCrosshair();
            target_.Paste(at);
            target_.ClearNotify();
            break;
        case kZoomFeature: {
            const QString selection = target_.SelectFeature(at);
            endZoomUse(kZoomFeature);
            target_.ClearNotify();
            // An empty selection leaves the view as it is.
            if (!selection.isEmpty()) target_.ZoomToFeature(selection);
            break;
        }
        case kZoomOut: {
            const QPoint point = rounded(at);
            endZoomUse(kZoomOut);
            target_.ZoomOutPos(qint16(point.x()), qint16(point.y()));
            break;
        }
        case kPan: {
            const QPoint point = rounded(at);
            endZoomUse(kPan);
            target_.ZoomPan(qint16(point.x()), qint16(point.y()));
            break;
        }
        default:
            break;
    }
}

void MouseTools::MouseMove(QPointF at) {
    if (target_.IsActiveWindow()) target_.Readouts(at);
    if (mode_ == kNone && dragStep_ == kNoStep) {
        lastMouse_ = at;
        return;
    }
    if (dragStep_ == kLineVertex || dragStep_ == kRegionVertex) {
        eraseRubber();
        target_.InvertLine(rubberStart_, at);
        rubberShown_ = true;
    } else if (isBoxStep(dragStep_)) {
        eraseRubber();
        target_.InvertBox(rubberStart_, at);
        rubberShown_ = true;
    } else if (dragStep_ == kNoStep) {
        const QPointF size(target_.PlaceSize());
        switch (mode_) {
            case kPlaceText:
            case kPlaceBitmap:
            case kPlaceTextShown:
            case kPlaceBitmapShown:
                erasePlacement();
                target_.InvertBox(at, at + size);
                placeShown_ = true;
                // The Shown variants record that a placement box is on screen; firstClick treats
                // both variants alike.
                if (mode_ == kPlaceText) mode_ = kPlaceTextShown;
                if (mode_ == kPlaceBitmap) mode_ = kPlaceBitmapShown;
                break;
            case kPaste:
                if (target_.PasteBoxVisible()) target_.MovePasteBox(at);
                break;
            default:
                break;
        }
    }
    // This is stored last, after the rubber and placement were drawn at this point, so the next
    // erase inverts the same pixels.
    lastMouse_ = at;
}

void MouseTools::DoubleClick() {
    if (target_.DigitizingPending()) target_.SaveDigitizing();
    // The region is closed with a segment from the last vertex back to the first pick.
    if (dragStep_ == kRegionVertex) {
        eraseRubber();
        target_.DrawSegment(rubberStart_, firstPick_);
        target_.ListCoord(coords_);
        dragStep_ = kNoStep;
        restoreStyle();
        target_.ClearNotify();
    } else if (dragStep_ == kLineVertex) {
        eraseRubber();
        target_.ListCoord(coords_);
        target_.ClearNotify();
        restoreStyle();
        dragStep_ = kNoStep;
    } else if (mode_ == kPoints) {
        target_.ListCoord(coords_);
        target_.ClearNotify();
        mode_ = kNone;
    }
    // This Reset cannot restore the style twice, since each branch that restored it already set
    // dragStep_ to kNoStep.
    Reset();
}

QPoint ArrowStep(int keyCode, bool modifierHeld) {
    // Code 37 steps left, 38 up, 39 right and 40 down, by 10 pixels with the modifier held and 1
    // otherwise; any other key gives no step.
    const int step = modifierHeld ? 10 : 1;
    switch (keyCode) {
        case 37:
            return {-step, 0};
        case 38:
            return {0, -step};
        case 39:
            return {step, 0};
        case 40:
            return {0, step};
        default:
            return {0, 0};
    }
}

}  // namespace mouse
