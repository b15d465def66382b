#include "display/zoom_distribute.h"

#include "display/form_sub.h"

#include "core/mvp5_calls.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <cstring>

std::optional<ImageGeometry> ReadImageGeometry(const QString &file) {
    if (imageGeometryReader) return imageGeometryReader(file);
    const auto load = MVP5(ProcessHeaderLoad);
    if (load == nullptr) return std::nullopt;
    ImageHeader header{};
    // The title buffer holds 80 characters and the terminator.
    std::memset(header.Title, ' ', MVP5_TITLE_SIZE - 1);
    header.Title[MVP5_TITLE_SIZE - 1] = '\0';
    if (load(&header, LibraryBytes(file).constData()) != 1) {
        Mvp5PendingError();  // fetched and dropped
        return std::nullopt;
    }
    return ImageGeometry{header.Projection, header.Height, header.Width};
}

namespace {

bool spreadsTo(const QString &type) {
    return type == QLatin1String("Bitmap") || type == QLatin1String("Erdas") || type == QLatin1String("Idrisi") ||
           type == QLatin1String("Image");
}

}  // namespace

void DistributeZoom(FormSub &caller, const QString &file) {
    const QScopedValueRollback<qint16> current(WindowCurrent);
    const QPointer<FormSub> self(&caller);
    const QList<QPointer<FormSub>> windows = caller.host() ? caller.host()->SubWindows() : QList<QPointer<FormSub>>();
    if (Preferences.DistributeViewAction == QLatin1String("Y") && windows.size() > 1) {
        if (const std::optional<ImageGeometry> own = ReadImageGeometry(file)) {
            const qint16 x1 = wholeNumber16(ImgX1), y1 = wholeNumber16(ImgY1);
            const qint16 x2 = wholeNumber16(ImgX2), y2 = wholeNumber16(ImgY2);
            for (const QPointer<FormSub> &window : windows) {
                if (window.isNull() || window == self || !spreadsTo(window->SubWinType())) continue;
                const std::optional<ImageGeometry> other = ReadImageGeometry(window->getWindowSubFilename());
                if (!other || *other != *own || window.isNull()) continue;
                window->zoom().ZoomRedraw(x1, y1, x2, y2, false);
                if (!window.isNull()) window->RedrawWindow();
            }
        }
    }
    if (!self.isNull()) self->RedrawWindow();
}
