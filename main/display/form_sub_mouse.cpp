/*
 * Carries out each request of the mouse-tool machine on a child window, mostly by passing it to
 * one of the window's parts held in p_: the picture, annotations, legends, data map, files, mouse,
 * zoom or graph. Clipboard and paste calls work on the picture and on DrawingState directly. The
 * paste rectangle is drawn on the picture's Screen overlay, apart from Picture itself, so erasing
 * its outline leaves the drawing untouched. Readouts and feature selection ask the display engine
 * only when the window has an engine window of its own, that is when DisplayId is above 0.
 */
#include "display/form_sub_mouse.h"

#include "core/language.h"
#include "core/parameters.h"
#include "core/point_symbols.h"
#include "core/preferences.h"
#include "core/status_panels.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"
#include "display/picture_box.h"
#include "display/window_annotations.h"
#include "display/window_data_map.h"
#include "display/window_files.h"
#include "display/window_graph.h"
#include "display/window_legend.h"
#include "display/window_mouse.h"
#include "display/window_zoom.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

namespace {

// The paste's placement rectangle, dotted on the screen overlay, or its
// place cleared again.
void paintClipBox(PictureBox &picture, const DrawingState &drawing, bool show) {
    QPainter painter(&picture.Screen());
    // Shrinking by one pixel makes the one-pixel outline cover exactly boxClip's pixels: a 10 x 10
    // box at (0,0) is outlined from (0,0) to (9,9).
    const QRect outline = drawing.boxClip.adjusted(0, 0, -1, -1);
    if (show) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    } else {
        // Clear mode makes the outline's pixels transparent on the overlay, so the picture below
        // shows again instead of being painted over.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::transparent, 1));
    }
    painter.drawRect(outline);
    painter.end();
    picture.update();
}

}  // namespace

// ---------------------------------------------------------------------------
// The window as the tools' target

bool FormSubMouse::IsActiveWindow() const {
    // A window with an engine window is active when the global WindowCurrent holds its id; any
    // other window relies on the activatedLast callback, and it is not active when no callback was
    // given.
    if (p_.identity.DisplayId > 0) return WindowCurrent == p_.identity.DisplayId;
    return p_.activatedLast && p_.activatedLast();
}

bool FormSubMouse::PersistentViewActions() const {
    // Only "Y" counts as on, in either case and with surrounding blanks ignored.
    return Preferences.PersistentViewActions.trimmed().toUpper() == QLatin1String("Y");
}

void FormSubMouse::SetCrosshair() { p_.picture.setCursor(Qt::CrossCursor); }
void FormSubMouse::Notify(qint16 textId) { SetNotify(GetText(textId)); }
void FormSubMouse::ClearNotify() { ::ClearNotify(); }

void FormSubMouse::Readouts(QPointF at) {
    PointQueries queries;
    // Without an engine window the three queries are left unset before StatusCoordinates is
    // called.
    if (p_.identity.DisplayId > 0) {
        queries.latLong = [](int x, int y, double &latitude, double &longitude) {
            // Each query looks up its engine entry point only when it is called. A missing entry,
            // or a zero result, reports false and leaves the outputs as they were. Pixel
            // coordinates are narrowed to qint16.
            const auto query = MVD5(GetImageLatLong);
            float lat = 0, lon = 0;
            if (query == nullptr || query(qint16(x), qint16(y), &lat, &lon) == 0) return false;
            latitude = lat;
            longitude = lon;
            return true;
        };
        queries.imageCoords = [](int x, int y, int &column, int &row) {
            const auto query = MVD5(GetImageCoords);
            qint16 c = 0, r = 0;
            if (query == nullptr || query(qint16(x), qint16(y), &c, &r) == 0) return false;
            column = c;
            row = r;
            return true;
        };
        queries.imageValue = [](int x, int y, double &value) {
            const auto query = MVD5(GetImageValue);
            float v = 0;
            if (query == nullptr || query(qint16(x), qint16(y), &v) == 0) return false;
            value = v;
            return true;
        };
    }
    StatusCoordinates(float(at.x()), float(at.y()), p_.identity.SubWinType, queries);
}

qint16 FormSubMouse::DrawStyle() const { return p_.picture.pen().DrawStyle; }
qint16 FormSubMouse::DrawWidth() const { return p_.picture.pen().DrawWidth; }

void FormSubMouse::SetDrawStyle(qint16 style, qint16 width) {
    p_.picture.pen().DrawStyle = style;
    p_.picture.pen().DrawWidth = width;
}

void FormSubMouse::SetFillTransparent() { p_.picture.pen().FillStyle = 1; }
qint16 FormSubMouse::LineStyle() const { return ::LineStyle; }
void FormSubMouse::InvertLine(QPointF from, QPointF to) { p_.picture.InvertLine(from, to); }
void FormSubMouse::InvertBox(QPointF a, QPointF b) { p_.picture.InvertBox(a, b); }

