/*
 * Tests the projection table and MapProjection: latitude/longitude to row/column and back,
 * agreement with reference values, six-byte rounding of results, points with no position, and
 * particular cases of the Meteosat, Hammer and Lambert azimuthal codes. The helpers project and
 * unproject call a table entry's setup, forward and inverse directly, so they work in projected x,
 * y rather than rows and columns. engine::latlon_to_rowcol and MapProjection add the grid's centre
 * and spacing on top of that.
 */
#include "image/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/real6.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::MapGrid;
using engine::MapProjection;

// Both standard parallels default to 0; in these tests only codes 4 and 8 pass them.
MapGrid grid(int code, double latc, double lonc, double xc, double yc, double dx, double dy, double p1 = 0,
             double p2 = 0) {
    MapGrid g;
    g.projection = code;
    g.lat_center = latc;
    g.long_center = lonc;
    g.x_center = xc;
    g.y_center = yc;
    g.dx = dx;
    g.dy = dy;
    g.parallel1 = p1;
    g.parallel2 = p2;
    return g;
}

// Projected x, y of a point by the table entry of the grid's code.
bool project(const MapGrid &g, double lat, double lon, double &x, double &y) {
    // A code with no entry gives null and the helper returns false. Setup runs again on each call,
    // and its result goes straight to forward or inverse.
    const engine::ProjectionEntry *e = engine::find_projection(g.projection);
    return e && e->forward(g, e->setup(g), lat, lon, x, y);
}
bool unproject(const MapGrid &g, double x, double y, double &lat, double &lon) {
    const engine::ProjectionEntry *e = engine::find_projection(g.projection);
    return e && e->inverse(g, e->setup(g), x, y, lat, lon);
}

TEST(Projections, GeographicReferencePoint) {
    MapGrid g = grid(3, 10, 20, 100, 50, 0.1, 0.1);
    double row = 0, col = 0, lat = 0, lon = 0;
    // Worked trace: latitude 11 is 1 degree north of the centre 10, or 10 rows at dy 0.1, and row
    // 40 = 50 − 10, so rows grow southward. Column 110 = 100 + (21 − 20) / 0.1.
    ASSERT_TRUE(engine::latlon_to_rowcol(g, 11, 21, row, col));
    EXPECT_NEAR(row, 40, 1e-9);
    EXPECT_NEAR(col, 110, 1e-9);
    ASSERT_TRUE(engine::rowcol_to_latlon(g, 40, 110, lat, lon));
    EXPECT_NEAR(lat, 11, 1e-9);
    EXPECT_NEAR(lon, 21, 1e-9);
}

// Reference values of an independent implementation (PROJ) for the same
// projections and constants: x and y of a point in projected units.
TEST(Projections, ReferencePointsAgreeWithIndependentValues) {
    struct Case {
        const char *what;
        MapGrid g;
        double lat, lon, x, y, tolerance;
    };
    // Values are in projected units, not rows and columns, because project bypasses the grid
    // scaling. Each case carries its own tolerance.
    const Case cases[] = {
        {"Lambert conic on its centre meridian", grid(4, 23, -96, 0, 0, 1, 1, 29.5, 45.5), 40, -96, 0, 1883.6140, 1e-4},
        {"Lambert conic east of the centre",
         grid(4, 23, -96, 0, 0, 1, 1, 29.5, 45.5),
         35,
         -75,
         1884.6547,
         1545.7418,
         1e-4},
        {"Albers east of the centre",
         grid(8, 23, -96, 0, 0, 1, 1, 29.5, 45.5),
         35,
         -75,
         1885472.726,
         1535925.005,
         2e-3},
        {"Lambert azimuthal north-east", grid(6, 45, 10, 0, 0, 1, 1), 60, 30, 1104914.075, 1810019.997, 2e-3},
        {"Meteosat scan angles", grid(5, 0, 0, 0, 0, 1, 1), 30, 20, 2.92784, 4.89517, 1e-4},
        {"Goode on the central meridian of the north-west lobe",
         grid(9, 0, 0, 0, 0, 1, 1),
         50,
         -100,
         6370997 * -1.74532925199,
         5530485.789,
         2e-3},
        {"Goode at the north pole", grid(9, 0, 0, 0, 0, 1, 1), 90, 0, 3336438.136, 8673539.073, 2e-3},
    };
    // ASSERT ends the test at the first case that cannot be projected, and the streamed
    // description names it.
    for (const Case &c : cases) {
        double x = 0, y = 0;
        ASSERT_TRUE(project(c.g, c.lat, c.lon, x, y)) << c.what;
        EXPECT_NEAR(x, c.x, c.tolerance) << c.what;
        EXPECT_NEAR(y, c.y, c.tolerance) << c.what;
    }
}

