#include "grid_step.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "file_safety/output_file.h"
#include "point_file.h"
#include "refused_output.h"
#include "station_index.h"
#include "temporary_folder.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

constexpr double kMaxNodes = 16000;
// Below this latitude's cosine, columns are spaced as at this one (nodes
// near a pole).
constexpr double kLeastCosine = 0.01;
// Stations closer than this to a node (km) stand on it.
constexpr double kOnNodeKm = 1e-6;

bool positive_number(const std::string &text, double &value) { return parse_number(text, value) && value > 0; }

// Nodes from `low` in steps of `step` until the last lies on or beyond
// `high`; at least 2. A count above the limit is returned as it is.
double node_count(double low, double high, double step) {
    return std::max(2.0, std::ceil((high - low) / step - 1e-9) + 1.0);
}

// Inverse-distance-squared mean of the neighbours' ratios; a station on the
// node gives its own (the mean of those on it).
float node_value(const std::vector<StationIndex::Neighbour> &found) {
    if (found.empty()) return engine::kSurferBlank;
    double on_node_sum = 0, weighted = 0, weights = 0;
    int on_node = 0;
    for (const auto &n : found) {
        double km = chord_to_km(std::sqrt(n.squared_chord));
        if (km < kOnNodeKm) {
            on_node_sum += n.ratio;
            ++on_node;
            continue;
        }
        double w = 1.0 / (km * km);
        weighted += w * n.ratio;
        weights += w;
    }
    if (on_node > 0) return static_cast<float>(on_node_sum / on_node);
    return static_cast<float>(weighted / weights);
}

}  // namespace

int read_grid_settings(const GridSettings &s, GridOptions &o) {
    if (!positive_number(s.distance, o.distance)) return UCAL32_BAD_DISTANCE;
    if (!positive_number(s.radius, o.radius)) return UCAL32_BAD_RADIUS;
    return 0;
}

int grid_layout(const Extent &extent, double distance_km, engine::SurferGrid &grid) {
    double dlat = distance_km / kKmPerDegree;
    double middle = (extent.lat_min + extent.lat_max) / 2.0 * std::numbers::pi / 180.0;
    double dlon = dlat / std::max(kLeastCosine, std::cos(middle));
    double nx = node_count(extent.lon_min, extent.lon_max, dlon);
    double ny = node_count(extent.lat_min, extent.lat_max, dlat);
    if (!(nx <= kMaxNodes) || !(ny <= kMaxNodes)) return UCAL32_GRID_TOO_LARGE;
    grid.nx = static_cast<int32_t>(nx);
    grid.ny = static_cast<int32_t>(ny);
    grid.xlo = extent.lon_min;
    grid.xhi = extent.lon_min + (nx - 1) * dlon;
    grid.ylo = extent.lat_min;
    grid.yhi = extent.lat_min + (ny - 1) * dlat;
    grid.zlo = grid.zhi = 0;
    return 0;
}

