/*
 * Reads point files line by line: read_point_file opens the path and hands the open file to
 * read_points, which takes each line up to kMaxPointLine, skips blank ones, splits the rest with
 * split_fields and turns the fields into a Point with point_of. The first non-blank line that
 * fails either stage is skipped as a header. A later failure ends the read with the matching code
 * from the caller's PointFileCodes.
 */
#include "point_file.h"

#include <string_view>

#include "common/files.h"
#include "common/pending_error.h"

namespace ucal32 {
namespace {

// Splits the line at the delimiter; false when the line has no delimiter.
bool split_fields(std::string_view line, char delimiter, std::vector<std::string_view> &fields) {
    fields.clear();
    if (delimiter == ',') {
        // With commas, every piece counts, empty ones included: "1,,2" gives the fields "1", ""
        // and "2".
        if (line.find(',') == std::string_view::npos) return false;
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = line.find(',', start);
            fields.push_back(trim_blanks(line.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return true;
    }
    // Runs of blanks and tabs count as one gap, and a line with a single field counts as having no
    // delimiter.
    std::string_view rest = trim_blanks(line);
    while (!rest.empty()) {
        std::size_t gap = rest.find_first_of(" \t");
        fields.push_back(rest.substr(0, gap));
        if (gap == std::string_view::npos) break;
        rest = trim_blanks(rest.substr(gap));
    }
    return fields.size() > 1;
}

// The point of a line's fields; false when they do not start with three
// numbers (the third may be missing).
bool point_of(const std::vector<std::string_view> &fields, const MissingValue &missing, Point &point) {
    if (fields.size() < 3) return false;
    if (!parse_number(fields[0], point.lon) || !parse_number(fields[1], point.lat)) return false;
    // The missing value is matched before any parsing, so a missing value that is itself a number
    // still leaves the point without one.
    if (missing.matches(fields[2])) {
        point.has_number = false;
        point.number = 0;
        return true;
    }
    point.has_number = parse_number(fields[2], point.number);
    return point.has_number;
}

}  // namespace

bool delimiter_of(const char *text, char &delimiter) {
    std::string_view t = text ? text : "";
    if (t != "," && t != " ") return false;
    delimiter = t[0];
    return true;
}

int read_point_file(const std::string &path, char delimiter, const MissingValue &missing, const PointFileCodes &codes,
                    std::vector<Point> &points) {
    points.clear();
    engine::TextFile file;
    if (!engine::OpenText(file, path, engine::kRead)) {
        // The engine's pending error is cleared so that the caller sees only the file's own code.
        engine::clear_dll_error();
        return codes.no_file;
    }
    return read_points(file, delimiter, missing, codes, points);
}

int read_points(engine::TextFile &file, char delimiter, const MissingValue &missing, const PointFileCodes &codes,
                std::vector<Point> &points) {
    points.clear();
    std::string line;
    std::vector<std::string_view> fields;
    bool first = true;
    for (;;) {
        const engine::TextFile::Line read = file.read_line_within(line, kMaxPointLine);
        if (read == engine::TextFile::Line::kEnd) break;
        if (read == engine::TextFile::Line::kTooLong) return codes.bad_line;
        if (trim_blanks(line).empty()) continue;
        // Only the first non-blank line may be a header; blank lines before it do not use up that
        // chance.
        bool was_first = first;
        first = false;
        Point point;
        if (!split_fields(line, delimiter, fields)) {
            if (was_first) continue;  // a header of one word
            return codes.no_delimiter;
        }
        if (!point_of(fields, missing, point)) {
            if (was_first) continue;
            return codes.bad_line;
        }
        points.push_back(point);
    }
    // A file of only blank lines, or only a header, answers with the empty code.
    return points.empty() ? codes.empty : 0;
}

}  // namespace ucal32
