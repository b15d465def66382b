/*
 * PictureBox keeps two images of one size, a white picture that holds what was drawn and a
 * transparent overlay, and hands them to the engine through a canvas whose surface pointers
 * bindCanvas refreshes whenever the images get new memory. fitImages resizes both images to the
 * widget and copies the old pixels in at the top left, except while held_ counts open holds; the
 * last release then catches up with the size. The drawing methods paint into the picture with the
 * pen state and ask for a repaint. paintEvent lays white, then the picture, then the overlay.
 * Inverted figures toggle overlay pixels against the picture, so drawing the same figure a second
 * time erases it.
 */
#include "display/picture_box.h"

#include "core/draw_styles.h"
#include "display/flood_fill.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Both images and the inversion mask use this format, so each pixel is one 32-bit QRgb word, which
// invertFigure relies on when it walks scan lines.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

Mvd5Surface surfaceOf(QImage &image) {
    // The stride is passed as well as the width because rows may be padded; non-const bits() gives
    // the image's own memory, detaching a shared image first.
    return Mvd5Surface{image.bits(), image.width(), image.height(), static_cast<int32_t>(image.bytesPerLine())};
}

}  // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.context = this;
    // Every change the engine signals through this callback becomes a repaint of this widget,
    // since the context is the widget itself.
    canvas_.changed = [](void *context) { static_cast<PictureBox *>(context)->update(); };
    // Starting at 1 by 1 gives both images memory before the first resize, so Canvas never binds a
    // null surface.
    fitImages(QSize(1, 1));
}

void PictureBox::fitImages(const QSize &wanted) {
    // While held, the engine may still be drawing into the current buffers, and new images would
    // leave its pointers to freed memory; the resize waits for ReleaseSurfaces.
    if (held_ > 0) return;
    // Clamped to at least one pixel each way: a widget of 0 by 300 gets images of 1 by 300.
    const QSize size(std::max(1, wanted.width()), std::max(1, wanted.height()));
    // An unchanged size reallocates nothing, so the pointers stay valid and Canvas and Picture can
    // call this on every access.
    if (picture_.size() == size) return;
    // The picture keeps what it holds where the new size still covers it.
    QImage picture(size, kFormat);
    picture.fill(Qt::white);
    if (!picture_.isNull()) {
        QPainter painter(&picture);
        // The old picture is drawn at the origin: growing from 100x100 to 200x150 keeps the old
        // pixels at the top left with white around them, and shrinking crops the right and bottom.
        painter.drawImage(0, 0, picture_);
    }
    picture_ = std::move(picture);
    QImage screen(size, kFormat);
    screen.fill(Qt::transparent);
    if (!screen_.isNull()) {
        QPainter painter(&screen);
        painter.drawImage(0, 0, screen_);
    }
    screen_ = std::move(screen);
    // The new images have new memory, so the canvas must be rebound here or the engine would write
    // into the freed images.
    bindCanvas();
}

void PictureBox::bindCanvas() {
    canvas_.picture = surfaceOf(picture_);
    canvas_.screen = surfaceOf(screen_);
}

void PictureBox::HoldSurfaces() {
    // The first hold brings the images to the widget's size before freezing them, so the engine
    // starts on surfaces that match the widget.
    if (held_ == 0) fitImages(size());
    ++held_;
}

void PictureBox::ReleaseSurfaces() {
    // A release without a hold is ignored; only the last of nested releases applies the deferred
    // size and repaints.
    if (held_ == 0 || --held_ > 0) return;
    fitImages(size());
    update();
}

void PictureBox::Cls() {
    picture_.fill(Qt::white);
    screen_.fill(Qt::transparent);
    // fill may detach a shared image and so move its memory, hence the rebind.
    bindCanvas();
    update();
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect area = event->rect();
    // The widget paints opaquely, so Qt does not clear the area first; white goes down before the
    // picture and then the overlay are composited.
    painter.fillRect(area, Qt::white);
    painter.drawImage(area, picture_, area);
    painter.drawImage(area, screen_, area);
}

void PictureBox::resizeEvent(QResizeEvent *event) {
    fitImages(event->size());
    QWidget::resizeEvent(event);
}

// Only the four DrawSettings fields come back; ForeColor and the print position keep their current
// values.
void PictureBox::RestoreDrawSettings(const DrawSettings &saved) {
    pen_.FillStyle = saved.fillStyle;
    pen_.FillColor = saved.fillColor;
    pen_.DrawStyle = saved.drawStyle;
    pen_.DrawWidth = saved.drawWidth;
}

void PictureBox::Line(QPointF from, QPointF to, const QColor &colour) {
    QPainter painter(&Picture());
    painter.setPen(DrawPen(colour, pen_.DrawStyle, pen_.DrawWidth));
    painter.drawLine(from, to);
    painter.end();
    // Like Box and FilledBox, a line moves the print position to its end point.
    pen_.CurrentX = to.x();
    pen_.CurrentY = to.y();
    update();
}

