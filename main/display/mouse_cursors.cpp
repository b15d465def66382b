/*
 * Builds the zoom and pan cursors as antialiased 32-pixel pixmaps on a transparent ground. A
 * shared helper paints each shape twice, first with a wide white pen and then with a narrow black
 * one, and the result is wrapped with its hot spot. The minus magnifier has only the horizontal
 * stroke; the plus adds a vertical one.
 */
#include "display/mouse_cursors.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

// Draws with a white halo under black strokes, so the pointer shows on
// dark and light pictures alike.
template <typename Draw>
QPixmap pointer(Draw draw) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel white pass under the 2-pixel black pass leaves a 1-pixel white rim on each side
    // of every stroke; the draw callback must paint the same shape both times.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    draw(painter);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    draw(painter);
    return pixmap;
}

QCursor magnifier(bool plus) {
    const QPixmap pixmap = pointer([plus](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (plus) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    });
    return QCursor(pixmap, 12, 12);
}

}  // namespace

QCursor ZoomInCursor() { return magnifier(true); }
QCursor ZoomOutCursor() { return magnifier(false); }

QCursor PanCursor() {
    const QPixmap pixmap = pointer([](QPainter &p) {
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        // The four arrow heads.
        p.drawLine(QPointF(16, 3), QPointF(12, 7));
        p.drawLine(QPointF(16, 3), QPointF(20, 7));
        p.drawLine(QPointF(16, 29), QPointF(12, 25));
        p.drawLine(QPointF(16, 29), QPointF(20, 25));
        p.drawLine(QPointF(3, 16), QPointF(7, 12));
        p.drawLine(QPointF(3, 16), QPointF(7, 20));
        p.drawLine(QPointF(29, 16), QPointF(25, 12));
        p.drawLine(QPointF(29, 16), QPointF(25, 20));
        p.drawEllipse(QPointF(16, 16), 4, 4);
    });
    return QCursor(pixmap, 16, 16);
}
