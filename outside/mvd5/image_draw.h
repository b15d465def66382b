// Drawing of a native image (or a difference pair) through a colour-table
// file into an engine window's picture.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine_windows.h"
#include "formats/colour_table.h"

namespace mvd5 {

// Colour (0xFFRRGGBB) of each class 0..255 and of kNoClass: the first class
// of the table that holds it, white where none does.
std::array<QRgb, 257> class_colours(const engine::ClassTable &table);

// The request and the outcome of one drawing.
struct ImageRequest {
    std::string image;
    std::string difference;  // blank: none
    std::string colour_table;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // 0, 0, 0, 0: the whole image
    int legend_width = 0;
};

// Draws into `picture` (and clears `screen` over the drawing area when it
// is not null), records the view in the window and writes the window drawn
// back into the request. False with `error` set on failure (nothing is
// recorded then).
bool draw_image(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request, std::string &error);

// The colours (0xFFRRGGBB) of one image row, one per column; false with
// the error when the row cannot be read.
using RowColours = std::function<bool(int row, std::vector<QRgb> &colours, std::string &error)>;

// Draws any raster of the header's width and height as draw_image draws a
// native image (window, scale, placement, progress and stop, the view
// recorded with request.image as its name), taking each row's colours from
// `row_colours`.
bool draw_raster(EngineWindow &window, QImage &picture, QImage *screen, const engine::OrbHeader &header,
                 ImageRequest &request, const RowColours &row_colours, std::string &error);

}  // namespace mvd5
