/*
 * Reads ungenerate text line by line into the features of a VectorMap, for a whole-map read
 * through read_text_map and for a feature walk. A header line must hold one or three numbers, and
 * its first item becomes the feature's name. Coordinate lines collect points up to an END line. A
 * labelled header that is followed straight away by another "id,x,y" line is kept as a point, and
 * that line is held back as the next header. Read errors are left in the map's error text, and the
 * features read before them are kept.
 */
#include "vector/ungenerate.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"

namespace engine {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Letter case is ignored by setting the 0x20 bit of each byte, so "END", "End" and "end" all close
// a feature; surrounding blanks, tabs and CRs are dropped first.
bool is_end(std::string_view line) {
    line = trimmed(line);
    return line.size() == 3 && (line[0] | 0x20) == 'e' && (line[1] | 0x20) == 'n' && (line[2] | 0x20) == 'd';
}

std::string line_error(const TextFile &file, const std::string &what) {
    return what + " in line " + std::to_string(file.line_number()) + " of " + shown_name(file.name());
}

// Reads the next line that is not blank; false at the end of the file.
bool next_line(TextFile &file, std::string &line) {
    while (file.read_line(line))
        if (!trimmed(line).empty()) return true;
    return false;
}

MapFeature finished(std::string name, std::vector<MapPoint> points) {
    MapFeature feature;
    feature.name1 = std::move(name);
    if (points.size() == 1)
        feature.kind = FeatureKind::Point;
    else if (points.size() >= 4 && points.front() == points.back())
        feature.kind = FeatureKind::Polygon;
    else
        feature.kind = FeatureKind::Line;
    for (const MapPoint &p : points) feature.box.extend(p);
    feature.parts.push_back(std::move(points));
    return feature;
}

// The name is the header's first item, up to its first comma, blank or tab: "7,36.85,-1.25" gives
// "7".
std::string id_text(std::string_view header) {
    header = trimmed(header);
    const std::size_t end = header.find_first_of(", \t");
    return std::string(header.substr(0, end));
}

void read_features(TextFile &file, VectorMap &map, const ReadOn &read_on) {
    std::string line;
    std::vector<double> numbers;
    std::optional<std::string> pending;  // a header line read ahead
    for (;;) {
        if (!read_on()) return;
        if (!pending) {
            if (!next_line(file, line)) return;  // a missing closing END is forgiven
        } else {
            line = std::move(*pending);
            pending.reset();
        }
        if (is_end(line)) return;
        // The header has been checked as all numbers, so an id that is not a number is refused
        // here rather than read as a name.
        if (!ungenerate_numbers(line, numbers) || (numbers.size() != 1 && numbers.size() != 3)) {
            map.error = line_error(file, "Unreadable feature header");
            return;
        }
        const std::string name = id_text(line);
        std::vector<MapPoint> points;
        const bool labelled = numbers.size() == 3;
        // A header with one number has no label; this point is then only a placeholder and is
        // never added.
        const MapPoint label{labelled ? numbers[1] : 0, labelled ? numbers[2] : 0};
        for (;;) {
            // A file that ends right after a labelled header still yields that header's point, so
            // a point file missing its closing END keeps its last point.
            if (!next_line(file, line)) {
                if (labelled && points.empty()) {
                    add_feature(map, finished(name, {label}));
                    return;
                }
                map.error = line_error(file, "The file ends inside feature " + shown_name(name));
                return;
            }
            if (is_end(line)) break;
            if (!ungenerate_numbers(line, numbers) || numbers.size() > 3) {
                map.error = line_error(file, "Unreadable coordinates");
                return;
            }
            // In a point file, "1,x,y" followed by "2,x,y" makes the second line the next header;
            // the loop picks it up from `pending` without reading again.
            if (numbers.size() == 3 && points.empty() && labelled) {
                // Another "id,x,y" line: the header before it was a point.
                pending = line;
                break;
            }
            if (numbers.size() != 2) {
                map.error = line_error(file, "Unreadable coordinates");
                return;
            }
            points.push_back({numbers[0], numbers[1]});
        }
        if (points.empty()) {
            // A header with one number and only END after it gives no feature.
            if (!labelled) continue;  // an empty feature is passed over
            add_feature(map, finished(name, {label}));
            // With nothing held back, the END just read was the file's closing END after the last
            // point, so reading stops; a polygon ends with its own END and goes on to the next
            // header instead.
            if (!pending) return;  // the END of a point file
            continue;
        }
        // One coordinate line forms neither a line nor a polygon, because finished() would take a
        // single point for a point feature.
        if (points.size() == 1) {
            map.error = line_error(file, "Feature " + shown_name(name) + " has a single point");
            return;
        }
        add_feature(map, finished(name, std::move(points)));
    }
}

}  // namespace

// Commas separate items and blanks or tabs may surround them. A leading comma, two commas in a row
// ("1,,2") or a trailing comma leaves expect_value set and fails. Each number must be followed by
// a blank, a tab, a comma or the end: "3.5x" fails.
bool ungenerate_numbers(std::string_view line, std::vector<double> &numbers) {
    numbers.clear();
    std::string text(trimmed(line));
    const char *p = text.c_str();
    bool expect_value = true;
    while (*p != '\0') {
        if (*p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        if (*p == ',') {
            if (expect_value) return false;  // an empty item
            expect_value = true;
            ++p;
            continue;
        }
        char *end = nullptr;
        const double value = std::strtod(p, &end);
        if (end == p) return false;
        numbers.push_back(value);
        expect_value = false;
        p = end;
        if (*p != '\0' && *p != ' ' && *p != '\t' && *p != ',') return false;
    }
    return !numbers.empty() && !expect_value;
}

VectorMap read_ungenerate_map(const std::string &file_name, const ReadStep &step) {
    return read_text_map(file_name, step, read_features);
}

bool walk_ungenerate_map(OpenMap &map, const FeatureVisit &visit) {
    VectorMap whole;
    // The whole file is read before the first visit, with no read step. If the visit stops the
    // walk, false comes back with no pending error, even when the read ended in an error.
    read_features(map.text, whole, [] { return true; });
    for (const MapFeature &feature : whole.features)
        if (!visit(feature)) return false;
    if (whole.error.empty()) return true;
    set_dll_error(whole.error, map.routine);
    return false;
}

}  // namespace engine
