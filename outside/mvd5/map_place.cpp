/*
 * Converts between map coordinates and picture pixels for an engine window. With an image view the
 * conversion goes through the image's projection and the view's window, scale and origin. Without
 * one it uses the window's linear placement, made by fit_box from a map's extent or by
 * bitmap_placement from a picture box. PicturePlacer builds the projection once for many points,
 * and picture_to_map inverts both cases.
 */
#include "map_place.h"

#include <algorithm>
#include <cmath>

#include "engine_windows.h"
#include "geo_position.h"

namespace mvd5 {

std::optional<LinearPlacement> fit_box(const EngineWindow &window, int width, int height, int legend_width,
                                       const engine::MapBox &box) {
    const double area_width = width - window.left - window.right - std::max(legend_width, 0);
    const double area_height = height - window.top - window.bottom;
    if (box.empty() || area_width < 1 || area_height < 1) return std::nullopt;
    double span_x = box.xmax - box.xmin, span_y = box.ymax - box.ymin;
    // A box whose two spans are both zero, such as a single point, cannot be scaled.
    if (!(span_x > 0) && !(span_y > 0)) return std::nullopt;
    // A box without width or height still places: the other side fits.
    const double scale =
        std::min(span_x > 0 ? area_width / span_x : INFINITY, span_y > 0 ? area_height / span_y : INFINITY);
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    LinearPlacement p;
    p.x0 = box.xmin;
    // Map y grows upward and picture y downward, so the origin is the box's top-left corner and
    // scale_y is negative. A box 0..100 by 0..50 in a 400 by 400 area gets scale min(4, 8) = 4,
    // and (0, 50) lands on the area's corner.
    p.y0 = box.ymax;
    p.scale_x = scale;
    p.scale_y = -scale;
    p.origin_x = window.left;
    p.origin_y = window.top;
    return p;
}

std::optional<LinearPlacement> bitmap_placement(const EngineWindow &window, int box_x1, int box_y1, int width,
                                                int height, double map_x1, double map_y1, double map_x2,
                                                double map_y2) {
    if (width <= 0 || height <= 0 || map_x1 == map_x2 || map_y1 == map_y2) return std::nullopt;
    LinearPlacement p;
    p.x0 = map_x1;
    p.y0 = map_y1;
    // Each axis gets its own scale, so the aspect of the bitmap need not match the map's; a
    // reversed map range gives a negative scale.
    p.scale_x = width / (map_x2 - map_x1);
    p.scale_y = height / (map_y2 - map_y1);
    p.origin_x = window.left;
    p.origin_y = window.top;
    p.bitmap = true;
    p.column0 = box_x1;
    p.row0 = box_y1;
    if (!std::isfinite(p.scale_x) || !std::isfinite(p.scale_y)) return std::nullopt;
    return p;
}

PicturePlacer::PicturePlacer(const EngineWindow &window) : window_(window) {
    // place reads the projection whenever the window has a view, so a placer must be built after
    // the view is set.
    if (window.view) projection_.emplace(engine::map_grid(window.view->header));
}

bool map_to_picture(const EngineWindow &window, const engine::MapPoint &point, QPointF &picture) {
    return PicturePlacer(window).place(point, picture);
}

bool PicturePlacer::place(const engine::MapPoint &point, QPointF &picture) const {
    const EngineWindow &window = window_;
    if (window.view) {
        const ImageView &v = *window.view;
        double row = 0, column = 0;
        // For an image view, map y is latitude and x is longitude.
        if (!projection_->latlon_to_rowcol(point.y, point.x, row, column)) return false;
        // Image pixel c covers columns c - 0.5 to c + 0.5 and is drawn over
        // picture x from origin + (c - x1) * scale on.
        picture = QPointF(v.origin_x + (column - v.x1 + 0.5) * v.scale, v.origin_y + (row - v.y1 + 0.5) * v.scale);
        // A projected point that is not finite counts as not placed.
        return std::isfinite(picture.x()) && std::isfinite(picture.y());
    }
    if (!window.placement) return false;
    const LinearPlacement &p = *window.placement;
    picture = QPointF(p.origin_x + (point.x - p.x0) * p.scale_x, p.origin_y + (point.y - p.y0) * p.scale_y);
    return true;
}

bool picture_to_map(const EngineWindow &window, const QPointF &picture, engine::MapPoint &point) {
    if (window.view) {
        const ImageView &v = *window.view;
        // The inverse of place: at scale 2, origin 10 and x1 0, picture x 11 gives column (11 -
        // 10) / 2 - 0.5 = 0, the centre of pixel 0.
        const double column = v.x1 + (picture.x() - v.origin_x) / v.scale - 0.5;
        const double row = v.y1 + (picture.y() - v.origin_y) / v.scale - 0.5;
        return image_to_latlon(v.header, row, column, point.y, point.x);
    }
    if (!window.placement) return false;
    const LinearPlacement &p = *window.placement;
    point.x = p.x0 + (picture.x() - p.origin_x) / p.scale_x;
    point.y = p.y0 + (picture.y() - p.origin_y) / p.scale_y;
    return true;
}

}  // namespace mvd5
