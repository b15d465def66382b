// The features an engine window has drawn, in picture coordinates, with
// their names, styles and map boxes, and a grid index over the picture so
// that a click finds the features under it without looking at every one.
#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vector/vector_map.h"

namespace mvd5 {

struct StoredFeature {
    std::string name;  // as drawn, trimmed
    std::string file;  // the map file it came from
    engine::FeatureKind kind = engine::FeatureKind::None;
    std::vector<QPolygonF> parts;  // picture coordinates
    QRectF bounds;                 // over the parts, picture coordinates
    engine::MapBox map_box;        // over the parts, map coordinates
    QPen pen;                      // the outline as drawn
};

// A feature's name as the data tables and the lookups compare it: trimmed
// and upper-cased (ASCII).
std::string feature_key(const std::string &name);

// A feature's outline and inside as one path (rings filled odd-even, so
// that holes stay holes); lines and points give their parts' paths.
QPainterPath feature_path(const StoredFeature &feature);

// A point inside the feature (picture coordinates): for a polygon the
// middle of the widest stretch of a scan line through the middle of its
// bounds that lies inside; for a line its middle vertex; for a point the
// point itself.
QPointF point_inside(const StoredFeature &feature);

class FeatureStore {
public:
    void clear();
    bool empty() const { return features_.empty(); }
    std::size_t size() const { return features_.size(); }
    const StoredFeature &operator[](std::size_t i) const { return features_[i]; }

    void add(StoredFeature feature);

    // The features of a name (compared as feature_key compares), in the
    // order they were drawn.
    std::vector<std::size_t> named(const std::string &name) const;

    // The features at picture position p, in the order drawn: polygons that
    // hold it, lines and points within `tolerance` pixels of it.
    std::vector<std::size_t> at(const QPointF &p, double tolerance) const;

private:
    static constexpr double kCell = 32;
    static int64_t cell_key(int cx, int cy) { return (int64_t(cx) << 32) ^ uint32_t(cy); }

    std::vector<StoredFeature> features_;
    std::unordered_multimap<std::string, std::size_t> by_name_;
    std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
};

}  // namespace mvd5
