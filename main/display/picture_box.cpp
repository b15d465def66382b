#include "display/picture_box.h"

#include "core/draw_styles.h"
#include "display/flood_fill.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

Mvd5Surface surfaceOf(QImage &image) {
    return Mvd5Surface{image.bits(), image.width(), image.height(), static_cast<int32_t>(image.bytesPerLine())};
}

}  // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.context = this;
    canvas_.changed = [](void *context) { static_cast<PictureBox *>(context)->update(); };
    fitImages(QSize(1, 1));
}

void PictureBox::fitImages(const QSize &wanted) {
    const QSize size(std::max(1, wanted.width()), std::max(1, wanted.height()));
    if (picture_.size() == size) return;
    // The picture keeps what it holds where the new size still covers it.
    QImage picture(size, kFormat);
    picture.fill(Qt::white);
    if (!picture_.isNull()) {
        QPainter painter(&picture);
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
    bindCanvas();
}

void PictureBox::bindCanvas() {
    canvas_.picture = surfaceOf(picture_);
    canvas_.screen = surfaceOf(screen_);
}

void PictureBox::Cls() {
    picture_.fill(Qt::white);
    screen_.fill(Qt::transparent);
    bindCanvas();
    update();
}

QImage PictureBox::Composed() const {
    QImage shown = picture_.copy();
    QPainter painter(&shown);
    painter.drawImage(0, 0, screen_);
    return shown;
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    painter.drawImage(area, picture_, area);
    painter.drawImage(area, screen_, area);
}

void PictureBox::resizeEvent(QResizeEvent *event) {
    fitImages(event->size());
    QWidget::resizeEvent(event);
}

void PictureBox::RestoreDrawSettings(const DrawSettings &saved) {
    FillStyle = saved.fillStyle;
    FillColor = saved.fillColor;
    DrawStyle = saved.drawStyle;
    DrawWidth = saved.drawWidth;
}

void PictureBox::Line(QPointF from, QPointF to, const QColor &colour) {
    QPainter painter(&Picture());
    painter.setPen(DrawPen(colour, DrawStyle, DrawWidth));
    painter.drawLine(from, to);
    painter.end();
    CurrentX = to.x();
    CurrentY = to.y();
    update();
}

void PictureBox::Box(QPointF a, QPointF b, const QColor &colour) {
    const QRectF box = QRectF(a, b).normalized();
    QPainter painter(&Picture());
    // The inside first, then the outline over its edge.
    const QBrush brush = FillBrush(FillStyle, FillColor);
    if (brush.style() != Qt::NoBrush) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawRect(box.adjusted(0, 0, 1, 1));
    }
    painter.setPen(DrawPen(colour, DrawStyle, DrawWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.end();
    CurrentX = b.x();
    CurrentY = b.y();
    update();
}

void PictureBox::FilledBox(QPointF a, QPointF b, const QColor &colour) {
    const QRectF box = QRectF(a, b).normalized();
    QPainter painter(&Picture());
    painter.fillRect(box.adjusted(0, 0, 1, 1), colour);
    painter.end();
    CurrentX = b.x();
    CurrentY = b.y();
    update();
}

void PictureBox::Print(const QString &text) {
    const QFont shown = font();
    QImage &picture = Picture();
    const QFontMetricsF metrics(shown, &picture);
    QPainter painter(&picture);
    painter.setFont(shown);
    painter.setPen(ForeColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    double y = CurrentY;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        painter.drawText(QPointF(CurrentX, y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter.end();
    CurrentX = 0;
    CurrentY = y;
    update();
}

double PictureBox::TextWidth(const QString &text) const {
    const QFontMetricsF metrics(font(), &picture_);
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

double PictureBox::TextHeight(const QString &text) const {
    const QFontMetricsF metrics(font(), &picture_);
    return metrics.height() * double(text.count(QLatin1Char('\n')) + 1);
}

bool PictureBox::FloodFill(QPoint at, const QColor &border) {
    const bool filled = BorderFloodFill(Picture(), at, border, FillBrush(FillStyle, FillColor));
    bindCanvas();
    update();
    return filled;
}
