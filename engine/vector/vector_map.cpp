/*
 * Widens bounding boxes, names feature kinds and runs a text map reader over an opened file.
 * read_text_map finds the file's size, wraps the stream in a TextFile and passes the reader a
 * read_on closure. That closure reports the stream's byte position to the caller's step and
 * records a stop. Exceptions from the reader become the map's error text, so the features read
 * before the failure stay in the map.
 */
#include "vector/vector_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "common/engine_error.h"
#include "common/shown_name.h"
#include "common/system_reason.h"

namespace engine {

void MapBox::extend(const MapPoint &p) {
    // The first point sets all four bounds. Otherwise the default zeros would pull every box to
    // include the origin: a single point (5,7) would give the box 0..5 by 0..7.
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
    // An empty box, such as that of a feature without geometry, leaves the map's box unchanged.
    if (!b.valid) return;
    extend(MapPoint{b.xmin, b.ymin});
    extend(MapPoint{b.xmax, b.ymax});
}

const char *feature_kind_text(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::Point:
            return "point";
        case FeatureKind::Line:
            return "line";
        case FeatureKind::Polygon:
            return "polygon";
        case FeatureKind::None:
            break;
    }
    return "feature without geometry";
}

void add_feature(VectorMap &map, MapFeature feature) {
    map.box.extend(feature.box);
    map.features.push_back(std::move(feature));
}

VectorMap read_text_map(const std::string &file_name, const ReadStep &step,
                        const std::function<void(TextFile &, VectorMap &, const ReadOn &read_on)> &read) {
    VectorMap map;
    std::FILE *stream = open_regular_input(file_name);
    if (!stream) {
        map.error = with_reason("Unable to open file " + file_name, refusal_reason(file_name));
        return map;
    }
    struct stat st {};
    // When fstat fails, size is 0, and read_on then reports 0 done of 0.
    const int64_t size = ::fstat(::fileno(stream), &st) == 0 ? int64_t(st.st_size) : 0;
    TextFile file;
    AdoptText(file, stream, file_name);
    // The stream's own position counts what the reader took through the
    // file's buffer.
    const ReadOn read_on = [&]() {
        if (!step) return true;
        const off_t at = ::ftello(stream);
        // A negative position from ftello, or an unknown size, is reported as 0.
        if (step(size > 0 && at >= 0 ? int64_t(at) : 0, size)) return true;
        map.stopped = true;
        return false;
    };
    try {
        read(file, map, read_on);
    } catch (const LineTooLong &e) {
        // The LineTooLong text is kept as it is; the other failures get the file's name put in
        // front.
        map.error = e.what();  // names the file and the line
    } catch (const IoError &e) {
        map.error = "Error reading " + shown_name(file_name) + ": " + e.what();
    } catch (const std::bad_alloc &) {
        map.error = "Not enough memory to read " + shown_name(file_name);
    }
    return map;
}

}  // namespace engine
