// The zoom and pan of a child window: zooming and panning rewrite the image
// window of the window's load commands and replay its list; the window shown
// before is kept for View Zoom Previous. With the preference
// DistributeViewAction "Y" a zoom spreads to the other windows that show an
// image of the same geometry (zoom_distribute.h). A window holds one of
// these over its executor (FormSub::zoom()).
#pragma once

#include "display/form_sub_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class WindowExecutor;

class WindowZoom {
public:
    // A registered child window that a zoom may spread to: the window
    // guards its zoom part, which it holds (null with a window that is gone).
    struct Peer {
        QPointer<QWidget> window;
        WindowZoom *zoom = nullptr;
    };
    // The registered child windows in the order of their numbers.
    using Peers = std::function<QList<Peer>()>;

    // `window` is the child window itself (it may close while a spread
    // zoom redraws); `peers` finds the windows a zoom spreads to.
    WindowZoom(QWidget &window, const WindowIdentity &identity, WindowExecutor &executor, Peers peers)
        : window_(window), identity_(identity), executor_(executor), peers_(std::move(peers)) {}
    WindowZoom(const WindowZoom &) = delete;
    WindowZoom &operator=(const WindowZoom &) = delete;

    ZoomState &state() { return state_; }
    const ZoomState &state() const { return state_; }

    // Zooming and panning rewrite the image window of the window's load
    // commands (image, IDRISI and ERDAS loads: ImgX1..ImgY2; bitmap loads:
    // BmpX1..BmpY2) and replay the list; PreviousZoom keeps the window shown
    // before. 0, 0, 0, 0 is the whole image.
    // Rewrites the load commands with the window X1, Y1, X2, Y2; with
    // `withDistrib` spreads the zoom to like windows and redraws.
    void ZoomRedraw(qint16 X1, qint16 Y1, qint16 X2, qint16 Y2, bool withDistrib);
    void ZoomImageFull();
    void ZoomToPrevious();
    // "UP", "DOWN", "LEFT" or "RIGHT" by three quarters of the window.
    void PanImage(const QString &direction);
    // The zoom box, between two picture pixels.
    void ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2);
    // Recentres on a picture pixel.
    void ZoomPan(qint16 x, qint16 y);
    // Twice the window, at a picture pixel.
    void ZoomOutPos(qint16 x, qint16 y);
    void ZoomLatLong(float lat1, float lon1, float lat2, float lon2);
    // Zooms to the first feature of a comma list.
    void ZoomToFeature(const QString &features);

private:
    // Spreads the zoom of this window, whose list's last zoomable load named
    // `file`, then redraws it. WindowCurrent is put back afterwards. The
    // other windows are walked through guarded pointers, since a redraw may
    // close windows; one whose header does not load is passed over.
    void distribute(const QString &file);
    enum class ClickZoom { Recentre, ZoomOut };
    void zoomAtClick(qint16 x, qint16 y, ClickZoom kind);

    QWidget &window_;
    const WindowIdentity &identity_;
    WindowExecutor &executor_;
    Peers peers_;
    ZoomState state_;
};