int run_grid_step(const GridSettings &s) {
    // The run's own ratio file is read through its folder's descriptor,
    // and only as the ratio step wrote it.
    engine::TextFile ratios;
    std::error_code error;
    if (s.run ? !s.run->open(ratios, s.ratio_file) : !std::filesystem::is_regular_file(s.ratio_file, error))
        return UCAL32_NO_RATIO_FILE;
    Background background;
    int code = background.open(s.background);
    if (code == UCAL32_NO_BACKGROUND) return code;
    GridOptions options;
    if (int settings = read_grid_settings(s, options)) return settings;
    if (code) return code;

    std::vector<Point> points;
    const MissingValue missing(s.missing);
    if (int read = s.run ? read_points(ratios, ',', missing, kRatioFileCodes, points)
                         : read_point_file(s.ratio_file, ',', missing, kRatioFileCodes, points))
        return read;
    Extent extent;
    if (!background.extent(extent)) return UCAL32_NOT_ORB;
    engine::SurferGrid grid;
    if (int layout = grid_layout(extent, options.distance, grid)) return layout;

    std::vector<StationIndex::Station> stations;
    for (const Point &p : points)
        if (p.has_number) stations.push_back({unit_vector(p.lat, p.lon), p.number});
    StationIndex index(std::move(stations));
    std::size_t count = s.stations > 0 ? static_cast<std::size_t>(s.stations) : 0;
    double reach = km_to_squared_chord(options.radius);

    // The run's grid is a new file in its own folder, where no input lies.
    engine::OutputFile out;
    if (!(s.run ? s.run->create(out, s.grid_file, false) : out.create(s.grid_file, {s.ratio_file, s.background})))
        return refused_output_code(UCAL32_CANNOT_CREATE_GRID);
    if (!engine::write_surfer_header(out.binary(), grid)) return refused_output_code(UCAL32_GRID_HEADER);
    const double dlon = (grid.xhi - grid.xlo) / (grid.nx - 1);
    const double dlat = (grid.yhi - grid.ylo) / (grid.ny - 1);
    std::vector<double> cos_lon(static_cast<std::size_t>(grid.nx)), sin_lon(cos_lon.size());
    for (int32_t i = 0; i < grid.nx; ++i) {
        double lon = (grid.xlo + i * dlon) * std::numbers::pi / 180.0;
        cos_lon[static_cast<std::size_t>(i)] = std::cos(lon);
        sin_lon[static_cast<std::size_t>(i)] = std::sin(lon);
    }
    // The rows are computed on the thread pool, one row a block, each slot
    // with its own row and search buffer; the calling thread reports the
    // progress of each row, writes it and takes its bounds in row order,
    // so the grid is the same on any number of threads.
    const std::size_t width = static_cast<std::size_t>(grid.nx);
    const int slots = engine::block_slots();
    std::vector<std::vector<float>> rows(static_cast<std::size_t>(slots), std::vector<float>(width));
    std::vector<std::vector<StationIndex::Neighbour>> found(static_cast<std::size_t>(slots));
    const engine::BlockWork work = [&](int64_t j, int slot) {
        std::vector<float> &row = rows[static_cast<std::size_t>(slot)];
        std::vector<StationIndex::Neighbour> &near = found[static_cast<std::size_t>(slot)];
        double lat = (grid.ylo + static_cast<double>(j) * dlat) * std::numbers::pi / 180.0;
        double cos_lat = std::cos(lat), sin_lat = std::sin(lat);
        for (std::size_t i = 0; i < width; ++i) {
            index.nearest({cos_lat * cos_lon[i], cos_lat * sin_lon[i], sin_lat}, count, reach, near);
            row[i] = node_value(near);
        }
    };
    bool any = false, aborted = false, failed = false;
    float z_low = 0, z_high = 0;
    const engine::BlockFinish finish = [&](int64_t j, int slot) {
        if (engine::run_away_progress(static_cast<int32_t>(j), grid.ny)) {
            aborted = true;
            return false;
        }
        const std::vector<float> &row = rows[static_cast<std::size_t>(slot)];
        for (float value : row) {
            if (engine::is_surfer_blank(value)) continue;
            z_low = any ? std::min(z_low, value) : value;
            z_high = any ? std::max(z_high, value) : value;
            any = true;
        }
        if (!engine::write_surfer_row(out.binary(), row)) {
            failed = true;
            return false;
        }
        return true;
    };
    engine::run_blocks(grid.ny, slots, work, finish);
    if (aborted) return UCAL32_ABORTED;
    // A write that fails (a full disk) says which file, and the system's
    // reason.
    if (failed) return refused_output_code(UCAL32_CANNOT_CREATE_GRID);
    engine::run_away_progress(grid.ny, grid.ny);
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    grid.zlo = z_low;
    grid.zhi = z_high;
    out.binary().seek(0);
    if (!engine::write_surfer_header(out.binary(), grid)) return refused_output_code(UCAL32_GRID_HEADER);
    if (!(s.run ? s.run->commit(out) : out.commit())) return refused_output_code(UCAL32_CANNOT_CREATE_GRID);
    return 0;
}

}  // namespace ucal32
