// Map projections of native images: geographic positions (latitude and
// longitude in degrees) to fractional image positions (row, column) and
// back, by the projection code and the georeferencing fields of a header.
// The engine and the display engine share this one unit.
//
// A point that a projection cannot place has no position: the routines
// return false and leave their results untouched. That covers an unknown
// code, a pixel size of 0, a pixel off the geostationary disk, a singular
// point, a Hammer inverse that does not converge, a degenerate cone and any
// result that is not a finite number. Nothing is printed, nothing throws.
#pragma once

#include <cstdint>
#include <vector>

#include "orb_header.h"

namespace engine {

// The header fields the projections use.
struct MapGrid {
    int projection = 0;
    double lat_center = 0;
    double long_center = 0;
    double x_center = 0;  // column of the reference point
    double y_center = 0;  // row of the reference point
    double dx = 0;        // pixel width in projected units
    double dy = 0;        // pixel height in projected units
    double parallel1 = 0;
    double parallel2 = 0;
};

// The grid of a native image header.
MapGrid map_grid(const OrbHeader &header);

// Constants a projection derives once from the grid (cone constants).
struct ProjectionConstants {
    double n = 0;
    double f = 0;  // Lambert conic F
    double c = 0;  // Albers C
    double rho0 = 0;
    bool usable = false;  // false: the grid itself cannot be projected
};

// Projected coordinates of a point (forward) and back (inverse). Both
// return false when the point has no position.
using ProjectionSetup = ProjectionConstants (*)(const MapGrid &grid);
using ProjectionForward = bool (*)(const MapGrid &grid, const ProjectionConstants &k, double latitude, double longitude,
                                   double &x, double &y);
using ProjectionInverse = bool (*)(const MapGrid &grid, const ProjectionConstants &k, double x, double y,
                                   double &latitude, double &longitude);

// The inverse of `count` points on one line of equal y (x[i], y), giving
// for each exactly what the inverse gives for it alone; ok[i] is 0 where a
// point has no position. A projection that can share work along a line has
// one.
using ProjectionInverseRow = void (*)(const MapGrid &grid, const ProjectionConstants &k, const double *x, double y,
                                      int count, double *latitude, double *longitude, uint8_t *ok);

// How far the inverse's result at (x, y) may stray from the exact solution
// of its formulas by its iteration's stopping rule: a bound of the
// latitude's error and of the longitude's times the cosine of the
// latitude, in degrees (infinite where none can be given).
using ProjectionInverseError = double (*)(const MapGrid &grid, const ProjectionConstants &k, double x, double y);

// The projected x, from x_low to x_high, of the vertical lines where the
// inverse may jump along a line of equal y (a lobe's edge, a branch cut of
// the cone's angle), or where the points that have a position stop being
// one run of the line. At most `capacity` of them are stored, in rising
// order; the count found is returned.
using ProjectionInverseBreaks = int (*)(const MapGrid &grid, double x_low, double x_high, double *x, int capacity);
// True when the forward may jump or bend (a lobe's edge, the meridian where
// a cone opens, a clamp, a singular point) within the box of latitudes and
// longitudes (degrees) given: away from such places it is smooth.
using ProjectionForwardBreaks = bool (*)(const MapGrid &grid, double lat_low, double lat_high, double lon_low,
                                         double lon_high);

struct ProjectionEntry {
    uint8_t code;
    const char *name;
    ProjectionSetup setup;
    ProjectionForward forward;
    ProjectionInverse inverse;
    ProjectionInverseRow inverse_row = nullptr;
    // Null for an inverse in closed form.
    ProjectionInverseError inverse_error = nullptr;
    // How far the forward's iteration lets x and y stray from the exact
    // solution (projected units; 0 for a closed form).
    double forward_error = 0;
    // Null where a line of equal y has no such place: along it the inverse
    // is continuous and its points with a position are one run.
    ProjectionInverseBreaks inverse_breaks = nullptr;
    // Null where the forward is smooth everywhere.
    ProjectionForwardBreaks forward_breaks = nullptr;
};

// The geographic positions of a row of pixels, and working memory.
struct RowPositions {
    std::vector<double> latitude;
    std::vector<double> longitude;
    std::vector<uint8_t> ok;  // 0 where the pixel has no position
    std::vector<double> x;
};

// The known projections; null for a code that is not among them.
const ProjectionEntry *find_projection(int code);

// A grid with its projection's constants worked out once, for callers that
// convert many pixels.
class MapProjection {
public:
    explicit MapProjection(const MapGrid &grid);

    // False when no point of this grid has a position (unknown code, pixel
    // size 0, degenerate cone).
    bool usable() const { return entry_ != nullptr && constants_.usable; }
    const MapGrid &grid() const { return grid_; }

    bool latlon_to_rowcol(double latitude, double longitude, double &row, double &column) const;
    bool rowcol_to_latlon(double row, double column, double &latitude, double &longitude) const;
    // The positions of the pixels (row, 0) .. (row, count - 1), as
    // rowcol_to_latlon gives them (ok 0 where it answers false), with what
    // the row shares worked out once. A projection may take a shorter exact
    // form for rows: the Lambert azimuthal's differs from the single point
    // by less than 1e-9 degree at a few points in ten thousand.
    void row_to_latlon(double row, int count, RowPositions &positions) const;
    // The same for the pixels (row, columns[i]) of one row, each exactly
    // as row_to_latlon gives it: `x` is working memory of `count` values
    // (it may be `columns` itself, which it then overwrites).
    void columns_to_latlon(double row, const double *columns, int count, double *x, double *latitude, double *longitude,
                           uint8_t *ok) const;
    // The columns (fractional, from 0 to `width` - 1, rising) of the
    // inverse's breaks; at most `capacity` stored, the count returned.
    int column_breaks(int width, double *columns, int capacity) const;
    // Whether the forward may jump or bend within the box (degrees).
    bool forward_breaks_within(double lat_low, double lat_high, double lon_low, double lon_high) const {
        return usable() && entry_->forward_breaks &&
               entry_->forward_breaks(grid_, lat_low, lat_high, lon_low, lon_high);
    }
    // The iterations' error bounds of the projection's table entry, for
    // the pixel (row, column) (0 for a grid that is not usable or a form
    // without iteration).
    double inverse_error(double row, double column) const;
    double forward_error() const { return usable() ? entry_->forward_error : 0; }

private:
    MapGrid grid_;
    const ProjectionEntry *entry_ = nullptr;
    ProjectionConstants constants_;
};

// Single conversions; results are rounded to the header's 6-byte reals.
bool latlon_to_rowcol(const MapGrid &grid, double latitude, double longitude, double &row, double &column);
bool rowcol_to_latlon(const MapGrid &grid, double row, double column, double &latitude, double &longitude);

// Lambert azimuthal equal-area on the sphere, metres from the grid's centre.
bool lamaz_forward(const MapGrid &grid, double latitude, double longitude, double &x, double &y);
bool lamaz_inverse(const MapGrid &grid, double x, double y, double &latitude, double &longitude);

}  // namespace engine
