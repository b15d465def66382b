/*
 * Checks that RowSources, which finds each output pixel's source pixel row by row, fills most
 * pixels by interpolating between lattice pixels and projects only some pixels exactly, names the
 * same input row and column for every output pixel as exact_sources_of_row, which projects each
 * pixel on its own. make builds a MapGrid from a centre offset given in projected units. compare
 * runs both rules side by side over each output row of one pair of grids and counts the
 * disagreements, the pixels with a source and the interpolated pixels. The first test crosses
 * every output grid with every input grid; the others probe ties at half pixels, how often
 * interpolation is used, Hammer rows, column-wise projection against whole rows, and very narrow
 * rows.
 */
#include "raster/reproject_sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/projections.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::MapGrid;
using engine::MapProjection;

// Used below only to turn the Goode grids' offsets into projected metres.
constexpr double kEarth = 6370997;  // the sphere's radius, metres

// The pixel counts travel beside the MapGrid because the projection and the source finders take
// them as separate arguments.
struct Grid {
    const char *name;
    MapGrid grid;
    int width, height;
};

// A grid of `width` x `height` pixels of size `pixel` (projected units)
// whose centre lies `east`, `north` projected units from the projection's
// centre.
Grid make(const char *name, int code, double lat, double lon, double pixel, int width, int height, double east = 0,
          double north = 0, double p1 = 0, double p2 = 0) {
    MapGrid g;
    g.projection = code;
    g.lat_center = lat;
    g.long_center = lon;
    g.dx = g.dy = pixel;
    // The middle column (width - 1) / 2 sits `east` units from the projection centre, so the
    // centre's column lies east / pixel columns to its west. For "Hammer shifted" (width 60, pixel
    // 0.004, east 0.3) this gives 29.5 - 75 = -45.5.
    g.x_center = (width - 1) / 2.0 - east / pixel;
    // The sign is opposite to the column's because rows count southward. For "Albers continent"
    // (height 120, pixel 20000, north 1500000) this gives 59.5 + 75 = 134.5.
    g.y_center = (height - 1) / 2.0 + north / pixel;
    // Only the conic grids below pass parallels; every other grid keeps 0.
    g.parallel1 = p1;
    g.parallel2 = p2;
    return {name, g, width, height};
}

// Tallies from one compare call; `first` describes only the first disagreement, so the failure
// message stays one line long.
struct Found {
    long differing = 0;
    long pixels = 0;
    long interpolated = 0;
    // Pixels for which the exact rule finds an input row, i.e. whose source lies inside the input
    // grid.
    long with_source = 0;
    std::string first;
};

// Both rules over every pixel of the output grid.
Found compare(const Grid &out, const Grid &in) {
    const MapProjection out_grid(out.grid), in_grid(in.grid);
    // The argument order is output width, then input height, then input width; the same order is
    // used for exact_sources_of_row below.
    engine::RowSources sources(out_grid, in_grid, out.width, in.height, in.width);
    engine::RowPositions positions;
    const auto n = static_cast<std::size_t>(out.width);
    // One buffer per column for each rule, reused for every row.
    std::vector<int32_t> rows(n), columns(n), exact_rows(n), exact_columns(n);
    Found f;
    for (int r = 0; r < out.height; ++r) {
        sources.find(r, rows.data(), columns.data());
        // `positions` is scratch space that the exact rule reuses from row to row.
        engine::exact_sources_of_row(
            out_grid, in_grid, r, out.width, in.height, in.width, positions, exact_rows.data(), exact_columns.data());
        for (std::size_t c = 0; c < n; ++c) {
            // A negative row means no source, and then the column is not compared: two rules that
            // both find no source agree whatever columns they leave.
            const bool same = rows[c] == exact_rows[c] && (rows[c] < 0 || columns[c] == exact_columns[c]);
            f.with_source += exact_rows[c] >= 0;
            if (same) continue;
            // The post-increment makes the test true only for the first difference, so `first` is
            // written once.
            if (f.differing++ == 0)
                f.first = "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + std::to_string(rows[c]) +
                          "," + std::to_string(columns[c]) + " for exact " + std::to_string(exact_rows[c]) + "," +
                          std::to_string(exact_columns[c]);
        }
    }
    f.pixels = static_cast<long>(out.width) * out.height;
    // Read only after the loop, because the finder's counters grow with each row it handles.
    // Interpolated pixels are those it neither placed on its lattice nor projected exactly.
    f.interpolated = f.pixels - sources.lattice_pixels() - sources.exact_pixels();
    return f;
}

