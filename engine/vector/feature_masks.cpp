#include "vector/feature_masks.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/projections.h"

namespace engine {
namespace {

constexpr const char *kRunRoutine = "masks.store_endpoints";
// Pixel positions farther out than this lie outside every image; they are
// not rounded to integers at all.
constexpr double kFarOut = 1e9;

// Direction of the edge from a vertex to the next one, by the next row.
enum Direction : uint8_t { kUp = 1, kLevel = 2, kDown = 3 };

Direction direction(int32_t row, int32_t next_row) {
    if (next_row < row) return kUp;
    return next_row == row ? kLevel : kDown;
}

// One ring prepared for scanning row by row. The crossings of a row come
// from the ring's edges that cross it strictly and from its vertices that
// lie on it; the ring is walked once in all, not once per row.
class RingScanner {
public:
    explicit RingScanner(const std::vector<MaskVertex> &v) : v_(v) {
        const std::size_t n = v_.size();
        dir_.resize(n);
        for (std::size_t k = 0; k < n; ++k) dir_[k] = direction(v_[k].row, v_[(k + 1) % n].row);
        // The direction in force at the start: that of the last edge that
        // is not level, searching back from the last vertex.
        start_direction_ = n > 0 ? dir_[0] : kLevel;
        for (std::size_t k = n; k-- > 0;)
            if (dir_[k] != kLevel) {
                start_direction_ = dir_[k];
                break;
            }
        on_row_.resize(n);
        for (std::size_t k = 0; k < n; ++k) on_row_[k] = k;
        std::stable_sort(
            on_row_.begin(), on_row_.end(), [this](std::size_t a, std::size_t b) { return v_[a].row < v_[b].row; });
        // Edges from vertex k to k + 1 (the last vertex's edge back to the
        // first is not scanned) that are not level, by their upper row.
        for (std::size_t k = 0; k + 1 < n; ++k)
            if (v_[k].row != v_[k + 1].row) edges_.push_back(k);
        std::stable_sort(
            edges_.begin(), edges_.end(), [this](std::size_t a, std::size_t b) { return top(a) < top(b); });
    }

    // Adds the crossings of row r; rows must come in ascending order.
    void crossings(int32_t r, std::vector<int32_t> &out) {
        // Edges crossing the row strictly: column_k + trunc(dc * (r - row_k) / dr).
        while (next_edge_ < edges_.size() && top(edges_[next_edge_]) < r) active_.push_back(edges_[next_edge_++]);
        for (std::size_t i = 0; i < active_.size();) {
            const std::size_t k = active_[i];
            if (bottom(k) <= r) {
                active_[i] = active_.back();
                active_.pop_back();
                continue;
            }
            const MaskVertex &a = v_[k], &b = v_[k + 1];
            const int64_t dc = int64_t{b.column} - a.column, dr = int64_t{b.row} - a.row;
            out.push_back(static_cast<int32_t>(a.column + dc * (int64_t{r} - a.row) / dr));
            ++i;
        }
        // Vertices on the row, in ring order: arriving at the row from
        // off it gives a crossing and sets the direction of arrival;
        // leaving it gives one more only when the boundary turns back.
        while (next_vertex_ < on_row_.size() && v_[on_row_[next_vertex_]].row < r) ++next_vertex_;
        Direction last = start_direction_;
        const std::size_t n = v_.size();
        for (std::size_t i = next_vertex_; i < on_row_.size() && v_[on_row_[i]].row == r; ++i) {
            const std::size_t j = on_row_[i];
            if (j >= 1 && v_[j - 1].row != r) {
                out.push_back(v_[j].column);
                last = dir_[j - 1];
            }
            if (j + 1 < n && v_[j + 1].row != r && dir_[j] != last) out.push_back(v_[j].column);
        }
    }

private:
    int32_t top(std::size_t k) const { return std::min(v_[k].row, v_[k + 1].row); }
    int32_t bottom(std::size_t k) const { return std::max(v_[k].row, v_[k + 1].row); }

    const std::vector<MaskVertex> &v_;
    std::vector<Direction> dir_;
    Direction start_direction_ = kLevel;
    std::vector<std::size_t> on_row_;  // vertices by row, in ring order within a row
    std::vector<std::size_t> edges_;   // scanned edges by their upper row
    std::vector<std::size_t> active_;  // edges whose rows hold the current row
    std::size_t next_edge_ = 0, next_vertex_ = 0;
};

bool inside(int64_t row0, int64_t col0, int64_t row1, int64_t col1, int32_t height, int32_t width) {
    return row0 >= 0 && col0 >= 0 && row1 <= int64_t{height} - 1 && col1 <= int64_t{width} - 1;
}

// The nearest whole pixel position (halves to even); false when it lies
// farther out than any image reaches.
bool to_pixel(double position, int32_t &pixel) {
    if (!(std::fabs(position) < kFarOut)) return false;
    pixel = static_cast<int32_t>(std::nearbyint(position));
    return true;
}

// The vertices of a ring of map points: a point whose real row and column
// equal the previous point's is dropped. False when a point has no place
// on the grid.
bool ring_vertices(const MapProjection &projection, const std::vector<MapPoint> &points,
                   std::vector<MaskVertex> &ring) {
    double previous_row = 0, previous_column = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        double row = 0, column = 0;
        if (!projection.latlon_to_rowcol(points[i].y, points[i].x, row, column)) return false;
        if (i > 0 && row == previous_row && column == previous_column) continue;
        previous_row = row;
        previous_column = column;
        MaskVertex v;
        if (!to_pixel(column, v.column) || !to_pixel(row + 0.5, v.row)) return false;
        ring.push_back(v);
    }
    return true;
}

class MaskBuilder {
public:
    MaskBuilder(const OrbHeader &header, uint8_t window_size, MaskList &masks)
        : projection_(map_grid(header)),
          height_(header.HEIGHT),
          width_(header.WIDTH),
          window_(window_size),
          masks_(masks) {}

