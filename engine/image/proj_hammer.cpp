// Hammer-Aitoff on the unit sphere, scaled so that the whole earth fills the
// unit circle, with y measured from the centre latitude. The inverse is a
// secant iteration on the forward formula with latitude and longitude held
// as 6-byte reals between steps.
#include <algorithm>
#include <cmath>

#include "common/real6.h"
#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double kTolerance = 1e-12;  // |ex| + |ey| that ends the iteration
constexpr double kSmallDeterminant = 1e-11;
constexpr int kMaxSteps = 100;
// A result whose forward image lies farther than this from the point asked
// for has not converged (a point outside the circle, a wandering iteration).
// The whole map is 2 units wide, so this is far below any pixel.
constexpr double kConverged = 1e-8;

bool hammer_xy(const MapGrid &g, double latitude, double longitude, double &x, double &y) {
    double phi = rad(latitude);
    double phi0 = rad(g.lat_center);
    double h = rad(longitude - g.long_center) / 2;
    double d = std::sqrt(std::cos(phi) * std::cos(h) + 1);
    x = std::sin(h) * std::cos(phi) / d;
    y = std::sin(phi) / d - std::sin(phi0) / std::sqrt(std::cos(phi0) + 1);
    return finite(x, y);
}

// The inverse in closed form: the map is the unit circle around (0, -y0).
// Used where the iteration, started always from the same point, settles on
// a repeat of the point beyond the map's edge or does not settle at all.
bool hammer_closed_form(const MapGrid &g, double x, double y, double &latitude, double &longitude) {
    double phi0 = rad(g.lat_center);
    double yc = y + std::sin(phi0) / std::sqrt(std::cos(phi0) + 1);
    double r2 = x * x + yc * yc;
    if (!(r2 <= 1)) return false;
    double z = std::sqrt(1 - r2 / 2);
    latitude = deg(std::asin(std::clamp(std::sqrt(2.0) * z * yc, -1.0, 1.0)));
    longitude = g.long_center + deg(2 * std::atan2(std::sqrt(2.0) * z * x, 1 - r2));
    return finite(latitude, longitude);
}

bool real6_value(double &v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e37) return false;
    v = round_real6(v);
    return true;
}

}  // namespace

bool hammer_forward(const MapGrid &g, const ProjectionConstants &, double latitude, double longitude, double &x,
                    double &y) {
    return hammer_xy(g, latitude, longitude, x, y);
}

namespace {

// The secant iteration; false when it does not settle on a point of the map.
bool hammer_secant(const MapGrid &g, double x, double y, double &latitude, double &longitude) {
    double lat = -30, lon = 36.5;
    double prev_lat = 0, prev_lon = 0;
    double fx = 0, fy = 0;
    if (!hammer_xy(g, lat, lon, fx, fy)) return false;
    double ex = x - fx, ey = y - fy;
    for (int steps = 0; std::fabs(ex) + std::fabs(ey) > kTolerance;) {
        if (++steps > kMaxSteps) break;
        double x1, y1, x2, y2;
        if (!hammer_xy(g, prev_lat, lon, x1, y1) || !hammer_xy(g, lat, prev_lon, x2, y2)) return false;
        double a = fx - x1, b = fx - x2, c = fy - y1, d = fy - y2;
        double det = a * d - b * c;
        if (std::fabs(det) < kSmallDeterminant) break;
        double new_lat = lat + (lat - prev_lat) * (d * ex - b * ey) / det;
        double new_lon = lon + (lon - prev_lon) * (a * ey - c * ex) / det;
        if (!real6_value(new_lat) || !real6_value(new_lon)) return false;
        prev_lat = lat;
        prev_lon = lon;
        lat = new_lat;
        lon = new_lon;
        if (!hammer_xy(g, lat, lon, fx, fy)) return false;
        ex = x - fx;
        ey = y - fy;
    }
    if (std::fabs(ex) + std::fabs(ey) > kConverged) return false;
    // The formula repeats itself: latitude every 360 degrees, (180 - lat,
    // lon + 360) is the same point, longitude every 720 degrees. Bring the
    // solution back onto the map; one that lies beyond the map's edge
    // belongs to a point outside the Hammer ellipse.
    lat = std::remainder(lat, 360.0);
    double dl = lon - g.long_center;
    if (lat > 90) {
        lat = 180 - lat;
        dl += 360;
    } else if (lat < -90) {
        lat = -180 - lat;
        dl += 360;
    }
    dl = std::remainder(dl, 720.0);
    if (std::fabs(dl) > 180) return false;
    latitude = lat;
    longitude = g.long_center + dl;
    return true;
}

}  // namespace

// The secant iteration may wander far before it settles (longitudes of
// 10^9 degrees and more), and the point it then settles on carries the
// rounding of that far longitude: measured against the closed form, 1e-5
// degree off near the map's rim, and no bound holds in general.
double hammer_inverse_error(const MapGrid &, const ProjectionConstants &, double, double) { return HUGE_VAL; }

// The forward is singular where the longitude lies a whole turn from the
// centre (on the equator): it and what lies beyond count as a break.
bool hammer_forward_breaks(const MapGrid &g, double, double, double lon_low, double lon_high) {
    return lon_low - g.long_center <= -270 || lon_high - g.long_center >= 270;
}

bool hammer_inverse(const MapGrid &g, const ProjectionConstants &, double x, double y, double &latitude,
                    double &longitude) {
    if (hammer_secant(g, x, y, latitude, longitude)) return true;
    return hammer_closed_form(g, x, y, latitude, longitude);
}

}  // namespace engine::projection