// Output grids: each projection, small and large pixels, grids reaching
// beyond the globe, over the poles, across the antimeridian, and about the
// projections' breaks (a cone's apex, Goode's interruptions).
const std::vector<Grid> &outputs() {
    // Built once and shared by the tests that walk the list.
    static const std::vector<Grid> grids = {
        make("geographic Europe", 3, 50, 10, 0.05, 160, 120),
        make("geographic beyond the globe", 3, 0, 0, 2.5, 160, 84),
        make("geographic tiny pixels", 3, 45.3, -120.7, 1e-4, 100, 80),
        make("geographic across the antimeridian", 3, 60, 180, 0.1, 120, 100),
        make("geographic over the pole", 3, 85, 30, 0.25, 200, 60),
        make("geographic about Goode's interruption", 3, 0.3, -40, 0.002, 150, 100),
        make("Hammer globe", 2, 0, 0, 0.08, 30, 30),
        make("Hammer shifted", 2, 40, -30, 0.004, 60, 40, 0.3, 0.2),
        make("Lambert conic continent", 4, 40, -96, 20, 150, 120, 0, 0, 33, 45),
        make("Lambert conic beyond the apex", 4, 45, 10, 150, 150, 150, 0, 0, 30, 60),
        make("Meteosat disk", 5, 0, 0, 0.12, 160, 160),
        make("Meteosat beyond the scan poles", 5, 0, 0, 5.625, 80, 20),
        make("Meteosat rim", 5, 0, 0, 0.01, 150, 100, 0, 8.3),
        make("Lambert azimuthal Europe", 6, 50, 10, 25000, 160, 120),
        make("Lambert azimuthal beyond the rim", 6, 50, 10, 200000, 140, 140),
        make("Lambert azimuthal north pole", 6, 90, 0, 20000, 150, 150),
        make("Albers continent", 8, 23, -96, 20000, 150, 120, 0, 1500000, 29.5, 45.5),
        make("Albers about the apex", 8, 45, 10, 150000, 160, 160, 0, 0, 30, 60),
        make("Goode globe", 9, 0, 0, 250000, 170, 75),
        make("Goode interruption at the equator", 9, 0, 0, 1000, 150, 150, -0.698131700798 * kEarth, 0),
        make("Goode southern interruptions", 9, 0, 0, 2000, 200, 100, -0.349065850399 * kEarth, -40000),
    };
    return grids;
}

// Input grids: large and small pixels, whole globes and regions.
const std::vector<Grid> &inputs() {
    // Held as a function-local static like outputs(), so the large grids are built only once.
    static const std::vector<Grid> grids = {
        make("geographic Europe", 3, 50, 10, 0.01, 3000, 2000),
        make("geographic globe", 3, 0, 0, 0.1, 3600, 1800),
        make("geographic from the antimeridian", 3, 0, 180, 1, 360, 180),
        make("geographic tiny pixels", 3, 45.3, -120.7, 1e-5, 3000, 3000),
        make("Hammer", 2, 0, 0, 0.001, 2200, 2200),
        make("Lambert conic", 4, 45, 10, 5, 2000, 2000, 0, 0, 30, 60),
        make("Meteosat", 5, 0, 0, 0.025, 800, 800),
        make("Lambert azimuthal", 6, 50, 10, 2000, 3000, 3000),
        make("Lambert azimuthal south pole", 6, -90, 0, 25000, 1000, 1000),
        make("Albers", 8, 40, -96, 5000, 2000, 1200, 0, 0, 29.5, 45.5),
        make("Goode", 9, 0, 0, 5000, 8000, 3500),
    };
    return grids;
}

// Every pixel of every pair takes the input pixel the exact rule gives it.
TEST(ReprojectSources, IdenticalToTheExactRuleForEveryPair) {
    // The 21 output grids times the 11 input grids give 231 pairs. EXPECT is used rather than
    // ASSERT, so every failing pair is reported.
    for (const Grid &out : outputs()) {
        for (const Grid &in : inputs()) {
            const Found f = compare(out, in);
            EXPECT_EQ(f.differing, 0) << "output " << out.name << ", input " << in.name << ": first at " << f.first;
        }
    }
}

