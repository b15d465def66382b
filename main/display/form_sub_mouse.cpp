#include "display/form_sub_mouse.h"

#include "core/language.h"
#include "core/parameters.h"
#include "core/point_symbols.h"
#include "core/preferences.h"
#include "core/status_panels.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

namespace {

// The paste's placement rectangle, dotted on the screen overlay, or its
// place cleared again.
void paintClipBox(FormSub &f, bool show) {
    QPainter painter(&f.MapBox()->Screen());
    const QRect outline = f.drawing().boxClip.adjusted(0, 0, -1, -1);
    if (show) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::transparent, 1));
    }
    painter.drawRect(outline);
    painter.end();
    f.MapBox()->update();
}

}  // namespace

// ---------------------------------------------------------------------------
// The window as the tools' target

bool FormSubMouse::IsActiveWindow() const {
    if (f_.DisplayId() > 0) return WindowCurrent == f_.DisplayId();
    return FormSub::lastActivated() == &f_;
}

bool FormSubMouse::PersistentViewActions() const {
    return Preferences.PersistentViewActions.trimmed().toUpper() == QLatin1String("Y");
}

void FormSubMouse::SetCrosshair() { f_.MapBox()->setCursor(Qt::CrossCursor); }
void FormSubMouse::Notify(qint16 textId) { SetNotify(GetText(textId)); }
void FormSubMouse::ClearNotify() { ::ClearNotify(); }

void FormSubMouse::Readouts(QPointF at) {
    PointQueries queries;
    if (f_.DisplayId() > 0) {
        queries.latLong = [](int x, int y, double &latitude, double &longitude) {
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
    StatusCoordinates(float(at.x()), float(at.y()), f_.SubWinType(), queries);
}

qint16 FormSubMouse::DrawStyle() const { return f_.MapBox()->pen().DrawStyle; }
qint16 FormSubMouse::DrawWidth() const { return f_.MapBox()->pen().DrawWidth; }

void FormSubMouse::SetDrawStyle(qint16 style, qint16 width) {
    f_.MapBox()->pen().DrawStyle = style;
    f_.MapBox()->pen().DrawWidth = width;
}

void FormSubMouse::SetFillTransparent() { f_.MapBox()->pen().FillStyle = 1; }
qint16 FormSubMouse::LineStyle() const { return ::LineStyle; }
void FormSubMouse::InvertLine(QPointF from, QPointF to) { f_.MapBox()->InvertLine(from, to); }
void FormSubMouse::InvertBox(QPointF a, QPointF b) { f_.MapBox()->InvertBox(a, b); }

void FormSubMouse::DrawSegment(QPointF from, QPointF to) { f_.MapBox()->Line(from, to, PaletteColor(LineColor)); }

void FormSubMouse::DrawPointSymbol(QPointF at) {
    QPainter painter(&f_.MapBox()->Picture());
    ::DrawPointSymbol(painter, float(at.x()), float(at.y()), PaletteColor(PointColor), PointStyle, PointSize);
    painter.end();
    f_.MapBox()->update();
}

void FormSubMouse::SetPrintPosition(QPointF at) {
    f_.MapBox()->pen().CurrentX = at.x();
    f_.MapBox()->pen().CurrentY = at.y();
}

QPoint FormSubMouse::PlaceSize() const { return {f_.drawing().PlaceWidth, f_.drawing().PlaceHeight}; }
void FormSubMouse::DrawBox(const QString &coords) { f_.annotations().DrawBox(coords); }
void FormSubMouse::DrawText(const QString &coords) { f_.annotations().DrawText(coords); }
void FormSubMouse::DrawFill(const QString &coords) { f_.annotations().DrawFill(coords); }

void FormSubMouse::DrawLegend(const QString &coords) {
    f_.DataShow();
    f_.legends().DrawUserLegend(coords);
}

void FormSubMouse::DrawColorbar(const QString &coords) { f_.legends().DrawColorbar(coords); }

void FormSubMouse::BitmapLoad(QPoint at) {
    BmpX1 = 0;
    BmpY1 = 0;
    BmpX2 = 0;
    BmpY2 = 0;
    f_.files().BitmapLoad(qint16(at.x()), qint16(at.y()));
}

void FormSubMouse::ListCoord(QString &coords) { f_.mouse().ListCoord(coords); }

void FormSubMouse::CopyBox(const QRect &box, bool cut) {
    const QRect area = box.intersected(f_.MapBox()->Picture().rect());
    f_.drawing().picClip = f_.MapBox()->Picture().copy(area);
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(f_.drawing().picClip);
    if (cut) f_.MapBox()->FilledBox(area.topLeft(), area.bottomRight(), Qt::white);
}

bool FormSubMouse::PasteBoxVisible() const { return f_.drawing().boxClipVisible; }

void FormSubMouse::MovePasteBox(QPointF to) {
    paintClipBox(f_, false);
    f_.drawing().boxClip.moveTopLeft(to.toPoint());
    paintClipBox(f_, true);
}

void FormSubMouse::Paste(QPointF at) {
    paintClipBox(f_, false);
    f_.drawing().boxClipVisible = false;
    QPainter painter(&f_.MapBox()->Picture());
    painter.drawImage(QPoint(int(at.x()) + 1, int(at.y()) + 1), f_.drawing().picClip);
    painter.end();
    QCoreApplication::processEvents();
    f_.MapBox()->update();
}

void FormSubMouse::ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) { f_.zoom().ZoomIn(x1, y1, x2, y2); }
void FormSubMouse::ZoomOutPos(qint16 x, qint16 y) { f_.zoom().ZoomOutPos(x, y); }
void FormSubMouse::ZoomPan(qint16 x, qint16 y) { f_.zoom().ZoomPan(x, y); }
void FormSubMouse::ZoomToFeature(const QString &features) { f_.zoom().ZoomToFeature(features); }

QString FormSubMouse::SelectFeature(QPointF at) {
    // Without a map there is nothing to select (and no engine to ask).
    if (MapName.isEmpty()) return {};
    return SelectCurrentFeature(*f_.MapBox(), float(at.x()), float(at.y()), DataNames, DataValues, f_.DataRowCount);
}

void FormSubMouse::FeedGraph(QPointF at, const QString &selection) {
    if (!f_.graphLinks().GraphWindowExists || f_.graphLinks().GraphWindow.isNull()) return;
    FormSub &graph = *f_.graphLinks().GraphWindow;
    if (graph.graphLinks().GraphWinType == QLatin1String("IMAGE")) {
        graph.graph().GraphImageValues(qint16(at.x()), qint16(at.y()));
    } else if (graph.graphLinks().GraphWinType == QLatin1String("MAP") && !selection.isEmpty()) {
        QString features = selection;
        graph.graph().GraphDataRow(StatsFile, features);
    }
}

bool FormSubMouse::DigitizingPending() const { return !f_.drawing().PendingMapCommand.isEmpty(); }

void FormSubMouse::SaveDigitizing() {
    f_.mouse().SaveDigitizing();
    f_.drawing().PendingMapCommand.clear();
}
