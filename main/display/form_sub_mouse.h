// The child window as the mouse tools' target: what the tool machine does
// to the window, done on the window's parts and its picture MapBox. The
// window builds it over its parts and hands it to its mouse (WindowMouse).
#pragma once

#include "display/form_sub_state.h"
#include "display/mouse_tools.h"

#include <functional>

class PictureBox;
class WindowAnnotations;
class WindowDataMap;
class WindowFiles;
class WindowGraph;
class WindowLegend;
class WindowMouse;
class WindowZoom;

class FormSubMouse : public mouse::MouseTarget {
public:
    // What the tools act on.
    struct Parts {
        PictureBox &picture;
        const WindowIdentity &identity;
        DrawingState &drawing;
        WindowAnnotations &annotations;
        WindowLegend &legends;
        WindowDataMap &dataMap;
        WindowFiles &files;
        WindowMouse &mouse;
        WindowZoom &zoom;
        WindowGraph &graph;
        // Whether the window was the child window activated last (for a
        // window without an engine window).
        std::function<bool()> activatedLast;
    };
    explicit FormSubMouse(Parts parts) : p_(std::move(parts)) {}

    bool IsActiveWindow() const override;
    bool PersistentViewActions() const override;
    void SetCrosshair() override;
    void Notify(qint16 textId) override;
    void ClearNotify() override;
    void Readouts(QPointF at) override;
    qint16 DrawStyle() const override;
    qint16 DrawWidth() const override;
    void SetDrawStyle(qint16 style, qint16 width) override;
    void SetFillTransparent() override;
    qint16 LineStyle() const override;
    void InvertLine(QPointF from, QPointF to) override;
    void InvertBox(QPointF a, QPointF b) override;
    void DrawSegment(QPointF from, QPointF to) override;
    void DrawPointSymbol(QPointF at) override;
    void SetPrintPosition(QPointF at) override;
    QPoint PlaceSize() const override;
    void DrawBox(const QString &coords) override;
    void DrawText(const QString &coords) override;
    void DrawFill(const QString &coords) override;
    void DrawLegend(const QString &coords) override;
    void DrawColorbar(const QString &coords) override;
    void BitmapLoad(QPoint at) override;
    void ListCoord(QString &coords) override;
    void CopyBox(const QRect &box, bool cut) override;
    bool PasteBoxVisible() const override;
    void MovePasteBox(QPointF to) override;
    void Paste(QPointF at) override;
    void ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) override;
    void ZoomOutPos(qint16 x, qint16 y) override;
    void ZoomPan(qint16 x, qint16 y) override;
    void ZoomToFeature(const QString &features) override;
    QString SelectFeature(QPointF at) override;
    void FeedGraph(QPointF at, const QString &selection) override;
    bool DigitizingPending() const override;
    void SaveDigitizing() override;

private:
    Parts p_;
};
