// The view from a geostationary satellite over the grid's centre: x and y
// are scan angles in degrees, on the ellipsoid of the satellite's ground
// processing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double kDegToRadM = 0.0174532;
constexpr double kRadToDegM = 57.296083;
constexpr double kEquatorRadius = 6378.155;   // km
constexpr double kPolarRadius = 6356.7518;    // km
constexpr double kSatelliteDistance = 42164;  // km from the earth's centre
constexpr double kForwardRatio = 0.9966442;   // polar / equatorial radius
constexpr double kInverseRatio = 1.003367;    // equatorial / polar radius
constexpr double kDistanceRatio2 = 43.70121;  // (distance / equatorial radius)^2
constexpr double kClamp = 81.3;               // degrees around the centre
// How far behind the rim (in the cosine of the angle at the earth's centre,
// relative) a point may lie and still count as on it: the clamp above puts
// far points a hair behind the rim.
constexpr double kRimTolerance = 1e-4;

}  // namespace

bool meteosat_forward(const MapGrid &g, const ProjectionConstants &, double latitude, double longitude, double &x,
                      double &y) {
    if (!finite(latitude, longitude)) return false;
    // Points beyond the visible rim are drawn onto it.
    latitude = std::clamp(latitude, g.lat_center - kClamp, g.lat_center + kClamp);
    longitude = std::clamp(longitude, g.long_center - kClamp, g.long_center + kClamp);
    double phi = (latitude - g.lat_center) * kDegToRadM;
    double lambda = (longitude - g.long_center) * kDegToRadM;
    double c = std::atan(kForwardRatio * std::tan(phi));
    // A point on the far side of the earth is hidden from the satellite:
    // its line of sight meets the disk at another place.
    if (kSatelliteDistance / kEquatorRadius * std::cos(c) * std::cos(lambda) - 1 < -kRimTolerance) return false;
    double r1 = kEquatorRadius * std::cos(c) * std::cos(lambda);
    double r2 = kEquatorRadius * std::cos(c) * std::sin(lambda);
    double r3 = kPolarRadius * std::sin(c);
    double a = std::atan(r2 / (r1 - kSatelliteDistance));
    double bv = std::atan(std::cos(a) * (-r3 / (r1 - kSatelliteDistance)));
    x = -a * kRadToDegM;
    y = bv * kRadToDegM;
    return finite(x, y);
}

bool meteosat_inverse(const MapGrid &g, const ProjectionConstants &, double x, double y, double &latitude,
                      double &longitude) {
    double ax = -x * kDegToRadM;
    double ay = y * kDegToRadM;
    double tx = std::tan(ax);
    double ty = std::tan(ay);
    double q = (1 + kInverseRatio * kInverseRatio * ty * ty) * (1 + tx * tx);
    // A line of sight that misses the earth has no ground point.
    double disc = kDistanceRatio2 - (kDistanceRatio2 - 1) * q;
    if (!(disc >= 0)) return false;
    double r = (kSatelliteDistance - kEquatorRadius * std::sqrt(disc)) / q;
    double px = kSatelliteDistance - r;
    double py = -r * tx;
    double pz = r * ty / std::cos(ax);
    latitude = std::atan(kInverseRatio * std::tan(arcsine(pz / kPolarRadius))) * kRadToDegM + g.lat_center;
    longitude = std::atan(py / px) * kRadToDegM + g.long_center;
    return finite(latitude, longitude);
}

// The scan angles whose tangent has a pole: the disk's points repeat
// beyond each of them, so that a line of equal y has runs of points with
// a position between them.
int meteosat_inverse_breaks(const MapGrid &, double x_low, double x_high, double *x, int capacity) {
    const double half_turn = std::numbers::pi / kDegToRadM;  // scan degrees between poles
    const double first = std::ceil(x_low / half_turn - 0.5), last = std::floor(x_high / half_turn - 0.5);
    if (!(last >= first)) return 0;
    if (last - first >= capacity) return capacity + 1;
    int count = 0;
    for (double k = first; k <= last; ++k) count = add_break((k + 0.5) * half_turn, x_low, x_high, x, count, capacity);
    return count;
}

// The clamp bends the forward at its edges.
bool meteosat_forward_breaks(const MapGrid &g, double lat_low, double lat_high, double lon_low, double lon_high) {
    return lat_low - g.lat_center <= -kClamp || lat_high - g.lat_center >= kClamp ||
           lon_low - g.long_center <= -kClamp || lon_high - g.long_center >= kClamp;
}

}  // namespace engine::projection