// Output pixel centres on the input's half pixels: ties, rounded to even.
TEST(ReprojectSources, TiesOnHalfPixels) {
    // One-unit pixels centred on the projection centre; the outputs below use finer pixels so that
    // some output centres fall midway between input centres, where both rules must break the tie
    // the same way.
    const Grid in = make("geographic", 3, 0, 0, 1, 40, 30);
    for (const Grid &out : {make("half pixels", 3, 0, 0, 0.5, 101, 75, 0.25, 0.25),
                            make("quarter pixels", 3, 0, 0, 0.25, 181, 133, 0.5, 0.5),
                            make("beyond the edges", 3, 0, 0, 0.5, 120, 90)}) {
        const Found f = compare(out, in);
        EXPECT_EQ(f.differing, 0) << out.name << ": first at " << f.first;
        // Without any pixel that has a source, agreement would hold trivially.
        EXPECT_GT(f.with_source, 0) << out.name;
    }
}

// On a regular pair most pixels are interpolated, not projected.
TEST(ReprojectSources, MostPixelsOfARegularPairAreInterpolated) {
    const Grid in = make("geographic", 3, 50, 10, 0.005, 4000, 4000);
    // A 1000 x 200 grid of 500 m pixels whose centre is 300 km north of a projection centre shared
    // with the input, so the whole output lies inside the input.
    const Grid out = make("Lambert azimuthal", 6, 50, 10, 500, 1000, 200, 0, 300000);
    const Found f = compare(out, in);
    EXPECT_EQ(f.differing, 0) << f.first;
    // Integer arithmetic: with 200000 pixels, more than 180000 must be interpolated.
    EXPECT_GT(f.interpolated, f.pixels * 9 / 10);
}

// The Hammer inverse's iteration error has no bound: its rows are
// projected pixel by pixel.
TEST(ReprojectSources, HammerRowsAreProjectedWhole) {
    const Grid in = make("geographic", 3, 0, 0, 0.1, 3600, 1800);
    const Found f = compare(make("Hammer", 2, 20, 10, 0.002, 100, 10), in);
    EXPECT_EQ(f.differing, 0) << f.first;
    // Zero interpolated pixels means every pixel was either a lattice pixel or projected exactly.
    EXPECT_EQ(f.interpolated, 0);
    EXPECT_GT(f.with_source, 0);
}

// Any columns of a row get the positions the whole row gets, to the bit.
TEST(ReprojectSources, ColumnsGetTheRowsPositions) {
    for (const Grid &g : outputs()) {
        const MapProjection grid(g.grid);
        engine::RowPositions row;
        // First, middle and last rows only, which covers both edges and the centre.
        for (int r : {0, g.height / 2, g.height - 1}) {
            grid.row_to_latlon(r, g.width, row);
            std::vector<double> columns, x, latitude, longitude;
            // Every seventh column counted down from the last one, so the request is in descending
            // order and always includes the right edge; for width 160 it is 159, 152, …, 5.
            for (int c = g.width - 1; c >= 0; c -= 7) columns.push_back(c);
            const auto n = columns.size();
            x.resize(n);
            latitude.resize(n);
            longitude.resize(n);
            std::vector<uint8_t> ok(n);
            grid.columns_to_latlon(
                r, columns.data(), static_cast<int>(n), x.data(), latitude.data(), longitude.data(), ok.data());
            for (std::size_t i = 0; i < n; ++i) {
                const auto c = static_cast<std::size_t>(columns[i]);
                // ASSERT stops here because a flag mismatch makes the comparison of positions
                // below meaningless.
                ASSERT_EQ(ok[i], row.ok[c]) << g.name << " row " << r << " column " << c;
                if (!ok[i]) continue;
                // Exact equality of doubles: column-wise and whole-row projection must agree bit
                // for bit.
                EXPECT_EQ(latitude[i], row.latitude[c]) << g.name << " row " << r << " column " << c;
                EXPECT_EQ(longitude[i], row.longitude[c]) << g.name << " row " << r << " column " << c;
            }
        }
    }
}

// One column, two, three: rows too short for a segment.
TEST(ReprojectSources, NarrowRows) {
    const Grid in = make("geographic", 3, 50, 10, 0.01, 300, 300);
    for (int width : {1, 2, 3, 4, 5, 65, 66}) {
        // Lambert azimuthal rows of 700 m pixels; each width is checked against the exact rule.
        const Found f = compare(make("narrow", 6, 50, 10, 700, width, 20), in);
        EXPECT_EQ(f.differing, 0) << width << ": first at " << f.first;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
