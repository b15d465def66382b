/*
 * Maps between image row/column and latitude/longitude for the projection named by a header code.
 * find_projection picks the entry from kProjections, and MapProjection runs that entry's setup
 * once and keeps the grid and constants. Each conversion turns row and column into projection x
 * and y through the grid centre and the dx/dy steps, calls the entry's forward or inverse, and
 * rounds the results to 6-byte reals. The free functions at the end build a fresh MapProjection on
 * each call.
 */
#include "projections.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/real6.h"
#include "projection_math.h"

namespace engine {

namespace projection {

// For projections that need no setup: only usable is set, and every other field keeps its default.
ProjectionConstants no_constants(const MapGrid &) {
    ProjectionConstants k;
    k.usable = true;
    return k;
}

// Both cones have their apex at x = 0: the angle around it jumps there
// behind the apex, and a line of equal y that passes the apex's hole (the
// points beyond a pole, which have no position) has points with a position
// on both sides of it.
int cone_inverse_breaks(const MapGrid &, double x_low, double x_high, double *x, int capacity) {
    // At most one break, at the apex column x = 0, and only when the row's x range reaches it.
    return add_break(0.0, x_low, x_high, x, 0, capacity);
}

// Both cones open at the meridian opposite their centre, where the angle
// around the apex wraps.
bool cone_forward_breaks(const MapGrid &g, double, double, double lon_low, double lon_high) {
    // A box reaching 180 degrees or more from the centre meridian, on either side, counts as
    // broken.
    return lon_low - g.long_center <= -180 || lon_high - g.long_center >= 180;
}

}  // namespace projection

namespace {

using namespace projection;

// The projection codes of the header. Codes not listed (0, 1, 7, above 9)
// have no projection. Goode's Newton steps on the Mollweide angle stop
// below 1e-10 radian: its x and y stray by less than a millimetre.
constexpr ProjectionEntry kProjections[] = {
    {.code = 2,
     .name = "Hammer Aitoff",
     .setup = no_constants,
     .forward = hammer_forward,
     .inverse = hammer_inverse,
     .inverse_error = hammer_inverse_error,
     .forward_breaks = hammer_forward_breaks},
    {.code = 3,
     .name = "Geographic",
     .setup = no_constants,
     .forward = geographic_forward,
     .inverse = geographic_inverse},
    {.code = 4,
     .name = "Lambert Conic",
     .setup = lambert_conic_setup,
     .forward = lambert_conic_forward,
     .inverse = lambert_conic_inverse,
     .inverse_error = lambert_conic_inverse_error,
     .inverse_breaks = cone_inverse_breaks,
     .forward_breaks = cone_forward_breaks},
    {.code = 5,
     .name = "Meteosat",
     .setup = no_constants,
     .forward = meteosat_forward,
     .inverse = meteosat_inverse,
     .inverse_breaks = meteosat_inverse_breaks,
     .forward_breaks = meteosat_forward_breaks},
    {.code = 6,
     .name = "Lambert Azimuthal",
     .setup = no_constants,
     .forward = lamaz_forward_k,
     .inverse = lamaz_inverse_k,
     .inverse_row = lamaz_inverse_row,
     .forward_breaks = lamaz_forward_breaks},
    {.code = 8,
     .name = "Albers Equal-Area Conic",
     .setup = albers_setup,
     .forward = albers_forward,
     .inverse = albers_inverse,
     .inverse_breaks = cone_inverse_breaks,
     .forward_breaks = cone_forward_breaks},
    {.code = 9,
     .name = "Goodes Homolosine",
     .setup = no_constants,
     .forward = goode_forward,
     .inverse = goode_inverse,
     .forward_error = 0.01,
     .inverse_breaks = goode_inverse_breaks,
     .forward_breaks = goode_forward_breaks},
};

// Results travel as 6-byte reals; values they cannot hold have no position.
bool to_real6_pair(double &a, double &b) {
    // NaN, infinities and magnitudes above 1e37 fail. Both values are checked before either is
    // rounded, so on failure a and b are left as they were.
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

// Linear search that returns the first entry with the code, or nullptr for unlisted codes such as
// 0, 1, 7 or 10.
const ProjectionEntry *find_projection(int code) {
    for (const ProjectionEntry &entry : kProjections)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Without an entry, setup is skipped and constants_ stays default. A zero or non-finite dx or dy
// is rejected because latlon_to_rowcol divides by them.
MapProjection::MapProjection(const MapGrid &grid) : grid_(grid), entry_(find_projection(grid.projection)) {
    if (entry_) constants_ = entry_->setup(grid_);
    if (grid_.dx == 0 || grid_.dy == 0 || !std::isfinite(grid_.dx) || !std::isfinite(grid_.dy))
        constants_.usable = false;
}

bool MapProjection::latlon_to_rowcol(double latitude, double longitude, double &row, double &column) const {
    if (!usable()) return false;
    double x = 0, y = 0;
    if (!entry_->forward(grid_, constants_, latitude, longitude, x, y)) return false;
    // Rows grow as y falls: with y_center 100, dy 2 and y 10, the row is 100 - 5 = 95.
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
    // Non-finite x or y never reaches the inverse, since a projection formula could turn it into a
    // plausible position.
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
    p.ok.resize(n);
    p.x.resize(n);
    // Column indices 0..count-1 serve as both the columns and the x output. The in-place use works
    // because columns_to_latlon reads columns[i] before it writes x[i] at the same index.
    for (std::size_t c = 0; c < n; ++c) p.x[c] = static_cast<double>(c);
    columns_to_latlon(row, p.x.data(), count, p.x.data(), p.latitude.data(), p.longitude.data(), p.ok.data());
}

void MapProjection::columns_to_latlon(double row, const double *columns, int count, double *x, double *latitude,
                                      double *longitude, uint8_t *ok) const {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    // Cleared first, so an unusable projection or a non-finite y leaves every ok false.
    std::fill(ok, ok + n, uint8_t{0});
    if (!usable()) return;
    const double y = (grid_.y_center - row) * grid_.dy;
    for (std::size_t i = 0; i < n; ++i) x[i] = (columns[i] - grid_.x_center) * grid_.dx;
    if (entry_->inverse_row) {
        // The row routine gets the raw count, so a negative count runs no iterations there either.
        if (std::isfinite(y)) entry_->inverse_row(grid_, constants_, x, y, count, latitude, longitude, ok);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            ok[i] = finite(x[i], y) && entry_->inverse(grid_, constants_, x[i], y, latitude[i], longitude[i]);
    }
    // The final pass applies the same finiteness and 6-byte rounding to both paths, so row results
    // match single-point results in their form.
    for (std::size_t i = 0; i < n; ++i)
        ok[i] = ok[i] && std::isfinite(x[i]) && to_real6_pair(latitude[i], longitude[i]);
}

// Returns 0 when the entry has no estimate. Hammer's estimate is HUGE_VAL.
double MapProjection::inverse_error(double row, double column) const {
    if (!usable() || !entry_->inverse_error) return 0;
    const double x = (column - grid_.x_center) * grid_.dx, y = (grid_.y_center - row) * grid_.dy;
    return entry_->inverse_error(grid_, constants_, x, y);
}

int MapProjection::column_breaks(int width, double *columns, int capacity) const {
    if (!usable() || !entry_->inverse_breaks || width <= 0) return 0;
    // The x range spans columns 0..width-1, and min/max orders it because dx may be negative.
    const double x0 = (0 - grid_.x_center) * grid_.dx, x1 = (width - 1 - grid_.x_center) * grid_.dx;
    if (!finite(x0, x1)) return 0;
    const int found = entry_->inverse_breaks(grid_, std::min(x0, x1), std::max(x0, x1), columns, capacity);
    const int kept = std::min(found, capacity);
    // Converts each break back to a column. For example, with x_center 10 and dx -2, a break at x
    // = 0 is column 10.
    for (int i = 0; i < kept; ++i) columns[i] = columns[i] / grid_.dx + grid_.x_center;
    // A negative dx makes columns fall as x rises, so the order is reversed to keep the columns
    // ascending.
    if (grid_.dx < 0) std::reverse(columns, columns + kept);
    // Returns the full count, which may exceed capacity; only the first min(found, capacity)
    // entries are written.
    return found;
}

bool latlon_to_rowcol(const MapGrid &grid, double latitude, double longitude, double &row, double &column) {
    // Each call constructs a MapProjection and reruns the entry's setup.
    return MapProjection(grid).latlon_to_rowcol(latitude, longitude, row, column);
}

bool rowcol_to_latlon(const MapGrid &grid, double row, double column, double &latitude, double &longitude) {
    return MapProjection(grid).rowcol_to_latlon(row, column, latitude, longitude);
}

bool lamaz_forward(const MapGrid &grid, double latitude, double longitude, double &x, double &y) {
    // Passes default constants, which the azimuthal formulas ignore.
    return lamaz_forward_k(grid, {}, latitude, longitude, x, y);
}

bool lamaz_inverse(const MapGrid &grid, double x, double y, double &latitude, double &longitude) {
    return lamaz_inverse_k(grid, {}, x, y, latitude, longitude);
}

}  // namespace engine