// Forward then inverse gives the point back, for every projection and a
// spread of points (both hemispheres, both sides of the centre).
TEST(Projections, RoundTripsReturnThePoint) {
    struct Case {
        const char *what;
        MapGrid g;
    };
    const Case cases[] = {
        {"geographic", grid(3, 10, 20, 100, 50, 0.1, 0.1)},
        {"Hammer", grid(2, 0, 0, 1000, 1000, 0.001, 0.001)},
        {"Hammer off the equator", grid(2, 30, 20, 1000, 1000, 0.001, 0.001)},
        {"Lambert conic north", grid(4, 23, -96, 2500, 2000, 1, 1, 29.5, 45.5)},
        {"Lambert conic south", grid(4, -30, 135, 2500, 2000, 1, 1, -20, -40)},
        {"Meteosat", grid(5, 0, 0, 1250, 1250, 0.008, 0.008)},
        {"Lambert azimuthal oblique", grid(6, 45, 10, 13000, 13000, 1000, 1000)},
        {"Lambert azimuthal north polar", grid(6, 90, 0, 13000, 13000, 1000, 1000)},
        {"Lambert azimuthal south polar", grid(6, -90, 30, 13000, 13000, 1000, 1000)},
        {"Albers north", grid(8, 23, -96, 2500, 2000, 1000, 1000, 29.5, 45.5)},
        {"Albers south", grid(8, -25, 20, 2500, 2000, 1000, 1000, -15, -35)},
        {"Goode", grid(9, 0, 0, 20000, 9000, 1000, 1000)},
    };
    for (const Case &c : cases) {
        MapProjection p(c.g);
        int placed = 0;
        // Offsets run from −50 to 50 in steps of 12.5 and from −55 to 55 in steps of 13.75, 9
        // values each and 81 points per grid. Both steps are exact in binary, so the last value
        // reaches 50 and 55 exactly.
        for (double dlat = -50; dlat <= 50; dlat += 12.5) {
            for (double dlon = -55; dlon <= 55; dlon += 13.75) {
                double lat = c.g.lat_center + dlat, lon = c.g.long_center + dlon;
                // Points past 85 degrees and points the projection cannot place are skipped, but
                // more than 20 of the 81 must still be placed for the grid to pass.
                if (std::fabs(lat) > 85) continue;
                double row = 0, col = 0, lat2 = 0, lon2 = 0;
                if (!p.latlon_to_rowcol(lat, lon, row, col)) continue;
                ++placed;
                ASSERT_TRUE(p.rowcol_to_latlon(row, col, lat2, lon2)) << c.what << " " << lat << " " << lon;
                EXPECT_NEAR(lat2, lat, 1e-5) << c.what << " " << lat << " " << lon;
                // Longitudes are compared modulo 360, so an inverse that returns 200 for −160
                // still passes: remainder(360, 360) is 0.
                EXPECT_NEAR(std::remainder(lon2 - lon, 360.0), 0, 1e-5) << c.what << " " << lat << " " << lon;
            }
        }
        EXPECT_GT(placed, 20) << c.what;
    }
}

TEST(Projections, ResultsAreSixByteReals) {
    // Fractional centres make row and column fractional, which gives the six-byte rounding low
    // bits to drop. A value equal to its own round_real6 was already rounded.
    MapProjection p(grid(6, 45, 10, 13000.25, 13000.75, 1000, 1000));
    double row = 0, col = 0, lat = 0, lon = 0;
    ASSERT_TRUE(p.latlon_to_rowcol(51.123456789, 12.987654321, row, col));
    EXPECT_EQ(row, engine::round_real6(row));
    EXPECT_EQ(col, engine::round_real6(col));
    // The inverse is fed an offset point that is not the forward result, so its own output is
    // rounded too.
    ASSERT_TRUE(p.rowcol_to_latlon(row + 0.3, col - 0.7, lat, lon));
    EXPECT_EQ(lat, engine::round_real6(lat));
    EXPECT_EQ(lon, engine::round_real6(lon));
}

