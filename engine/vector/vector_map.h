// A vector map held whole in memory: what the map readers of the BNA,
// shapefile and IDRISI vector units return. The readers touch none of the
// engine's command state (no pending error, no progress, no stop request),
// so the display engine and the feature statistics read maps through them.
//
//     VectorMap map = read_bna_map("roads.bna");
//     if (!map.error.empty()) report(map.error);
//     for (const MapFeature &f : map.features)
//         for (const std::vector<MapPoint> &part : f.parts) draw(f.kind, part);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/files.h"

namespace engine {

// x first (longitude, easting or column), y second.
struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint &) const = default;
};

// Xmin, Ymin, Xmax, Ymax. A box that has seen no point is empty().
struct MapBox {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool valid = false;

    bool empty() const { return !valid; }
    // Widens the box by the point; the first point starts it.
    void extend(const MapPoint &p);
    void extend(const MapBox &b);
};

enum class FeatureKind {
    None,     // a shapefile record without geometry
    Point,    // each part holds one point (a multipoint has several parts)
    Line,     // each part is a polyline
    Polygon,  // each part is a ring, as stored (closed when the file closes it)
};

struct MapFeature {
    std::string name1;  // BNA: the first name; shapefile and IDRISI: the record or feature number
    std::string name2;  // BNA: the second name (" " when absent); others: empty
    FeatureKind kind = FeatureKind::None;
    std::vector<std::vector<MapPoint>> parts;
    MapBox box;  // over every part; empty for a feature without points
};

struct VectorMap {
    std::vector<MapFeature> features;  // in file order
    MapBox box;                        // over every feature
    std::string error;                 // empty when the whole file was read
    bool stopped = false;              // a read step stopped the read (ReadStep)
};

// Told by a whole-map reader before each feature with the bytes of the map
// file read so far and the file's size (both 0 when the size is unknown),
// so that a caller can show progress and take a stop while a large map is
// read. Answering false ends the read there: the map holds the features
// read before, `stopped`, and no error. An empty step reads the whole map.
using ReadStep = std::function<bool(int64_t done, int64_t total)>;

// Text of a feature kind for messages: "point", "line", "polygon" or
// "feature without geometry".
const char *feature_kind_text(FeatureKind kind);

// Adds a finished feature to the map and widens the map's box by it.
void add_feature(VectorMap &map, MapFeature feature);

struct VectorFormat;

// A map file opened for a feature walk (vector_formats.h): the file held
// in the form its format reads, binary or text, and the routine that a
// read failure of the walk is reported under (the format's mask routine
// once opened; a conversion that walks the map names its own).
struct OpenMap {
    const VectorFormat *format = nullptr;
    BinaryFile binary;
    TextFile text;
    const char *routine = "";
};

// Called by a feature walk for each feature in file order; false stops
// the walk.
using FeatureVisit = std::function<bool(const MapFeature &)>;

// What a text reader asks before each feature: false when the read step
// stopped the read (the map's `stopped` is set then).
using ReadOn = std::function<bool()>;

// Opens a text map file for one of the readers and runs `read` over it,
// which fills the map (and its error) and asks `read_on` before each
// feature. An open or read failure of the system and a shortage of memory
// become the map's error; the engine's pending error is not touched.
VectorMap read_text_map(const std::string &file_name, const ReadStep &step,
                        const std::function<void(TextFile &, VectorMap &, const ReadOn &read_on)> &read);

}  // namespace engine
