#include "display/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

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