// Points a projection cannot place have no position: the results stay as
// they were.
TEST(Projections, PointsWithoutPosition) {
    struct Case {
        const char *what;
        MapGrid g;
        bool forward;  // else inverse
        double a, b;
    };
    // Codes 0, 1, 7 and 12 have no table entry, and a zero DX or DY is refused. The other cases
    // lie outside a projection's domain, or use equal standard parallels for the conics.
    const Case cases[] = {
        {"code 0", grid(0, 10, 20, 100, 50, 0.1, 0.1), true, 11, 21},
        {"code 0 inverse", grid(0, 10, 20, 100, 50, 0.1, 0.1), false, 40, 110},
        {"code 1", grid(1, 10, 20, 100, 50, 0.1, 0.1), true, 11, 21},
        {"code 7", grid(7, 10, 20, 100, 50, 0.1, 0.1), true, 11, 21},
        {"code 7 inverse", grid(7, 10, 20, 100, 50, 0.1, 0.1), false, 40, 110},
        {"code 12", grid(12, 10, 20, 100, 50, 0.1, 0.1), true, 11, 21},
        {"code 12 inverse", grid(12, 10, 20, 100, 50, 0.1, 0.1), false, 40, 110},
        {"DX 0", grid(3, 10, 20, 100, 50, 0, 0.1), true, 11, 21},
        {"DX 0 inverse", grid(3, 10, 20, 100, 50, 0, 0.1), false, 40, 110},
        {"DY 0", grid(3, 10, 20, 100, 50, 0.1, 0), true, 11, 21},
        {"Meteosat pixel off the disk", grid(5, 0, 0, 1250, 1250, 0.008, 0.008), false, 0, 0},
        {"Meteosat point hidden behind the disk", grid(5, 0, 0, 1250, 1250, 0.008, 0.008), true, 60, 75},
        {"Meteosat point hidden, both clamped", grid(5, 0, 0, 1250, 1250, 0.008, 0.008), true, 85, -170},
        {"Lambert azimuthal antipode", grid(6, 45, 10, 0, 0, 1000, 1000), true, -45, -170},
        {"Lambert azimuthal beyond the rim", grid(6, 45, 10, 0, 0, 1000, 1000), false, 0, 12800},
        {"Hammer outside its ellipse", grid(2, 0, 0, 1000, 1000, 0.001, 0.001), false, 100, 300},
        {"Albers with equal parallels", grid(8, 40, -96, 10, 20, 1000, 1000, 35, 35), true, 45, -90},
        {"Albers with equal parallels inverse", grid(8, 40, -96, 10, 20, 1000, 1000, 35, 35), false, 5, 5},
        {"Lambert conic with equal parallels", grid(4, 40, -96, 10, 20, 1, 1, 35, 35), true, 45, -90},
        {"Lambert conic with equal parallels inverse", grid(4, 40, -96, 10, 20, 1, 1, 35, 35), false, 5, 5},
        {"Goode gap between the southern lobes",
         grid(9, 0, 0, 20000, 9000, 1000, 1000),
         false,
         17000,
         20000 - 0.349065850399 * 6370.997},
        {"Goode beyond the poles", grid(9, 0, 0, 20000, 9000, 1000, 1000), false, -1000, 20000},
        {"not a number", grid(3, 10, 20, 100, 50, 0.1, 0.1), true, std::nan(""), 21},
    };
    for (const Case &c : cases) {
        // The outputs start at 123 and 456 so the checks can see that a failed call writes neither
        // of them.
        double r1 = 123, r2 = 456;
        bool placed = c.forward ? engine::latlon_to_rowcol(c.g, c.a, c.b, r1, r2)
                                : engine::rowcol_to_latlon(c.g, c.a, c.b, r1, r2);
        EXPECT_FALSE(placed) << c.what;
        EXPECT_EQ(r1, 123) << c.what;
        EXPECT_EQ(r2, 456) << c.what;
    }
}

TEST(Projections, MeteosatDrawsFarPointsOntoTheRim) {
    MapGrid g = grid(5, 0, 0, 1250, 1250, 0.008, 0.008);
    double r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Both equatorial points succeed and give identical row and column, unlike the hidden points
    // in the previous test, which have no position.
    ASSERT_TRUE(engine::latlon_to_rowcol(g, 0, 90, r1, c1));
    ASSERT_TRUE(engine::latlon_to_rowcol(g, 0, 81.3, r2, c2));
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(c1, c2);
}