void FormSubMouse::DrawSegment(QPointF from, QPointF to) { p_.picture.Line(from, to, PaletteColor(LineColor)); }

void FormSubMouse::DrawPointSymbol(QPointF at) {
    QPainter painter(&p_.picture.Picture());
    ::DrawPointSymbol(painter, float(at.x()), float(at.y()), PaletteColor(PointColor), PointStyle, PointSize);
    painter.end();
    p_.picture.update();
}

void FormSubMouse::SetPrintPosition(QPointF at) {
    p_.picture.pen().CurrentX = at.x();
    p_.picture.pen().CurrentY = at.y();
}

QPoint FormSubMouse::PlaceSize() const { return {p_.drawing.PlaceWidth, p_.drawing.PlaceHeight}; }
void FormSubMouse::DrawBox(const QString &coords) { p_.annotations.DrawBox(coords); }
void FormSubMouse::DrawText(const QString &coords) { p_.annotations.DrawText(coords); }
void FormSubMouse::DrawFill(const QString &coords) { p_.annotations.DrawFill(coords); }

void FormSubMouse::DrawLegend(const QString &coords) {
    p_.dataMap.DataShow();
    p_.legends.DrawUserLegend(coords);
}

void FormSubMouse::DrawColorbar(const QString &coords) { p_.legends.DrawColorbar(coords); }

void FormSubMouse::BitmapLoad(QPoint at) {
    // The Bmp corner globals are zeroed before the files part loads the bitmap at the point, which
    // is narrowed to qint16.
    BmpX1 = 0;
    BmpY1 = 0;
    BmpX2 = 0;
    BmpY2 = 0;
    p_.files.BitmapLoad(qint16(at.x()), qint16(at.y()));
}

void FormSubMouse::ListCoord(QString &coords) { p_.mouse.ListCoord(coords); }

void FormSubMouse::CopyBox(const QRect &box, bool cut) {
    // The box is clipped to the picture first, so a box that reaches past an edge copies only the
    // part inside. The copy stays in picClip for Paste and also goes to the system clipboard.
    const QRect area = box.intersected(p_.picture.Picture().rect());
    p_.drawing.picClip = p_.picture.Picture().copy(area);
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(p_.drawing.picClip);
    // A cut whites out the same clipped area that was copied.
    if (cut) p_.picture.FilledBox(area.topLeft(), area.bottomRight(), Qt::white);
}

bool FormSubMouse::PasteBoxVisible() const { return p_.drawing.boxClipVisible; }

void FormSubMouse::MovePasteBox(QPointF to) {
    // The outline is cleared at its old place before the move and drawn again at the new top left.
    // The size of boxClip stays the same.
    paintClipBox(p_.picture, p_.drawing, false);
    p_.drawing.boxClip.moveTopLeft(to.toPoint());
    paintClipBox(p_.picture, p_.drawing, true);
}

void FormSubMouse::Paste(QPointF at) {
    // The outline is cleared and marked hidden before the pasted picture is drawn, so no dotted
    // line is left on the overlay.
    paintClipBox(p_.picture, p_.drawing, false);
    p_.drawing.boxClipVisible = false;
    QPainter painter(&p_.picture.Picture());
    // The clip lands one pixel right of and below the given point.
    painter.drawImage(QPoint(int(at.x()) + 1, int(at.y()) + 1), p_.drawing.picClip);
    painter.end();
    QCoreApplication::processEvents();
    p_.picture.update();
}

void FormSubMouse::ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) { p_.zoom.ZoomIn(x1, y1, x2, y2); }
void FormSubMouse::ZoomOutPos(qint16 x, qint16 y) { p_.zoom.ZoomOutPos(x, y); }
void FormSubMouse::ZoomPan(qint16 x, qint16 y) { p_.zoom.ZoomPan(x, y); }
void FormSubMouse::ZoomToFeature(const QString &features) { p_.zoom.ZoomToFeature(features); }

QString FormSubMouse::SelectFeature(QPointF at) {
    // Without a map there is nothing to select (and no engine to ask); a
    // window without an engine window of its own has no features, and the
    // engine window selected then is another window's.
    if (MapName.isEmpty() || p_.identity.DisplayId <= 0) return {};
    return SelectCurrentFeature(
        p_.picture, float(at.x()), float(at.y()), DataNames, DataValues, p_.dataMap.DataRowCount());
}

void FormSubMouse::FeedGraph(QPointF at, const QString &selection) {
    p_.graph.FeedGraphWindow(at.x(), at.y(), selection);
}

bool FormSubMouse::DigitizingPending() const { return !p_.drawing.PendingMapCommand.isEmpty(); }

void FormSubMouse::SaveDigitizing() {
    // The mouse part saves first; clearing the pending command afterwards turns DigitizingPending
    // false.
    p_.mouse.SaveDigitizing();
    p_.drawing.PendingMapCommand.clear();
}
