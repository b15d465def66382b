#include "vector/vector_map.h"

#include <algorithm>
#include <utility>

namespace engine {

void MapBox::extend(const MapPoint &p) {
    if (!valid) {
        xmin = xmax = p.x;
        ymin = ymax = p.y;
        valid = true;
        return;
    }
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
}

void MapBox::extend(const MapBox &b) {
    if (!b.valid) return;
    extend(MapPoint{b.xmin, b.ymin});
    extend(MapPoint{b.xmax, b.ymax});
}

const char *feature_kind_text(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::Point: return "point";
        case FeatureKind::Line: return "line";
        case FeatureKind::Polygon: return "polygon";
        case FeatureKind::None: break;
    }
    return "feature without geometry";
}

void add_feature(VectorMap &map, MapFeature feature) {
    map.box.extend(feature.box);
    map.features.push_back(std::move(feature));
}

}  // namespace engine
