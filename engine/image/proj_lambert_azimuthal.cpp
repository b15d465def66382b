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

bool lamaz_inverse_k(const MapGrid &g, const ProjectionConstants &, double x, double y, double &latitude,
                     double &longitude) {
    double phi0 = rad(g.lat_center), lambda0 = rad(g.long_center);
    double rho = std::sqrt(x * x + y * y);
    // Beyond the rim of the circle of radius 2R lies no point of the earth.
    if (!(rho / (2 * R) <= 1)) return false;
    if (rho <= kCentre) {
        latitude = g.lat_center;
        longitude = g.long_center;
        return true;
    }
    double z = 2 * arcsine(rho / (2 * R));
    double sz = std::sin(z), cz = std::cos(z);
    double v = cz * std::sin(phi0) + sz * std::cos(phi0) * y / rho;
    double phi = arcsine(std::clamp(v, -1.0, 1.0));
    // atan2 keeps every quadrant, and the polar aspects (cos phi0 = 0) too.
    double lambda = wrap(lambda0 + std::atan2(x * sz, rho * std::cos(phi0) * cz - y * std::sin(phi0) * sz));
    latitude = deg(phi);
    longitude = deg(lambda);
    return finite(latitude, longitude);
}

}  // namespace engine::projection
