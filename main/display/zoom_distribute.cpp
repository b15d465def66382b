/*
 * Decides what a zoom spreads to: an image file's geometry comes from the test reader when one is
 * set, otherwise from the processing library's header load. Only image, IDRISI, ERDAS and bitmap
 * types qualify.
 */
#include "display/zoom_distribute.h"

#include "core/mvp5_calls.h"

#include <cstring>

std::optional<ImageGeometry> ReadImageGeometry(const QString &file) {
    if (imageGeometryReader) return imageGeometryReader(file);
    const auto load = MVP5(ProcessHeaderLoad);
    if (load == nullptr) return std::nullopt;
    ImageHeader header{};
    // The title buffer holds 80 characters and the terminator.
    std::memset(header.Title, ' ', MVP5_TITLE_SIZE - 1);
    header.Title[MVP5_TITLE_SIZE - 1] = '\0';
    // Any result other than 1 counts as a failed load.
    if (load(&header, LibraryBytes(file).constData()) != 1) {
        Mvp5PendingError();  // fetched and dropped
        return std::nullopt;
    }
    return ImageGeometry{header.Projection, header.Height, header.Width};
}

bool ZoomSpreadsTo(const QString &windowType) {
    return windowType == QLatin1String("Bitmap") || windowType == QLatin1String("Erdas") ||
           windowType == QLatin1String("Idrisi") || windowType == QLatin1String("Image");
}
