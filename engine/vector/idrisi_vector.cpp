/*
 * Formats and parses vector text files of numbered features, and writes their .dvc documentation
 * files. read_vec_feature is the only parser. read_vec_map runs it through read_text_map and
 * leaves any error in the map. walk_vec_map hands each feature to a visitor and turns an error
 * into the pending error under the map's routine. Both build features with vec_feature, so the two
 * paths classify and name features alike.
 */
#include "vector/idrisi_vector.h"

#include <new>
#include <utility>

#include "common/companion.h"
#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/text.h"

namespace engine {
namespace {

// Every number is right-aligned in this many characters; coordinates and bounds carry kDecimals
// decimals.
constexpr int kField = 10;
constexpr int kDecimals = 5;

std::string at_line(const ValueReader &values) {
    return " in line " + std::to_string(values.line()) + " of " + shown_name(values.name());
}

std::string bound_line(const char *label, double value) {
    return std::string(label) + real_to_text(kField, kDecimals, false, value);
}

std::string coordinate_field(double value) {
    std::string text = real_to_text(kField, kDecimals, false, value);
    // Only a text that fills the field and starts with something other than a blank gets the extra
    // blank, so a wide y stays apart from x; the field then grows to 11 or more characters.
    return text.size() >= static_cast<std::size_t>(kField) && text[0] != ' ' ? " " + text : text;
}

}  // namespace

std::string vec_documentation_name(const std::string &vector_name) { return replace_extension(vector_name, ".dvc"); }

std::string vec_point_line(double x, double y) {
    // x starts the line and needs no separating blank, so it takes the plain field.
    std::string line = real_to_text(kField, kDecimals, false, x);
    line += coordinate_field(y);
    return line;
}

void write_vec_feature(TextFile &file, int32_t number, const std::vector<MapPoint> &points) {
    file.write_line(int_to_text(number, kField, false) +
                    int_to_text(static_cast<int32_t>(points.size()), kField, false));
    for (const MapPoint &p : points) file.write_line(vec_point_line(p.x, p.y));
}

void write_vec_end(TextFile &file) { file.write_line(int_to_text(0, kField, false) + int_to_text(0, kField, false)); }

void write_vec_documentation(TextFile &file, const char *object_type, const MapBox &bounds) {
    const MapBox b = bounds.empty() ? MapBox{360, 90, -360, -90, true} : bounds;
    file.write_line("file title  : ATLAS bna file");
    file.write_line("id type     : integer");
    file.write_line("file type   : ascii");
    file.write_line(std::string("object type : ") + object_type);
    file.write_line("ref. system : lat/long");
    file.write_line("ref. units  : deg");
    file.write_line("unit dist.  : 1.000");
    file.write_line(bound_line("min. x      : ", b.xmin));
    file.write_line(bound_line("max. x      : ", b.xmax));
    file.write_line(bound_line("min. y      : ", b.ymin));
    file.write_line(bound_line("max. y      : ", b.ymax));
    file.write_line("pos-n error : unknown");
    file.write_line("resolution  : unknown");
}

VecRead read_vec_feature(ValueReader &values, int32_t &number, std::vector<MapPoint> &points, std::string &error) {
    points.clear();
    std::string first, second;
    // The first value is read alone so that running out here means End, while running out after
    // the number is an Error.
    if (!values.next(first)) return VecRead::End;
    int32_t count = 0;
    if (!values.next(second) || !text_to_int32(first, number) || !text_to_int32(second, count)) {
        error = "Unreadable feature number or point count" + at_line(values);
        return VecRead::Error;
    }
    // Skipped before the count is checked, so the end line's remainder is passed over too.
    values.skip_line();
    // A count of 0 is the end line whatever its feature number.
    if (count == 0) return VecRead::End;
    if (count < 0) {
        error = "Negative point count " + second + at_line(values);
        return VecRead::Error;
    }
    // points was cleared on entry, so after an Error it holds only the points read before the
    // failure.
    for (int32_t i = 0; i < count; ++i) {
        MapPoint p;
        if (!values.next(first) || !values.next(second)) {
            // The file has ended, so the feature number rather than a line locates the failure.
            error = values.name() + " ends inside feature " + std::to_string(number);
            return VecRead::Error;
        }
        if (values.too_long() || !text_to_real(first, p.x) || !text_to_real(second, p.y)) {
            error = "Unreadable point " + first + " " + second + at_line(values);
            return VecRead::Error;
        }
        values.skip_line();
        points.push_back(p);
    }
    return VecRead::Feature;
}

namespace {

// A feature of the vector file: a polygon when its last point equals its
// first, a point when it has one point, else a line.
MapFeature vec_feature(int32_t number, std::vector<MapPoint> &&points) {
    MapFeature f;
    f.name1 = std::to_string(number);
    // points is never empty here, because read_vec_feature returns Feature only for a positive
    // count, so front() and back() are valid; a two-point feature with equal ends becomes a
    // polygon.
    f.kind = points.size() == 1                ? FeatureKind::Point
             : points.front() == points.back() ? FeatureKind::Polygon
                                               : FeatureKind::Line;
    for (const MapPoint &p : points) f.box.extend(p);
    f.parts.push_back(std::move(points));
    return f;
}

}  // namespace

VectorMap read_vec_map(const std::string &file_name, const ReadStep &step) {
    return read_text_map(file_name, step, [](TextFile &file, VectorMap &map, const ReadOn &read_on) {
        ValueReader values(file);
        int32_t number = 0;
        std::vector<MapPoint> points;
        // read_on is asked before each feature; a refusal ends the loop with no error, while an
        // Error leaves its reason in map.error.
        while (read_on() && read_vec_feature(values, number, points, map.error) == VecRead::Feature)
            add_feature(map, vec_feature(number, std::move(points)));
    });
}

bool walk_vec_map(OpenMap &map, const FeatureVisit &visit) {
    ValueReader values(map.text);
    int32_t number = 0;
    std::vector<MapPoint> points;
    std::string error;
    for (;;) {
        switch (read_vec_feature(values, number, points, error)) {
            case VecRead::End:
                return true;
            case VecRead::Error:
                set_dll_error(error, map.routine);
                return false;
            case VecRead::Feature:
                // A visitor returning false ends the walk with false without setting any error.
                if (!visit(vec_feature(number, std::move(points)))) return false;
                break;
        }
    }
}

}  // namespace engine
