// Constants and helpers shared by the projection formulas, and the forward,
// inverse and setup routines of each projection (one file each). The
// constants are the ones the stored images were georeferenced with; they
// are kept as they stand, rounded as they are.
#pragma once

#include <cmath>

#include "projections.h"

namespace engine::projection {

constexpr double kDegToRad = 0.01745329251994;
constexpr double kPi = 3.1415926536;
constexpr double kTwoPi = 6.2831853072;
constexpr double kHalfPi = 1.5707963268;

// Clarke 1866 (conic projections) and the sphere of the equal-area ones.
constexpr double kClarkeEccentricity = 0.08227185;
constexpr double kSphereRadius = 6370997.0;

inline double rad(double degrees) { return degrees * kDegToRad; }
inline double deg(double radians) { return radians / kDegToRad; }
inline double sign(double v) { return v >= 0 ? 1.0 : -1.0; }

// Brings a longitude difference into -pi..pi (one turn at most).
inline double wrap(double lambda) {
    if (std::fabs(lambda) <= kPi) return lambda;
    return lambda - sign(lambda) * kTwoPi;
}

// b to the power p for b > 0; 0 otherwise.
inline double power(double b, double p) { return b > 0 ? std::exp(p * std::log(b)) : 0.0; }

// Arcsine; NaN (no position) outside -1..1.
inline double arcsine(double v) { return std::asin(v); }

inline bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Conformal-latitude helpers of the conics: m and t of the ellipsoid.
inline double cone_m(double phi, double e) {
    double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1 - e * e * s * s);
}
inline double cone_t(double phi, double e) {
    double s = std::sin(phi);
    return std::tan(kHalfPi / 2 - phi / 2) / power((1 - e * s) / (1 + e * s), e / 2);
}

ProjectionConstants no_constants(const MapGrid &grid);

// The breaks of the inverse along a line of equal y, and of the forward
// (ProjectionInverseBreaks, ProjectionForwardBreaks).
int cone_inverse_breaks(const MapGrid &, double, double, double *, int);
int meteosat_inverse_breaks(const MapGrid &, double, double, double *, int);
int goode_inverse_breaks(const MapGrid &, double, double, double *, int);
bool cone_forward_breaks(const MapGrid &, double, double, double, double);
bool hammer_forward_breaks(const MapGrid &, double, double, double, double);
bool meteosat_forward_breaks(const MapGrid &, double, double, double, double);
bool lamaz_forward_breaks(const MapGrid &, double, double, double, double);
bool goode_forward_breaks(const MapGrid &, double, double, double, double);

// Whether the meridian, or one a whole number of turns from it, lies from
// lon_low to lon_high (degrees).
inline bool meridian_within(double meridian, double lon_low, double lon_high) {
    return lon_high - lon_low >= 360 || lon_low + std::remainder(meridian - lon_low - 180, 360.0) + 180 <= lon_high;
}

// Appends x to the breaks when it lies from x_low to x_high; answers the
// new count (x stored only below `capacity`).
inline int add_break(double x, double x_low, double x_high, double *breaks, int count, int capacity) {
    if (!(x >= x_low && x <= x_high)) return count;
    if (count < capacity) breaks[count] = x;
    return count + 1;
}

double hammer_inverse_error(const MapGrid &, const ProjectionConstants &, double, double);
double lambert_conic_inverse_error(const MapGrid &, const ProjectionConstants &, double, double);

bool geographic_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool geographic_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool hammer_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool hammer_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool meteosat_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool meteosat_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
ProjectionConstants lambert_conic_setup(const MapGrid &grid);
bool lambert_conic_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool lambert_conic_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool lamaz_forward_k(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool lamaz_inverse_k(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
void lamaz_inverse_row(const MapGrid &, const ProjectionConstants &, const double *, double, int, double *, double *,
                       uint8_t *);
ProjectionConstants albers_setup(const MapGrid &grid);
bool albers_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool albers_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool goode_forward(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);
bool goode_inverse(const MapGrid &, const ProjectionConstants &, double, double, double &, double &);

}  // namespace engine::projection
