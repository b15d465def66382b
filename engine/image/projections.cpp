#include "projections.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/real6.h"
#include "projection_math.h"

namespace engine {

namespace projection {

ProjectionConstants no_constants(const MapGrid &) {
    ProjectionConstants k;
    k.usable = true;
    return k;
}

}  // namespace projection

namespace {

using namespace projection;

// The projection codes of the header. Codes not listed (0, 1, 7, above 9)
// have no projection.
constexpr ProjectionEntry kProjections[] = {
    {2, "Hammer Aitoff", no_constants, hammer_forward, hammer_inverse},
    {3, "Geographic", no_constants, geographic_forward, geographic_inverse},
    {4, "Lambert Conic", lambert_conic_setup, lambert_conic_forward, lambert_conic_inverse},
    {5, "Meteosat", no_constants, meteosat_forward, meteosat_inverse},
    {6, "Lambert Azimuthal", no_constants, lamaz_forward_k, lamaz_inverse_k, lamaz_inverse_row},
    {8, "Albers Equal-Area Conic", albers_setup, albers_forward, albers_inverse},
    {9, "Goodes Homolosine", no_constants, goode_forward, goode_inverse},
};

// Results travel as 6-byte reals; values they cannot hold have no position.
bool to_real6_pair(double &a, double &b) {
    constexpr double kLargest = 1e37;
    if (!finite(a, b) || std::fabs(a) > kLargest || std::fabs(b) > kLargest) return false;
    a = round_real6(a);
    b = round_real6(b);
    return true;
}

}  // namespace

MapGrid map_grid(const OrbHeader &h) {
    MapGrid g;
    g.projection = h.PROJECTION;
    g.lat_center = h.LAT_CENTER;
    g.long_center = h.LONG_CENTER;
    g.x_center = h.X_CENTER;
    g.y_center = h.Y_CENTER;
    g.dx = h.DX;
    g.dy = h.DY;
    g.parallel1 = h.PARALLEL1;
    g.parallel2 = h.PARALLEL2;
    return g;
}

const ProjectionEntry *find_projection(int code) {
    for (const ProjectionEntry &entry : kProjections)
        if (entry.code == code) return &entry;
    return nullptr;
}

MapProjection::MapProjection(const MapGrid &grid) : grid_(grid), entry_(find_projection(grid.projection)) {
    if (entry_) constants_ = entry_->setup(grid_);
    if (grid_.dx == 0 || grid_.dy == 0 || !std::isfinite(grid_.dx) || !std::isfinite(grid_.dy))
        constants_.usable = false;
}

bool MapProjection::latlon_to_rowcol(double latitude, double longitude, double &row, double &column) const {
    if (!usable()) return false;
    double x = 0, y = 0;
    if (!entry_->forward(grid_, constants_, latitude, longitude, x, y)) return false;
    double r = grid_.y_center - y / grid_.dy;
    double c = x / grid_.dx + grid_.x_center;
    if (!to_real6_pair(r, c)) return false;
    row = r;
    column = c;
    return true;
}

bool MapProjection::rowcol_to_latlon(double row, double column, double &latitude, double &longitude) const {
    if (!usable()) return false;
    double x = (column - grid_.x_center) * grid_.dx;
    double y = (grid_.y_center - row) * grid_.dy;
    double lat = 0, lon = 0;
    if (!finite(x, y) || !entry_->inverse(grid_, constants_, x, y, lat, lon)) return false;
    if (!to_real6_pair(lat, lon)) return false;
    latitude = lat;
    longitude = lon;
    return true;
}

void MapProjection::row_to_latlon(double row, int count, RowPositions &p) const {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    p.latitude.resize(n);
    p.longitude.resize(n);
    p.ok.assign(n, 0);
    p.x.resize(n);
    if (!usable()) return;
    const double y = (grid_.y_center - row) * grid_.dy;
    for (std::size_t c = 0; c < n; ++c) p.x[c] = (static_cast<double>(c) - grid_.x_center) * grid_.dx;
    if (entry_->inverse_row) {
        if (std::isfinite(y))
            entry_->inverse_row(
                grid_, constants_, p.x.data(), y, count, p.latitude.data(), p.longitude.data(), p.ok.data());
    } else {
        for (std::size_t c = 0; c < n; ++c)
            p.ok[c] = finite(p.x[c], y) && entry_->inverse(grid_, constants_, p.x[c], y, p.latitude[c], p.longitude[c]);
    }
    for (std::size_t c = 0; c < n; ++c)
        p.ok[c] = p.ok[c] && std::isfinite(p.x[c]) && to_real6_pair(p.latitude[c], p.longitude[c]);
}

bool latlon_to_rowcol(const MapGrid &grid, double latitude, double longitude, double &row, double &column) {
    return MapProjection(grid).latlon_to_rowcol(latitude, longitude, row, column);
}

bool rowcol_to_latlon(const MapGrid &grid, double row, double column, double &latitude, double &longitude) {
    return MapProjection(grid).rowcol_to_latlon(row, column, latitude, longitude);
}

bool lamaz_forward(const MapGrid &grid, double latitude, double longitude, double &x, double &y) {
    return lamaz_forward_k(grid, {}, latitude, longitude, x, y);
}

bool lamaz_inverse(const MapGrid &grid, double x, double y, double &latitude, double &longitude) {
    return lamaz_inverse_k(grid, {}, x, y, latitude, longitude);
}

}  // namespace engine
