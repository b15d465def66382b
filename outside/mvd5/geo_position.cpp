#include "geo_position.h"

namespace mvd5 {
namespace {

constexpr int kGeographic = 3;

}  // namespace

bool image_to_latlon(const engine::OrbHeader &h, double row, double column, double &latitude,
                     double &longitude) {
    if (h.PROJECTION != kGeographic) return false;
    double x = (column - h.X_CENTER) * h.DX;
    double y = (h.Y_CENTER - row) * h.DY;
    longitude = x + h.LONG_CENTER;
    latitude = y + h.LAT_CENTER;
    return true;
}

bool latlon_to_image(const engine::OrbHeader &h, double latitude, double longitude, double &row,
                     double &column) {
    if (h.PROJECTION != kGeographic || h.DX == 0 || h.DY == 0) return false;
    double x = longitude - h.LONG_CENTER;
    double y = latitude - h.LAT_CENTER;
    row = h.Y_CENTER - y / h.DY;
    column = x / h.DX + h.X_CENTER;
    return true;
}

}  // namespace mvd5
