// What a zoom spreads by: with the preference DistributeViewAction "Y",
// every other image, IDRISI, ERDAS or bitmap window whose image has the
// same projection, height and width as the zoomed one gets the same image
// window and is redrawn (WindowZoom). The geometry comes from the native
// image header through the processing library.
#pragma once

#include "core/seam.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Projection, height and width of a native image.
struct ImageGeometry {
    qint16 projection = 0;
    qint16 height = 0;
    qint16 width = 0;
    bool operator==(const ImageGeometry &) const = default;
};

// Reads the geometry of an image file; empty when its header does not
// load. The program reads it through ProcessHeaderLoad (a failed load's
// pending error is fetched and dropped, so that it is not taken for the next
// processing command's); tests put their own reader here.
using ImageGeometryReader = std::function<std::optional<ImageGeometry>(const QString &file)>;
inline Seam<ImageGeometryReader> imageGeometryReader{kCallersOwnPart};
std::optional<ImageGeometry> ReadImageGeometry(const QString &file);

// Whether a zoom spreads to a window of type `windowType`: an image, IDRISI,
// ERDAS or bitmap window.
bool ZoomSpreadsTo(const QString &windowType);