TEST(Projections, HammerInverseAtItsStartPointTakesNoStep) {
    MapGrid g = grid(2, 10, 5, 0, 0, 1, 1);
    double x = 0, y = 0, lat = 0, lon = 0;
    ASSERT_TRUE(project(g, -30, 36.5, x, y));
    ASSERT_TRUE(unproject(g, x, y, lat, lon));
    // Exact equality rather than EXPECT_NEAR: any iteration step would leave rounding error in the
    // result.
    EXPECT_EQ(lat, -30);
    EXPECT_EQ(lon, 36.5);
}

// Points the fixed start of the iteration does not lead to (far west and
// south of it) are still found.
TEST(Projections, HammerInverseFindsPointsAcrossTheMap) {
    MapGrid g = grid(2, 0, 0, 0, 0, 1, 1);
    // Points far west and south of the centre, on both sides of the equator and of the central
    // meridian, in projected units with the grid's zero centre.
    const double points[][2] = {{55.7, -124.2}, {-31.9, -167.7}, {5.2, 138.0}, {0.36, 109.8}, {-57.0, -103.5}};
    for (const auto &p : points) {
        double x = 0, y = 0, lat = 0, lon = 0;
        ASSERT_TRUE(project(g, p[0], p[1], x, y));
        ASSERT_TRUE(unproject(g, x, y, lat, lon)) << p[0] << " " << p[1];
        EXPECT_NEAR(lat, p[0], 1e-6);
        EXPECT_NEAR(lon, p[1], 1e-6);
    }
}

// The inverse of the equal-area azimuthal gives the right longitude in all
// four quadrants around the centre and in both polar aspects.
TEST(Projections, LambertAzimuthalQuadrantsAndPoles) {
    struct Case {
        double latc, lonc, lat, lon;
    };
    const Case cases[] = {
        {45, 10, 60, 40},
        {45, 10, 60, -20},
        {45, 10, 20, -40},
        {45, 10, 20, 60},
        {45, 10, -10, 100},
        {45, 10, 10, -120},
        {90, 0, 60, 135},
        {90, 0, 60, -45},
        {90, 0, 30, -150},
        {90, 0, 30, 170},
        {-90, 0, -60, 135},
        {-90, 0, -60, -45},
        {-90, 0, -20, -150},
        {-90, 0, -10, 10},
    };
    for (const Case &c : cases) {
        MapGrid g = grid(6, c.latc, c.lonc, 0, 0, 1, 1);
        double x = 0, y = 0, lat = 0, lon = 0;
        // Calls lamaz_forward and lamaz_inverse directly, without the table or row/column scaling;
        // the 1e-8 tolerance is in degrees.
        ASSERT_TRUE(engine::lamaz_forward(g, c.lat, c.lon, x, y));
        ASSERT_TRUE(engine::lamaz_inverse(g, x, y, lat, lon));
        EXPECT_NEAR(lat, c.lat, 1e-8) << c.latc << " " << c.lat << " " << c.lon;
        EXPECT_NEAR(lon, c.lon, 1e-8) << c.latc << " " << c.lat << " " << c.lon;
    }
    double lat = 0, lon = 0;
    // The centre itself, x = y = 0, must come back exactly as 45, 10.
    ASSERT_TRUE(engine::lamaz_inverse(grid(6, 45, 10, 0, 0, 1, 1), 0, 0, lat, lon));
    EXPECT_EQ(lat, 45);
    EXPECT_EQ(lon, 10);
}

TEST(Projections, TableHoldsEachCodeOnce) {
    // Every code from 0 to 255 is probed. Exactly 2, 3, 4, 5, 6, 8 and 9 have entries, and each
    // entry's code field matches the code it was found under.
    for (int code = 0; code < 256; ++code) {
        const engine::ProjectionEntry *e = engine::find_projection(code);
        bool known = code == 2 || code == 3 || code == 4 || code == 5 || code == 6 || code == 8 || code == 9;
        EXPECT_EQ(e != nullptr, known) << code;
        if (e) {
            EXPECT_EQ(e->code, code);
        }
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