void PictureBox::Box(QPointF a, QPointF b, const QColor &colour) {
    const QRectF box = QRectF(a, b).normalized();
    QPainter painter(&Picture());
    // The inside first, then the outline over its edge.
    const QBrush brush = FillBrush(pen_.FillStyle, pen_.FillColor);
    if (brush.style() != Qt::NoBrush) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        // The fill is one pixel wider and taller so that both corner coordinates are covered; the
        // outline drawn next paints over its edge.
        painter.drawRect(box.adjusted(0, 0, 1, 1));
    }
    painter.setPen(DrawPen(colour, pen_.DrawStyle, pen_.DrawWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.end();
    pen_.CurrentX = b.x();
    pen_.CurrentY = b.y();
    update();
}

void PictureBox::FilledBox(QPointF a, QPointF b, const QColor &colour) {
    const QRectF box = QRectF(a, b).normalized();
    QPainter painter(&Picture());
    // With the same widening, corners (0,0) and (4,4) fill a 5 by 5 block, both corners included.
    painter.fillRect(box.adjusted(0, 0, 1, 1), colour);
    painter.end();
    pen_.CurrentX = b.x();
    pen_.CurrentY = b.y();
    update();
}

void PictureBox::Print(const QString &text) {
    const QFont shown = font();
    QImage &picture = Picture();
    const QFontMetricsF metrics(shown, &picture);
    QPainter painter(&picture);
    painter.setFont(shown);
    painter.setPen(pen_.ForeColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    double y = pen_.CurrentY;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // drawText takes the baseline, so the ascent is added to put the top of each line at the
        // print position.
        painter.drawText(QPointF(pen_.CurrentX, y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter.end();
    // Two lines of height 14 printed from y 10 leave the print position at x 0, y 38.
    pen_.CurrentX = 0;
    pen_.CurrentY = y;
    update();
}

double PictureBox::TextWidth(const QString &text) const {
    const QFontMetricsF metrics(font(), &picture_);
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

double PictureBox::TextHeight(const QString &text) const {
    const QFontMetricsF metrics(font(), &picture_);
    // Lines are counted by newlines, so "a\nb" is two lines and a trailing newline adds an empty
    // third.
    return metrics.height() * double(text.count(QLatin1Char('\n')) + 1);
}

bool PictureBox::FloodFill(QPoint at, const QColor &border) {
    const bool filled = BorderFloodFill(Picture(), at, border, FillBrush(pen_.FillStyle, pen_.FillColor));
    // The canvas is rebound after the fill in case the picture's memory changed.
    bindCanvas();
    update();
    return filled;
}

void PictureBox::invertFigure(const QRectF &bounds, const std::function<void(QPainter &)> &draw) {
    QImage &screen = Screen();
    const QImage &picture = Picture();
    // The margin keeps thick pen edges inside the scanned area: a width of 3 gives a margin of 4,
    // and a width of 0 or 1 gives 2.
    const int margin = std::max<int>(2, pen_.DrawWidth + 1);
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(screen.rect());
    // A figure lying wholly outside the overlay changes nothing.
    if (area.isEmpty()) return;
    // The figure as a mask of the area, painted without smoothing.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        // After translating, mask pixel (0,0) stands for overlay pixel area.topLeft().
        painter.translate(-area.topLeft());
        draw(painter);
    }
    for (int y = 0; y < area.height(); ++y) {
        const auto *marks = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        auto *shown = reinterpret_cast<QRgb *>(screen.scanLine(area.top() + y)) + area.left();
        const auto *under = reinterpret_cast<const QRgb *>(picture.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            // Only the pixels the figure touched, those of nonzero alpha in the mask, change.
            if (qAlpha(marks[x]) == 0) continue;
            // The opaque inverse of the picture pixel beneath: white under the figure gives black.
            const QRgb inverse = (~under[x] & 0x00FFFFFFu) | 0xFF000000u;
            if (qAlpha(shown[x]) == 0)
                shown[x] = inverse;  // clear: show the inverse of the picture
            else if (shown[x] == inverse)
                shown[x] = 0;  // inverted before: clear again
            else
                shown[x] = (~shown[x] & 0x00FFFFFFu) | (shown[x] & 0xFF000000u);  // another mark: its inverse
        }
    }
    // Only the touched area is repainted.
    update(area);
}

void PictureBox::InvertLine(QPointF from, QPointF to) {
    invertFigure(QRectF(from, to).normalized(), [&](QPainter &painter) {
        painter.setPen(DrawPen(Qt::black, pen_.DrawStyle, pen_.DrawWidth));
        painter.drawLine(from, to);
    });
}

void PictureBox::InvertBox(QPointF a, QPointF b) {
    const QRectF box = QRectF(a, b).normalized();
    invertFigure(box, [&](QPainter &painter) {
        painter.setPen(DrawPen(Qt::black, pen_.DrawStyle, pen_.DrawWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    });
}
