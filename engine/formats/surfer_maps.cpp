/*
 * Provides two one-way text conversions over the projection of a native image header. bna_to_blank
 * reads BNA features one by one, puts the vertices of each feature's first part into grid units
 * through blank_vertices, and writes one blanking block per feature that keeps a vertex.
 * plot_to_bna scans plot text for polylines, scales their inch coordinates to pixels by the
 * image's longest side, turns each pixel position into longitude and latitude, and writes BNA line
 * features through write_plot_line. Both turn an IoError into the pending error.
 */
#include "formats/surfer_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text.h"
#include "formats/surfer.h"
#include "image/projections.h"
#include "vector/bna.h"

namespace engine {
namespace {

// When a polyline reaches this many gathered vertices they are written, and only the last one is
// kept to start the next section.
constexpr std::size_t kPlotSection = 1000;    // vertices of one written section
constexpr std::size_t kShortestPlotLine = 5;  // fewer vertices are dropped
// Plot lines are read cut to this many characters.
constexpr std::size_t kPlotLineLength = 255;

std::string blank_vertex_line(double x, double y) {
    const std::string xs = real_to_text(10, 5, false, x);
    const std::string ys = real_to_text(10, 5, false, y);
    // Y's text is joined directly when it already begins with a blank; a space is added only when
    // Y fills its field.
    return xs + (ys.front() == ' ' ? "" : " ") + ys;
}

// The vertices of one feature in the grid's units; a vertex read from a
// coordinate line only when it lies inside the image.
std::vector<MapPoint> blank_vertices(const MapFeature &feature, bool from_header, const MapProjection &projection,
                                     const OrbHeader &header, bool degrees) {
    std::vector<MapPoint> vertices;
    // Only the first part of the feature is used.
    for (const MapPoint &p : feature.parts.front()) {
        double row = 0, column = 0;
        // For example, with HEIGHT 100, a vertex at row 20 and column 9 becomes (10, 80) in pixel
        // units. A vertex the projection cannot place is kept only in degrees and only when it
        // came from the header line.
        const bool placed = projection.latlon_to_rowcol(p.y, p.x, row, column);
        const bool inside = placed && row >= 0 && row <= header.HEIGHT && column >= 0 && column <= header.WIDTH;
        if (!from_header && !inside) continue;
        if (degrees)
            vertices.push_back(p);
        else if (placed)
            vertices.push_back({column + 1, header.HEIGHT - row});
    }
    return vertices;
}

void write_plot_line(TextFile &bna, int32_t feature, const std::vector<MapPoint> &vertices) {
    std::string header_line = "\"";
    header_line.append(std::to_string(feature)).append("\",");
    // The count is written negated, which BNA uses for an open line; for example, feature 7 with
    // 12 vertices writes the quoted 7, a comma and -12 in 5 characters.
    header_line.append(int_to_text(-static_cast<int32_t>(vertices.size()), 5, false));
    bna.write_line(header_line);
    for (const MapPoint &v : vertices) bna.write_line(bna_point_text(3, v.x, v.y));
}

}  // namespace

void bna_to_blank(TextFile &bna, TextFile &blank, const OrbHeader &header) {
    constexpr const char *kRoutine = "surfer.bna_to_blank";
    const MapProjection projection(map_grid(header));
    const bool degrees = grid_in_degrees(header);
    try {
        for (;;) {
            MapFeature feature;
            BnaHeader read;
            std::string error;
            const BnaRead got = bna_read_feature(bna, feature, error, &read);
            // The end of the map ends the work without an error, while a read error is reported
            // with the reader's own message.
            if (got == BnaRead::End) return;
            if (got == BnaRead::Error) {
                set_dll_error(error, kRoutine);
                return;
            }
            // A stop request from the status call ends the loop without setting an error.
            if (run_away_status(read.name1 + " " + std::to_string(read.count))) return;
            // A feature of one vertex whose header-line x and y both lie above kBnaMissing + 1 is
            // taken as a point given on its header line.
            const bool from_header = std::abs(read.count) == 1 && read.x > kBnaMissing + 1 && read.y > kBnaMissing + 1;
            const std::vector<MapPoint> vertices = blank_vertices(feature, from_header, projection, header, degrees);
            // A feature left with no vertex writes no block at all.
            if (vertices.empty()) continue;
            blank.write_line(int_to_text(static_cast<int32_t>(vertices.size()), 5, false) + "  0");
            for (const MapPoint &v : vertices) blank.write_line(blank_vertex_line(v.x, v.y));
        }
    } catch (const IoError &) {
        error_from_exception(kRoutine);
    }
}

void plot_to_bna(TextFile &plot, TextFile &bna, const OrbHeader &header, double length) {
    constexpr const char *kRoutine = "surfer.plot_to_bna";
    // The negated test also refuses a NaN length.
    if (!(length > 0)) {
        set_dll_error(
            "The length of the image's longest side must be above 0 inches, not " + real_to_text(0, 3, true, length),
            kRoutine);
        return;
    }
    // This gives pixels per inch; for example, WIDTH 500, HEIGHT 400 and length 10 give 50.
    const double factor = std::max(header.WIDTH, header.HEIGHT) / length;
    const MapProjection projection(map_grid(header));
    int32_t feature = 0;
    std::string line;
    try {
        bool have_line = plot.read_line_cut(line, kPlotLineLength);
        while (have_line) {
            // Each pass checks for a cancel and reports a fixed half-way progress.
            if (run_away_progress(50, 100)) return;
            if (line.rfind("MA", 0) != 0) {
                have_line = plot.read_line_cut(line, kPlotLineLength);
                continue;
            }
            ++feature;
            std::vector<MapPoint> vertices;
            do {
                // The flush happens before the next vertex is added, so each section after the
                // first starts with the last vertex of the one before.
                if (vertices.size() == kPlotSection) {
                    write_plot_line(bna, feature, vertices);
                    vertices.erase(vertices.begin(), vertices.end() - 1);
                }
                // Number parsing starts at offset 3, past the command letters.
                std::size_t position = 3;
                const double p = parse_number(line, position);
                const double q = parse_number(line, position);
                double lat = 0, lon = 0;
                // Plot y runs up from the bottom edge. For example, with factor 50, p 2, q 1 and
                // HEIGHT 400, the point lies at row 349.5 and column 99.5. A point the projection
                // cannot place is dropped.
                if (projection.rowcol_to_latlon(header.HEIGHT - q * factor - 0.5, p * factor - 0.5, lat, lon))
                    vertices.push_back({lon, lat});
                have_line = plot.read_line_cut(line, kPlotLineLength);
            } while (have_line && line.size() >= 2 && line[1] == 'A');
            // A polyline, or its last section, of fewer than 5 placed vertices is not written.
            if (vertices.size() >= kShortestPlotLine) write_plot_line(bna, feature, vertices);
            // The line that ended the polyline is passed over.
            if (have_line) have_line = plot.read_line_cut(line, kPlotLineLength);
        }
    } catch (const IoError &) {
        error_from_exception(kRoutine);
    }
}

}  // namespace engine
