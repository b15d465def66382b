/*
 * Reads and writes BNA map text one line at a time. To read a feature, bna_read_feature calls
 * bna_read_header, which passes over blank and short lines, converts the chosen line to UTF-8 and
 * hands it to bna_parse_header. It then calls bna_read_point once per counted point, unless the
 * point came on the header line. read_bna_map and walk_bna_map drive bna_read_feature in a loop:
 * the first collects features into a map, the second passes each to a visitor and turns a read
 * error into the pending error.
 */
#include "vector/bna.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "common/text_encoding.h"

namespace engine {
namespace {

// Header lines of this length or shorter are passed over by bna_read_header.
constexpr std::size_t kShortHeaderLine = 4;
// Point lines of this length or shorter with no comma past their first character are passed over
// by bna_read_point.
constexpr std::size_t kShortPointLine = 2;

std::string trimmed(std::string_view text) {
    std::string s(text);
    trim_blanks(s, s.size());
    return s;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view field_between(std::string_view line, std::size_t from, std::size_t to) {
    if (to == std::string_view::npos) to = line.size();
    return line.substr(from, to - from);
}

// A count field: whole numbers and reals truncated toward zero.
int32_t parse_count(std::string_view field) {
    // 1.9 gives 1 and -2.7 gives -2. 0.4 truncates to 0, which is no count, so it gives
    // kBnaMissing like an empty or non-numeric field. The range check comes before the cast, so a
    // huge value never reaches int32_t.
    const std::string text = trimmed(field);
    double value = 0;
    if (text.empty() || !text_to_real(text, value)) return kBnaMissing;
    if (value < -kBnaMaxCount || value > kBnaMaxCount) return kBnaMissing;
    const auto count = static_cast<int32_t>(std::trunc(value));
    return count == 0 ? kBnaMissing : count;
}

// A coordinate of a header line: kept as it was unless the field is a number.
void parse_coordinate(std::string_view field, double &value) {
    const std::string text = trimmed(field);
    double v = 0;
    if (!text.empty() && text_to_real(text, v)) value = v;
}

double parse_point_field(std::string_view field) {
    const std::string field_text = trimmed(field);
    if (field_text.empty()) return 0;
    // A zero goes before a leading point: .5 is 0.5, -.5 is -0.5.
    std::string text;
    text.reserve(field_text.size() + 1);
    // Index where the digits start: 1 after a leading minus, else 0. For "-.5" the minus is
    // copied, a 0 inserted and ".5" appended, giving "-0.5".
    std::size_t point = field_text[0] == '-' ? 1 : 0;
    text.append(field_text, 0, point);
    if (point < field_text.size() && field_text[point] == '.') text.push_back('0');
    text.append(field_text, point, std::string::npos);
    double value = 0;
    // A field text_to_real refuses reads as 0, the same as an empty one.
    if (!text_to_real(text, value)) return 0;
    return value;
}

// Cuts a name for writing, without splitting a UTF-8 character.
std::string_view written_name(std::string_view name) { return utf8_prefix_characters(name, kBnaWrittenName); }

}  // namespace

// Every field is reset first, so a line that stops early leaves the rest missing: with no quote at
// all, name1 is empty, name2 a single blank and the count missing.
void bna_parse_header(std::string_view line, std::size_t max_name, BnaHeader &header) {
    header.name1.clear();
    header.name2.assign(1, ' ');
    header.count = kBnaMissing;
    header.x = kBnaMissing;
    header.y = kBnaMissing;
    constexpr auto npos = std::string_view::npos;

    const std::size_t open1 = line.find('"');
    if (open1 == npos) return;
    // An unclosed first quote takes the rest of the line as the name, because field_between treats
    // npos as the line's end; the count search then starts at the line's end and finds no comma.
    const std::size_t close1 = line.find('"', open1 + 1);
    header.name1 = std::string(utf8_prefix_characters(field_between(line, open1 + 1, close1), max_name));

    std::size_t search = line.size();
    if (close1 != npos) {
        search = close1 + 1;
        const std::size_t open2 = line.find('"', close1 + 1);
        // A second quote that is the line's last character opens no name, so name2 stays a single
        // blank.
        if (open2 != npos && open2 + 1 < line.size()) {
            const std::size_t close2 = line.find('"', open2 + 1);
            header.name2 = std::string(utf8_prefix_characters(field_between(line, open2 + 1, close2), max_name));
            // The count search starts after both names, so commas inside the quotes are never
            // taken as separators.
            search = close2 == npos ? line.size() : close2;
        }
    }

    const std::size_t comma1 = line.find(',', search);
    if (comma1 == npos) return;
    const std::size_t comma2 = line.find(',', comma1 + 1);
    // For "Town","",1,36.8,-1.3 the count field is 1, so the next two fields become x and y.
    header.count = parse_count(field_between(line, comma1 + 1, comma2));
    // Only a count of 1 may carry coordinates; any other count, or nothing after the second comma,
    // leaves x and y missing.
    if (header.count != 1 || comma2 == npos || comma2 + 1 >= line.size()) return;

    const std::size_t comma3 = line.find(',', comma2 + 1);
    parse_coordinate(field_between(line, comma2 + 1, comma3), header.x);
    if (comma3 == npos) return;
    // y ends at the next comma, or at the line's end when there is none.
    parse_coordinate(field_between(line, comma3 + 1, line.find(',', comma3 + 1)), header.y);
}

void bna_read_header(TextFile &file, BnaHeader &header, std::size_t max_name) {
    std::string line, last;
    bool found = false, cut = false;
    for (;;) {
        // A longer line is cut to kBnaLineLength bytes and its rest skipped, so the next read
        // starts on the following line.
        const TextFile::Line read = file.read_line_within(line, kBnaLineLength);
        if (read == TextFile::Line::kEnd) break;
        cut = read == TextFile::Line::kTooLong;
        if (cut) {
            line.resize(kBnaLineLength);
            file.pass_over_line();
        }
        // last keeps the most recent line even when it is short or blank, so at the end of the
        // file that line is still parsed.
        last = std::move(line);
        if (last.size() > kShortHeaderLine && !is_blank(last)) {
            found = true;
            break;
        }
    }
    // The names of a map in any encoding become UTF-8, the line decided on
    // its own (text_encoding.h).
    last = cut ? cut_text_to_utf8(last) : text_to_utf8(last);
    // The cut flag decides the conversion, since a cut line may end inside a UTF-8 character.
    bna_parse_header(last, max_name, header);
    header.line = file.line_number();
    // When no long enough line was found but the last line still gave a count, the map has not
    // ended and the feature is read.
    header.end_of_map = !found && header.count == kBnaMissing;
}

std::string bna_header_text(std::string_view name1, std::string_view name2, int32_t count) {
    std::string line = "\"";
    line += name1;
    line += "\",\"";
    line += name2;
    line += "\",";
    line += std::to_string(count);
    return line;
}

std::string bna_short_number(float value) {
    // Handled apart so that negative zero writes as 0, not as the -0 that to_chars would give.
    if (value == 0.0f) return "0";  // -0 too
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    // The exponent in capitals with at least two digits: 1E+07, 1.5E-05.
    if (const std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
    // No leading zero: 0.5 is .5, -0.5 is -.5.
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return text;
}

std::string bna_short_point_text(float x, float y) { return bna_short_number(x) + "," + bna_short_number(y); }

// Unlike bna_header_text, the names pass through written_name, cut to 18 characters without
// splitting a UTF-8 character.
void bna_write_header(TextFile &file, std::string_view name1, std::string_view name2, int32_t count) {
    std::string line = "\"";
    line += written_name(name1);
    line += "\",\"";
    line += written_name(name2);
    line += "\",";
    line += std::to_string(count);
    file.write_line(line);
}

MapPoint bna_parse_point(std::string_view line) {
    const std::size_t comma = line.find(',');
    // With no comma the whole line is y: "5" gives the point 0, 5.
    if (comma == std::string_view::npos) return {0, parse_point_field(line)};
    return {parse_point_field(line.substr(0, comma)), parse_point_field(line.substr(comma + 1))};
}

bool bna_read_point(TextFile &file, MapPoint &point) {
    std::string line;
    bool any = false;
    while (file.read_line_cut(line, kBnaLineLength)) {
        any = true;
        const std::size_t comma = line.find(',');
        // A line is taken once it is longer than 2 characters or has a comma past its first
        // character: "1,2" is taken, while ",5" and "7" are passed over.
        if (line.size() > kShortPointLine || (comma != std::string::npos && comma >= 1)) break;
    }
    // Nothing was read because the file had ended; the point is set to 0, 0 so the caller never
    // sees a stale value.
    if (!any) {
        point = {0, 0};
        return false;
    }
    point = bna_parse_point(line);
    return true;
}

std::string bna_point_text(int decimals, double x, double y) {
    return real_to_text(0, decimals, true, x) + "," + real_to_text(0, decimals, true, y);
}

void bna_write_point(TextFile &file, int decimals, double x, double y) {
    file.write_line(bna_point_text(decimals, x, y));
}

BnaRead bna_read_feature(TextFile &file, MapFeature &feature, std::string &error, BnaHeader *header_read) {
    BnaHeader own_header;
    // With no header_read a local header is used, so one code path fills either.
    BnaHeader &header = header_read ? *header_read : own_header;
    header = BnaHeader{};
    bna_read_header(file, header);
    if (header.end_of_map) return BnaRead::End;
    if (header.count == kBnaMissing) {
        error = "Unreadable point count in line " + std::to_string(header.line) + " of " + shown_name(file.name());
        return BnaRead::Error;
    }
    feature = MapFeature{};
    feature.name1 = header.name1;
    feature.name2 = header.name2;
    // 1 is a point, a negative count a line and any other a polygon; kBnaMissing was refused
    // above, and parse_count never gives 0.
    feature.kind = header.count == 1 ? FeatureKind::Point : header.count < 0 ? FeatureKind::Line : FeatureKind::Polygon;
    // At most 32700 by parse_count's range, so the reserve stays bounded.
    const int32_t n = std::abs(header.count);
    std::vector<MapPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    // Both coordinates must exceed kBnaMissing + 1, that is -9998; otherwise, including a real
    // coordinate of -9998 or less, the point is read from the next line.
    if (n == 1 && header.x > kBnaMissing + 1 && header.y > kBnaMissing + 1) {
        points.push_back({header.x, header.y});
    } else {
        for (int32_t i = 0; i < n; ++i) {
            MapPoint p;
            if (!bna_read_point(file, p)) {
                error = file.name() + " ends inside feature \"" + feature.name1 + "\" (line " +
                        std::to_string(header.line) + ")";
                return BnaRead::Error;
            }
            points.push_back(p);
        }
    }
    // The box covers every point read, including one taken from the header line.
    for (const MapPoint &p : points) feature.box.extend(p);
    feature.parts.push_back(std::move(points));
    return BnaRead::Feature;
}

VectorMap read_bna_map(const std::string &file_name, const ReadStep &step) {
    // The loop stops at the end of the map, at the first error, whose reason is left in map.error,
    // or when read_on says to stop.
    return read_text_map(file_name, step, [](TextFile &file, VectorMap &map, const ReadOn &read_on) {
        MapFeature feature;
        while (read_on() && bna_read_feature(file, feature, map.error) == BnaRead::Feature)
            add_feature(map, std::move(feature));
    });
}

bool walk_bna_map(OpenMap &map, const FeatureVisit &visit) {
    MapFeature feature;
    std::string error;
    for (;;) {
        // The same feature object is refilled each round; bna_read_feature resets it before
        // filling, so nothing of the previous feature carries over.
        const BnaRead read = bna_read_feature(map.text, feature, error);
        if (read == BnaRead::End) return true;
        if (read == BnaRead::Error) {
            set_dll_error(error, map.routine);
            return false;
        }
        // A false from the visitor ends the walk with false and sets no pending error.
        if (!visit(feature)) return false;
    }
}

}  // namespace engine
