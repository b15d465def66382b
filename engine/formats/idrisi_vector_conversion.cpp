/*
 * Converts between BNA maps and IDRISI vector files in both directions. The export walks the open
 * map and keeps every feature in memory while showing progress. It then checks that points are not
 * mixed with lines or polygons, and only after that writes the features numbered from 1, the end
 * line, and a documentation file with the object type and the union of the feature boxes. The
 * import streams each feature of the vector map straight into BNA text without holding the map.
 * IoError and std::bad_alloc raised inside either conversion are caught and reported as the
 * pending error under that conversion's routine name.
 */
#include "formats/idrisi_vector_conversion.h"

#include <cstdlib>
#include <new>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text.h"
#include "vector/bna.h"
#include "vector/idrisi_vector.h"
#include "vector/vector_formats.h"

namespace engine {
namespace {

constexpr const char *kExportRoutine = "idrisi.bna_to_vec";
constexpr const char *kImportRoutine = "idrisi.vec_to_bna";
constexpr int kImportDecimals = 3;

// The count as the header line gave it: negative for a line.
int32_t header_count(const MapFeature &f) {
    const auto n = static_cast<int32_t>(f.parts.front().size());
    // Only the first part is counted, and a line's count is negated: a line of 4 points gives -4,
    // a polygon of 4 gives 4.
    return f.kind == FeatureKind::Line ? -n : n;
}

// The object type of the whole file, or null (pending error set) when
// points are mixed with lines or polygons.
const char *object_type(const std::vector<MapFeature> &features) {
    const char *type = "polygon";
    for (const MapFeature &f : features) {
        const bool point = f.kind == FeatureKind::Point;
        // Each feature is compared with the first one, so in a map that begins with a polygon, the
        // first point met is the feature named in the refusal.
        if (point != (features.front().kind == FeatureKind::Point)) {
            set_dll_error("Feature \"" + f.name1 + "\" is a " + feature_kind_text(f.kind) +
                              " but the map began with a " + feature_kind_text(features.front().kind) +
                              ": an IDRISI vector file holds points or lines and polygons, not both",
                          kExportRoutine);
            return nullptr;
        }
        if (point) type = "point";
        // Once a line is seen the type stays "line", since a later polygon never resets it; a map
        // of no features yields "polygon".
        if (f.kind == FeatureKind::Line) type = "line";
    }
    return type;
}

}  // namespace

void bna_to_vec(OpenMap &map, TextFile &vec, TextFile &documentation) {
    try {
        std::vector<MapFeature> features;
        map.routine = kExportRoutine;
        // Features are gathered before anything is written, so a mixed map is refused with both
        // output files still unwritten by this routine.
        const bool read = map.format->walk(map, [&](const MapFeature &feature) {
            if (run_away_status(feature.name1 + " " + feature.name2 + " " + std::to_string(header_count(feature))))
                return false;
            features.push_back(feature);
            return true;
        });
        // The lambda returns false when run_away_status asks to stop, and that stop, like a read
        // failure, ends the export before writing.
        if (!read) return;
        const char *type = object_type(features);
        if (!type) return;
        MapBox bounds;
        int32_t number = 0;
        for (const MapFeature &f : features) {
            write_vec_feature(vec, ++number, f.parts.front());
            bounds.extend(f.box);
        }
        write_vec_end(vec);
        write_vec_documentation(documentation, type, bounds);
    } catch (const IoError &) {
        error_from_exception(kExportRoutine);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory to hold the map", kExportRoutine);
    }
}

void vec_to_bna(OpenMap &vec, TextFile &bna) {
    try {
        vec.routine = kImportRoutine;
        vec.format->walk(vec, [&](const MapFeature &feature) {
            const std::vector<MapPoint> &points = feature.parts.front();
            const auto count = static_cast<int32_t>(points.size());
            if (run_away_status(feature.name1 + " " + std::to_string(count))) return false;
            // Checked before the header is written, so a refused feature leaves no partial BNA
            // feature behind; earlier features stay written.
            if (count > kBnaMaxCount) {
                set_dll_error("Feature " + feature.name1 + " has " + std::to_string(count) +
                                  " points; a BNA feature holds at most " + std::to_string(kBnaMaxCount),
                              kImportRoutine);
                return false;
            }
            // The second BNA name is a single space, and the first is the feature's name1.
            bna_write_header(bna, feature.name1, " ", header_count(feature));
            for (const MapPoint &p : points) bna_write_point(bna, kImportDecimals, p.x, p.y);
            return true;
        });
    } catch (const IoError &) {
        error_from_exception(kImportRoutine);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for a feature", kImportRoutine);
    }
}

}  // namespace engine
