/*
 * Holds the features in drawing order in a vector and indexes them two ways: a multimap from
 * feature_key to position for lookups by name, and a grid of 32-pixel square cells, each listing
 * the positions of the features whose bounds cover it. add fills all three at once; at gathers
 * candidates from the cells near a point and tests each one exactly against its geometry.
 * Positions are indices into the vector, so they hold until clear empties all three together.
 */
#include "feature_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mvd5 {
namespace {

// Distance from p to the segment a-b.
double segment_distance(const QPointF &p, const QPointF &a, const QPointF &b) {
    // Projects p onto the line through a and b and clamps the parameter to 0..1 to stay on the
    // segment; a zero-length segment measures to a. Example: a (0,0), b (10,0), p (15,3): t is
    // 1.5, clamped to 1, distance to (10,0) is about 5.83.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

bool near_line(const StoredFeature &f, const QPointF &p, double tolerance) {
    for (const QPolygonF &part : f.parts) {
        // A one-vertex part is measured to its vertex; longer parts are measured to each of their
        // segments.
        if (part.size() == 1 && std::hypot(p.x() - part[0].x(), p.y() - part[0].y()) <= tolerance) return true;
        for (qsizetype i = 1; i < part.size(); ++i)
            if (segment_distance(p, part[i - 1], part[i]) <= tolerance) return true;
    }
    return false;
}

}  // namespace

std::string feature_key(const std::string &name) {
    // Only spaces, tabs, CR and LF are trimmed, and a name of blanks alone gives an empty key;
    // only a to z are upper-cased, other bytes stay as they are.
    std::size_t first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    std::size_t last = name.find_last_not_of(" \t\r\n");
    std::string key = name.substr(first, last - first + 1);
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return key;
}

QPainterPath feature_path(const StoredFeature &feature) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &part : feature.parts) {
        // Polygon rings are closed subpaths; the parts of lines and points stay open.
        if (feature.kind == engine::FeatureKind::Polygon) {
            path.addPolygon(part);
            path.closeSubpath();
        } else if (!part.isEmpty()) {
            path.moveTo(part[0]);
            for (qsizetype i = 1; i < part.size(); ++i) path.lineTo(part[i]);
        }
    }
    return path;
}

QPointF point_inside(const StoredFeature &feature) {
    // With no vertices to go on, the centre of the bounds stands in.
    if (feature.parts.empty() || feature.parts.front().isEmpty()) return feature.bounds.center();
    if (feature.kind == engine::FeatureKind::Polygon) {
        // Crossings of the horizontal line through the middle with every
        // ring, sorted; odd-even pairs are inside.
        const double y = feature.bounds.center().y();
        std::vector<double> xs;
        for (const QPolygonF &ring : feature.parts) {
            for (qsizetype i = 0; i < ring.size(); ++i) {
                const QPointF &a = ring[i];
                const QPointF &b = ring[(i + 1) % ring.size()];
                // An edge counts only when its ends lie on opposite sides of the line; the
                // half-open test counts a vertex on the line once and skips horizontal edges, so
                // the divisor is never zero.
                if ((a.y() <= y) != (b.y() <= y)) xs.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
        }
        std::sort(xs.begin(), xs.end());
        double best = -1, middle = feature.bounds.center().x();
        // Sorted crossings pair up into inside stretches and the widest wins: crossings 0, 4, 6,
        // 16 give widths 4 and 10, so x is 11. With fewer than two crossings x stays at the bounds
        // centre.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i + 1] - xs[i] > best) {
                best = xs[i + 1] - xs[i];
                middle = (xs[i] + xs[i + 1]) / 2;
            }
        }
        return {middle, y};
    }
    const QPolygonF &part = feature.parts.front();
    // Lines and points take the middle vertex of their first part: a five-vertex line gives vertex
    // 2.
    return part[part.size() / 2];
}

void FeatureStore::clear() {
    features_.clear();
    by_name_.clear();
    cells_.clear();
}

void FeatureStore::add(StoredFeature feature) {
    // The position the feature is about to take in features_, used by both indexes.
    const auto index = static_cast<uint32_t>(features_.size());
    by_name_.emplace(feature_key(feature.name), index);
    // A feature with invalid bounds and no parts goes into the name index alone.
    if (feature.bounds.isValid() || !feature.parts.empty()) {
        const QRectF &b = feature.bounds;
        // Features far outside the picture are indexed by the cells of
        // their part within reach; the rest can never be clicked.
        const double limit = 1 << 20;
        // Clamping to plus or minus 2^20 keeps the int conversion in range; floor keeps negative
        // cells right: left -10 gives cell -1, not 0.
        const int x1 = int(std::floor(std::clamp(b.left(), -limit, limit) / kCell));
        const int x2 = int(std::floor(std::clamp(b.right(), -limit, limit) / kCell));
        const int y1 = int(std::floor(std::clamp(b.top(), -limit, limit) / kCell));
        const int y2 = int(std::floor(std::clamp(b.bottom(), -limit, limit) / kCell));
        // A feature covering more than four million cells is left out of the grid, so at never
        // finds it; named still does.
        if (int64_t(x2 - x1 + 1) * (y2 - y1 + 1) <= 4'000'000)
            for (int cx = x1; cx <= x2; ++cx)
                for (int cy = y1; cy <= y2; ++cy) cells_[cell_key(cx, cy)].push_back(index);
    }
    features_.push_back(std::move(feature));
}

std::vector<std::size_t> FeatureStore::named(const std::string &name) const {
    std::vector<std::size_t> found;
    auto [first, last] = by_name_.equal_range(feature_key(name));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    // Hash multimap order is not drawing order, so the positions are sorted.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::size_t> FeatureStore::at(const QPointF &p, double tolerance) const {
    std::vector<uint32_t> candidates;
    // The cells overlapped by the square of side 2 * tolerance around p.
    const int x1 = int(std::floor((p.x() - tolerance) / kCell)), x2 = int(std::floor((p.x() + tolerance) / kCell));
    const int y1 = int(std::floor((p.y() - tolerance) / kCell)), y2 = int(std::floor((p.y() + tolerance) / kCell));
    for (int cx = x1; cx <= x2; ++cx)
        for (int cy = y1; cy <= y2; ++cy)
            if (auto it = cells_.find(cell_key(cx, cy)); it != cells_.end())
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    // A feature spanning several cells turns up once per cell; sorting and unique keep one of
    // each, in drawing order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::size_t> found;
    for (uint32_t i : candidates) {
        const StoredFeature &f = features_[i];
        // The bounds grown by the tolerance are a cheap test before the exact one.
        if (!f.bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p)) continue;
        // A polygon is hit inside its odd-even path, so not in a hole, or within tolerance of an
        // outline.
        const bool hit = f.kind == engine::FeatureKind::Polygon
                             ? feature_path(f).contains(p) || near_line(f, p, tolerance)
                             : near_line(f, p, tolerance);
        if (hit) found.push_back(i);
    }
    return found;
}

}  // namespace mvd5
