// Lambert azimuthal equal-area on the sphere; x and y in metres from the
// grid's centre.
#include <algorithm>
#include <cmath>

#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double R = kSphereRadius;
constexpr double kCentre = 1e-10;  // metres: the centre itself

}  // namespace

bool lamaz_forward_k(const MapGrid &g, const ProjectionConstants &, double latitude, double longitude, double &x,
                     double &y) {
    double phi0 = rad(g.lat_center), lambda0 = rad(g.long_center);
    double phi = rad(latitude), dl = wrap(rad(longitude) - lambda0);
    double g1 = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dl);
    // The point opposite the centre is spread over the whole rim.
    if (!(g1 > -1)) return false;
    double k = R * std::sqrt(2 / (1 + g1));
    x = k * std::cos(phi) * std::sin(dl);
    y = k * (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(dl));
    return finite(x, y);
}

// The point opposite the centre is singular (the whole rim of the map): a
// box within two degrees of it counts as a break.
bool lamaz_forward_breaks(const MapGrid &g, double lat_low, double lat_high, double lon_low, double lon_high) {
    constexpr double kNear = 2;
    const double lat = -g.lat_center;
    if (lat < lat_low - kNear || lat > lat_high + kNear) return false;
    return std::fabs(lat) > 90 - 2 * kNear || meridian_within(g.long_center + 180, lon_low - kNear, lon_high + kNear);
}

namespace {

// The inverse along a line of equal y: what depends on the grid and on y
// alone is worked out once; point() holds every expression of the single
// point, so its results are the same to the last bit.
class LamazLine {
public:
    LamazLine(const MapGrid &g, double y)
        : g_(g),
          phi0_(rad(g.lat_center)),
          lambda0_(rad(g.long_center)),
          sin0_(std::sin(phi0_)),
          cos0_(std::cos(phi0_)),
          y_(y),
          yy_(y * y),
          y_sin0_(y * sin0_) {}

    bool point(double x, double &latitude, double &longitude) const {
        double rho = std::sqrt(x * x + yy_);
        // Beyond the rim of the circle of radius 2R lies no point of the earth.
        if (!(rho / (2 * R) <= 1)) return false;
        if (rho <= kCentre) {
            latitude = g_.lat_center;
            longitude = g_.long_center;
            return true;
        }
        double z = 2 * arcsine(rho / (2 * R));
        return from_z(x, rho, std::sin(z), std::cos(z), latitude, longitude);
    }

    // The same point with the sine and cosine of z = 2 asin(q) taken from
    // q itself (sin z = 2q sqrt(1 - q^2), cos z = 1 - 2q^2): one square
    // root where point() needs an arcsine, a sine and a cosine. The two
    // differ in the last bits of a double: after the rounding to the
    // header's 6-byte reals, at a few points in ten thousand, by less than
    // 1e-9 degree. Used for the rows of a reprojection, whose nearest
    // pixels do not move by so little.
    bool row_point(double x, double &latitude, double &longitude) const {
        double rho = std::sqrt(x * x + yy_);
        double q = rho / (2 * R);
        if (!(q <= 1)) return false;
        if (rho <= kCentre) {
            latitude = g_.lat_center;
            longitude = g_.long_center;
            return true;
        }
        double cz = 1 - 2 * q * q;
        double sz = 2 * q * std::sqrt(1 - q * q);
        return from_z(x, rho, sz, cz, latitude, longitude);
    }

private:
    // The point at distance rho from the centre, from the sine and cosine
    // of its angular distance z.
    bool from_z(double x, double rho, double sz, double cz, double &latitude, double &longitude) const {
        double v = cz * sin0_ + sz * cos0_ * y_ / rho;
        double phi = arcsine(std::clamp(v, -1.0, 1.0));
        // atan2 keeps every quadrant, and the polar aspects (cos phi0 = 0) too.
        double lambda = wrap(lambda0_ + std::atan2(x * sz, rho * cos0_ * cz - y_sin0_ * sz));
        latitude = deg(phi);
        longitude = deg(lambda);
        return finite(latitude, longitude);
    }

    const MapGrid &g_;
    double phi0_, lambda0_, sin0_, cos0_;
    double y_, yy_, y_sin0_;
};

}  // namespace

bool lamaz_inverse_k(const MapGrid &g, const ProjectionConstants &, double x, double y, double &latitude,
                     double &longitude) {
    return LamazLine(g, y).point(x, latitude, longitude);
}

void lamaz_inverse_row(const MapGrid &g, const ProjectionConstants &, const double *x, double y, int count,
                       double *latitude, double *longitude, uint8_t *ok) {
    const LamazLine line(g, y);
    for (int i = 0; i < count; ++i) ok[i] = line.row_point(x[i], latitude[i], longitude[i]);
}

}  // namespace engine::projection
