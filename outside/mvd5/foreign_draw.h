// IDRISI and ERDAS 7.4 images in an engine window, read through the
// engine's readers and drawn as native images are (draw_raster), so that
// the position queries answer for them.
#pragma once

#include <QImage>
#include <array>
#include <string>

#include "engine_windows.h"
#include "image_draw.h"

namespace mvd5 {

// An IDRISI image `request.image` given without its extension (name.img or
// name.rst, with name.doc or name.rdc beside it, either in upper case too):
// grey from black at the documented
// minimum value to white at the maximum (a documented range without width
// shows the bytes themselves).
bool draw_idrisi(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request, std::string &error);

// Three bands (1-based) of an ERDAS LAN image as red, green and blue; a
// GIS image (one thematic band) in the colours of its trailer file (name
// with the extension .TRL, in any case), or grey without one.
bool draw_erdas(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request,
                const std::array<int, 3> &bands, std::string &error);

}  // namespace mvd5