    // Appends the mask of a polygon of these rings; false (with the
    // pending error) when memory runs out.
    bool polygon(const std::string &name1, const std::string &name2, const std::vector<std::vector<MapPoint>> &parts) {
        try {
            masks_.push_back({name1, name2, {}});
            std::vector<std::vector<MaskVertex>> rings(parts.size());
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (!ring_vertices(projection_, parts[i], rings[i])) return true;  // cannot be placed: no runs
            masks_.back().runs = scan_polygon(rings, height_, width_);
            return true;
        } catch (const std::bad_alloc &) {
            return out_of_memory(name1);
        }
    }

    bool point(const std::string &name1, const std::string &name2, const MapPoint &p) {
        try {
            masks_.push_back({name1, name2, {}});
            double row = 0, column = 0;
            MaskVertex v;
            if (!projection_.latlon_to_rowcol(p.y, p.x, row, column) || !to_pixel(column, v.column) ||
                !to_pixel(row, v.row))
                return true;
            masks_.back().runs = point_window(v, window_, height_, width_);
            return true;
        } catch (const std::bad_alloc &) {
            return out_of_memory(name1);
        }
    }

private:
    bool out_of_memory(const std::string &name1) {
        set_dll_error("Insufficient memory for creating pixel mask for " + name1, kRunRoutine);
        return false;
    }

    MapProjection projection_;
    int32_t height_, width_;
    uint8_t window_;
    MaskList &masks_;
};

}  // namespace

std::vector<PixelRun> scan_polygon(const std::vector<std::vector<MaskVertex>> &rings, int32_t height, int32_t width) {
    std::vector<PixelRun> runs;
    int64_t row0 = INT64_MAX, col0 = INT64_MAX, row1 = INT64_MIN, col1 = INT64_MIN;
    for (const auto &ring : rings)
        for (const MaskVertex &v : ring) {
            row0 = std::min<int64_t>(row0, v.row);
            row1 = std::max<int64_t>(row1, v.row);
            col0 = std::min<int64_t>(col0, v.column);
            col1 = std::max<int64_t>(col1, v.column);
        }
    if (row0 > row1 || !inside(row0, col0, row1, col1, height, width)) return runs;

    std::vector<RingScanner> scanners;
    scanners.reserve(rings.size());
    for (const auto &ring : rings) scanners.emplace_back(ring);
    std::vector<int32_t> crossings;
    for (auto r = static_cast<int32_t>(row0); r <= row1; ++r) {
        crossings.clear();
        for (RingScanner &s : scanners) s.crossings(r, crossings);
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) runs.push_back({r, crossings[i], crossings[i + 1]});
    }
    return runs;
}

std::vector<PixelRun> point_window(MaskVertex point, uint8_t window_size, int32_t height, int32_t width) {
    std::vector<PixelRun> runs;
    const int64_t h = window_size / 2;
    const int64_t row0 = int64_t{point.row} - h, row1 = int64_t{point.row} + h;
    const int64_t col0 = int64_t{point.column} - h, col1 = int64_t{point.column} + h;
    if (!inside(row0, col0, row1, col1, height, width)) return runs;
    for (int64_t r = row0; r <= row1; ++r)
        runs.push_back({static_cast<int32_t>(r), static_cast<int32_t>(col0), static_cast<int32_t>(col1)});
    return runs;
}

bool masks_from_map(OpenMap &map, const OrbHeader &header, uint8_t window_size, MaskList &masks) {
    MaskBuilder builder(header, window_size, masks);
    const std::string status = map.format->mask_status;
    return map.format->walk(map, [&](const MapFeature &feature) {
        if (run_away_status(status + feature.name1)) return false;
        switch (feature.kind) {
            case FeatureKind::Point:
                for (const std::vector<MapPoint> &part : feature.parts)
                    if (!part.empty() && !builder.point(feature.name1, feature.name2, part.front())) return false;
                return true;
            case FeatureKind::Polygon:
                return builder.polygon(feature.name1, feature.name2, feature.parts);
            case FeatureKind::Line:
            case FeatureKind::None:
                break;
        }
        return true;
    });
}

RunsByRow::RunsByRow(const MaskList &masks) {
    struct Entry {
        int32_t row;
        Run run;
    };
    std::vector<Entry> all;
    std::size_t count = 0;
    for (const FeatureMask &m : masks) count += m.runs.size();
    all.reserve(count);
    for (std::size_t i = 0; i < masks.size(); ++i)
        for (const PixelRun &r : masks[i].runs) all.push_back({r.row, {r.first, r.last, static_cast<uint32_t>(i)}});
    std::stable_sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.row < b.row; });
    runs_.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i == 0 || all[i].row != all[i - 1].row) {
            rows_.push_back(all[i].row);
            starts_.push_back(i);
        }
        runs_.push_back(all[i].run);
    }
    starts_.push_back(all.size());
}

}  // namespace engine
