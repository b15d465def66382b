// Albers equal-area conic with two standard parallels on the Clarke 1866
// ellipsoid; x and y in metres from the cone's centre.
#include <cmath>

#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double kAxis = 6378206.4;  // m
constexpr double e = kClarkeEccentricity;
constexpr double es = e * e;
constexpr double kFlatCone = 1e-7;   // |q2 - q1| below this: no cone
constexpr double kSmallCone = 1e-6;  // |n| below this: no cone

double albers_q(double phi) {
    double s = std::sin(phi);
    return (1 - es) * (s / (1 - es * s * s) - (1 / (2 * e)) * std::log((1 - e * s) / (1 + e * s)));
}

}  // namespace

ProjectionConstants albers_setup(const MapGrid &g) {
    ProjectionConstants k;
    double phi1 = rad(g.parallel1), phi2 = rad(g.parallel2);
    double m1 = cone_m(phi1, e), m2 = cone_m(phi2, e);
    double q0 = albers_q(rad(g.lat_center)), q1 = albers_q(phi1), q2 = albers_q(phi2);
    if (!(std::fabs(q2 - q1) >= kFlatCone)) return k;
    k.n = (m1 * m1 - m2 * m2) / (q2 - q1);
    if (!(std::fabs(k.n) >= kSmallCone)) return k;
    k.c = m1 * m1 + k.n * q1;
    k.rho0 = kAxis * std::sqrt(k.c - k.n * q0) / k.n;
    k.usable = std::isfinite(k.rho0);
    return k;
}

bool albers_forward(const MapGrid &g, const ProjectionConstants &k, double latitude, double longitude, double &x,
                    double &y) {
    double theta = k.n * wrap(rad(longitude) - rad(g.long_center));
    double rho = kAxis * std::sqrt(k.c - k.n * albers_q(rad(latitude))) / k.n;
    x = rho * std::sin(theta);
    y = k.rho0 - rho * std::cos(theta);
    return finite(x, y);
}

bool albers_inverse(const MapGrid &g, const ProjectionConstants &k, double x, double y, double &latitude,
                    double &longitude) {
    double rho = std::sqrt(x * x + (k.rho0 - y) * (k.rho0 - y));
    double q = (k.c - rho * rho * k.n * k.n / (kAxis * kAxis)) / k.n;
    double beta = arcsine(q / (1 - ((1 - es) / (2 * e)) * std::log((1 - e) / (1 + e))));
    double e2 = power(e, 2), e4 = power(e, 4), e6 = power(e, 6);
    double phi = beta + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * beta) +
                 (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * beta) + (761 * e6 / 45360) * std::sin(6 * beta);
    // The angle around the apex in the cone's own direction (every quadrant).
    double s = sign(k.n);
    double theta = std::atan2(s * x, s * (k.rho0 - y));
    double lambda = theta / k.n + rad(g.long_center);
    latitude = deg(phi);
    longitude = deg(lambda);
    return finite(latitude, longitude);
}

}  // namespace engine::projection
