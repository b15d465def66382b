// Lambert conformal conic with two standard parallels on the Clarke 1866
// ellipsoid; x and y in kilometres from the grid's centre.
#include <cmath>

#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double kAxis = 6378.2064;  // km
constexpr double e = kClarkeEccentricity;
constexpr int kLatitudeSteps = 15;
constexpr double kLatitudeTolerance = 1e-5;

}  // namespace

ProjectionConstants lambert_conic_setup(const MapGrid &g) {
    ProjectionConstants k;
    double phi0 = rad(g.lat_center), phi1 = rad(g.parallel1), phi2 = rad(g.parallel2);
    double m1 = cone_m(phi1, e), m2 = cone_m(phi2, e);
    double t1 = cone_t(phi1, e), t2 = cone_t(phi2, e);
    k.n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
    k.f = m1 / (k.n * power(t1, k.n));
    k.rho0 = kAxis * k.f * power(cone_t(phi0, e), k.n);
    // Equal parallels give no cone (0 / 0).
    k.usable = std::isfinite(k.n) && k.n != 0 && std::isfinite(k.f) && std::isfinite(k.rho0);
    return k;
}

bool lambert_conic_forward(const MapGrid &g, const ProjectionConstants &k, double latitude, double longitude, double &x,
                           double &y) {
    double theta = k.n * wrap(rad(longitude - g.long_center));
    double rho = kAxis * k.f * power(cone_t(rad(latitude), e), k.n);
    x = rho * std::sin(theta);
    y = k.rho0 - rho * std::cos(theta);
    return finite(x, y);
}

// The latitude's iteration stops when a step is below kLatitudeTolerance;
// each step is at most e^2 times the one before, so the latitude lies
// within e^2 / (1 - e^2) of that tolerance of its limit (3.9e-6 degree,
// as measured); twice that, and the longitude in closed form.
double lambert_conic_inverse_error(const MapGrid &, const ProjectionConstants &, double, double) {
    return deg(2 * kLatitudeTolerance * e * e / (1 - e * e));
}

bool lambert_conic_inverse(const MapGrid &g, const ProjectionConstants &k, double x, double y, double &latitude,
                           double &longitude) {
    double s = sign(k.n);
    double rho = s * std::sqrt(x * x + (k.rho0 - y) * (k.rho0 - y));
    double t = power(rho / (kAxis * k.f), 1 / k.n);
    // The angle around the cone's apex, in the cone's own direction: all
    // four quadrants, and the apex itself at the centre meridian.
    double theta = std::atan2(s * x, s * (k.rho0 - y));
    longitude = deg(wrap(theta / k.n + rad(g.long_center)));
    double phi = kHalfPi - 2 * std::atan(t);
    for (int i = 0; i < kLatitudeSteps; ++i) {
        double previous = phi;
        double sp = std::sin(previous);
        phi = kHalfPi - 2 * std::atan(t * power((1 - e * sp) / (1 + e * sp), e / 2));
        if (std::fabs(previous - phi) < kLatitudeTolerance) break;
    }
    latitude = deg(phi);
    return finite(latitude, longitude);
}

}  // namespace engine::projection
