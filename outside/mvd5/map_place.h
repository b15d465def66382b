// Where map coordinates (x: longitude, y: latitude, or the units of a
// georeferenced bitmap) fall on an engine window's picture.
//
// Over an image the window's projection places them: a position goes to
// its fractional image column and row, then through the image's drawn
// window and scale to the picture. Otherwise a linear placement maps the
// map box onto the picture: set by a map extent (north up, equal scale in
// x and y, at the top left corner of the drawing area), by a bitmap's
// georeference (the corners of the bitmap's pixel box to the given map
// corners), or by the extent of the first map drawn into the window.
#pragma once

#include <QPointF>
#include <optional>

#include "image/projections.h"
#include "vector/vector_map.h"

namespace mvd5 {

struct EngineWindow;

// Picture x = origin_x + (x - x0) * scale_x, y = origin_y + (y - y0) * scale_y
// (scale_y is negative for north-up maps).
struct LinearPlacement {
    double x0 = 0, y0 = 0;
    double scale_x = 1, scale_y = -1;
    double origin_x = 0, origin_y = 0;
    // A bitmap's georeference: the bitmap pixel column and row drawn at the
    // origin (one picture pixel per bitmap pixel), so that map positions
    // also convert to bitmap columns and rows.
    bool bitmap = false;
    double column0 = 0, row0 = 0;
};

// The placement that fits `box` into the drawing area of a picture of
// width x height (less the window's margins and the legend width), equal
// scale in both directions, north up. Empty when the area or the box has no
// size.
std::optional<LinearPlacement> fit_box(const EngineWindow &window, int width, int height, int legend_width,
                                       const engine::MapBox &box);

// The linear placement of a bitmap whose pixels box_x1..box_x2,
// box_y1..box_y2 (drawn width x height from the window's top left margin)
// show the map corners (map_x1, map_y1) to (map_x2, map_y2). Empty for a
// corner pair without extent.
std::optional<LinearPlacement> bitmap_placement(const EngineWindow &window, int box_x1, int box_y1, int width,
                                                int height, double map_x1, double map_y1, double map_x2, double map_y2);

// The picture position of a map point in the window: through the image the
// window shows, else through its linear placement. False when the window
// has neither, or the image's projection gives the point no position.
bool map_to_picture(const EngineWindow &window, const engine::MapPoint &point, QPointF &picture);

// map_to_picture for the many points of a map: the projection of the
// image the window shows is worked out once. The window must outlive it
// and keep its image and placement meanwhile.
class PicturePlacer {
public:
    explicit PicturePlacer(const EngineWindow &window);
    bool place(const engine::MapPoint &point, QPointF &picture) const;

private:
    const EngineWindow &window_;
    std::optional<engine::MapProjection> projection_;
};

// The map position of a picture position (the inverse), for the features'
// map boxes and the queries. False as above.
bool picture_to_map(const EngineWindow &window, const QPointF &picture, engine::MapPoint &point);

}  // namespace mvd5
