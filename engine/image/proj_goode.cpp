// Goode's interrupted homolosine on the sphere: sinusoidal lobes between
// the latitudes +-40 deg 44' 11.8", Mollweide lobes beyond, six lobes north
// and south of the equator with their own central meridians. The grid's
// centre fields play no part.
#include <cmath>

#include "projection_math.h"

namespace engine::projection {
namespace {

constexpr double R = kSphereRadius;
constexpr double kBandLatitude = 0.710987989993;  // where the lobes meet
constexpr double kMollweideX = 0.900316316158;    // 2 sqrt 2 / pi
constexpr double kSqrt2 = 1.4142135623731;
constexpr double kMollweideShift = 0.0528035274542;
constexpr double kNewtonTolerance = 1e-10;
constexpr int kNewtonSteps = 30;

// Column bounds of the region table, radians of longitude.
constexpr double kColumnBounds[4] = {-1.74532925199, -0.698131700798, -0.349065850399, 1.3962634016};
// Region by latitude band (north to south) and longitude column.
constexpr int kRegions[4][5] = {
    {0, 0, 2, 2, 2},
    {1, 1, 3, 3, 3},
    {4, 5, 5, 8, 9},
    {6, 7, 7, 10, 11},
};
// Central meridian and lobe bounds (radians) of each region.
struct Lobe {
    double centre, west, east;
};
constexpr Lobe kLobes[12] = {
    {-1.74532925199, -kPi, -0.698131700798},
    {-1.74532925199, -kPi, -0.698131700798},
    {0.523598775598, -0.698131700798, kPi},
    {0.523598775598, -0.698131700798, kPi},
    {-2.79252680319, -kPi, -1.74532925199},
    {-1.0471975512, -1.74532925199, -0.349065850399},
    {-2.79252680319, -kPi, -1.74532925199},
    {-1.0471975512, -1.74532925199, -0.349065850399},
    {0.349065850399, -0.349065850399, 1.3962634016},
    {2.44346095279, 1.3962634016, kPi},
    {0.349065850399, -0.349065850399, 1.3962634016},
    {2.44346095279, 1.3962634016, kPi},
};

int region_of(double phi, double lambda) {
    int band = phi >= kBandLatitude ? 0 : phi >= 0 ? 1 : phi >= -kBandLatitude ? 2 : 3;
    int column = 0;
    while (column < 4 && lambda > kColumnBounds[column]) ++column;
    return kRegions[band][column];
}

bool sinusoidal(int region) {
    return region == 1 || region == 3 || region == 4 || region == 5 || region == 8 || region == 9;
}

}  // namespace

bool goode_forward(const MapGrid &, const ProjectionConstants &, double latitude, double longitude, double &x,
                   double &y) {
    double phi = rad(latitude), lambda = rad(longitude);
    if (!finite(phi, lambda)) return false;
    int region = region_of(phi, lambda);
    double lc = kLobes[region].centre;
    if (sinusoidal(region)) {
        x = R * wrap(lambda - lc) * std::cos(phi) + R * lc;
        y = R * phi;
        return finite(x, y);
    }
    double theta = phi;
    bool converged = false;
    for (int step = 0; step <= kNewtonSteps; ++step) {
        double delta = -(theta + std::sin(theta) - kPi * std::sin(phi)) / (std::cos(theta) + 1);
        theta += delta;
        if (std::fabs(delta) < kNewtonTolerance) {
            converged = true;
            break;
        }
    }
    if (!converged) return false;
    theta /= 2;
    x = kMollweideX * R * wrap(lambda - lc) * std::cos(theta) + R * lc;
    y = R * (kSqrt2 * std::sin(theta) - sign(phi) * kMollweideShift);
    return finite(x, y);
}

bool goode_inverse(const MapGrid &, const ProjectionConstants &, double x, double y, double &latitude,
                   double &longitude) {
    int region = region_of(y / R, x / R);
    const Lobe &lobe = kLobes[region];
    double xr = x - R * lobe.centre;
    double phi = 0, lambda = 0;
    if (sinusoidal(region)) {
        phi = y / R;
        if (std::fabs(phi) > kHalfPi) return false;
        lambda =
            std::fabs(std::fabs(phi) - kHalfPi) > 1e-10 ? wrap(lobe.centre + xr / (R * std::cos(phi))) : lobe.centre;
    } else {
        double v = (y + sign(y) * kMollweideShift * R) / (kSqrt2 * R);
        if (std::fabs(v) > 1) return false;
        double theta = arcsine(v);
        lambda = lobe.centre + xr / (kMollweideX * R * std::cos(theta));
        if (lambda < -kPi) return false;
        double w = (2 * theta + std::sin(2 * theta)) / kPi;
        if (std::fabs(w) > 1) return false;
        phi = arcsine(w);
    }
    // Points in the gaps between the lobes belong to no lobe.
    if (!(lambda >= lobe.west && lambda <= lobe.east)) return false;
    latitude = deg(phi);
    longitude = deg(lambda);
    return finite(latitude, longitude);
}

// The edges of the columns of lobes: the lobe, and with it the central
// meridian, changes there, and the gaps between lobes lie about them.
int goode_inverse_breaks(const MapGrid &, double x_low, double x_high, double *x, int capacity) {
    int count = 0;
    for (double bound : kColumnBounds) count = add_break(R * bound, x_low, x_high, x, count, capacity);
    return count;
}

// The forward changes lobe at the columns' edges and at the bands' (the
// equator among them), and wraps beyond the half turn either side.
bool goode_forward_breaks(const MapGrid &, double lat_low, double lat_high, double lon_low, double lon_high) {
    const double lambda_low = rad(lon_low), lambda_high = rad(lon_high);
    if (lambda_low <= -kPi || lambda_high >= kPi) return true;
    for (double bound : kColumnBounds)
        if (bound >= lambda_low && bound <= lambda_high) return true;
    const double phi_low = rad(lat_low), phi_high = rad(lat_high);
    for (double band : {-kBandLatitude, 0.0, kBandLatitude})
        if (band >= phi_low && band <= phi_high) return true;
    return false;
}

}  // namespace engine::projection
