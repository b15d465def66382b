#include "display/bitmap_paint.h"

#include "core/file_names.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <utility>

namespace {

constexpr qint16 kTextNoPicture = 9122;          // "The picture file %1 does not exist"
constexpr qint16 kTextUnreadablePicture = 9123;  // "The picture file %1 cannot be read"

}  // namespace

BitmapWindow CompleteBitmapWindow(BitmapWindow window, QSize picture) {
    if (window.x2 == 0 || window.y2 == 0) {
        window.x2 = picture.width() - 1;
        window.y2 = picture.height() - 1;
    }
    if (window.x2 < window.x1) std::swap(window.x1, window.x2);
    if (window.y2 < window.y1) std::swap(window.y1, window.y2);
    return window;
}

QImage ReadPictureFile(const QString &file, QString *error) {
    if (!QFileInfo(file).isFile()) {
        // A folder or a pipe is there, but is no picture.
        if (error != nullptr)
            *error = MissingFileMessage(
                file, GetTextOr(kTextNoPicture, "The picture file %1 does not exist").arg(ShownName(file)));
        return {};
    }
    QImageReader reader(file);
    // The content decides the format: a bitmap named .gif is still read.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull() && error != nullptr)
        *error =
            WithReason(GetTextOr(kTextUnreadablePicture, "The picture file %1 cannot be read").arg(ShownName(file)),
                       reader.errorString());
    return picture;
}

void PaintPicture(QImage &target, const QImage &picture, const BitmapWindow &window, QPoint at) {
    const QRect wanted(window.x1, window.y1, window.width(), window.height());
    const QRect source = wanted.intersected(picture.rect());
    if (source.isEmpty() || target.isNull()) return;
    // Where the part of the window that lies on the picture lands.
    const QPoint place = at + (source.topLeft() - wanted.topLeft());
    QPainter painter(&target);
    painter.drawImage(place, picture, source);
}

std::optional<BitmapWindow> PaintPictureFile(QImage &target, const QString &file, const BitmapWindow &window, QPoint at,
                                             QString *error) {
    const QImage picture = ReadPictureFile(file, error);
    if (picture.isNull()) return std::nullopt;
    const BitmapWindow complete = CompleteBitmapWindow(window, picture.size());
    PaintPicture(target, picture, complete, at);
    return complete;
}
