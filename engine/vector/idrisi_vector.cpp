#include "vector/idrisi_vector.h"

#include <charconv>
#include <new>

#include "common/companion.h"
#include "common/engine_error.h"
#include "common/text.h"

namespace engine {
namespace {

constexpr int kField = 10;
constexpr int kDecimals = 5;
constexpr std::size_t kLineLength = 255;

// Hands out the blank-separated numbers of the text, line after line.
class VecTokens {
public:
    explicit VecTokens(TextFile &file) : file_(file) {}

    // The next token; false at the end of the file.
    bool next(std::string &token) {
        for (;;) {
            while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
            if (pos_ < line_.size()) break;
            if (!file_.read_line(line_, kLineLength)) return false;
            pos_ = 0;
        }
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
        token = line_.substr(start, pos_ - start);
        return true;
    }
    void skip_line() { pos_ = line_.size(); }
    int64_t line() const { return file_.line_number(); }

private:
    TextFile &file_;
    std::string line_;
    std::size_t pos_ = 0;
};

bool to_int(const std::string &token, int32_t &value) {
    const char *first = token.data(), *last = token.data() + token.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

std::string at_line(const VecTokens &tokens, const TextFile &file) {
    return " in line " + std::to_string(tokens.line()) + " of " + file.name();
}

std::string bound_line(const char *label, double value) {
    return std::string(label) + real_to_text(kField, kDecimals, false, value);
}

std::string coordinate_field(double value) {
    std::string text = real_to_text(kField, kDecimals, false, value);
    return text.size() >= static_cast<std::size_t>(kField) && text[0] != ' ' ? " " + text : text;
}

}  // namespace

std::string vec_documentation_name(const std::string &vector_name) {
    return replace_extension(vector_name, ".dvc");
}

std::string vec_point_line(double x, double y) {
    std::string line = real_to_text(kField, kDecimals, false, x);
    line += coordinate_field(y);
    return line;
}

void write_vec_feature(TextFile &file, int32_t number, const std::vector<MapPoint> &points) {
    file.write_line(int_to_text(number, kField, false) + int_to_text(static_cast<int32_t>(points.size()), kField, false));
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

VecRead read_vec_feature(TextFile &file, int32_t &number, std::vector<MapPoint> &points, std::string &error) {
    VecTokens tokens(file);
    points.clear();
    std::string first, second;
    if (!tokens.next(first)) return VecRead::End;
    int32_t count = 0;
    if (!tokens.next(second) || !to_int(first, number) || !to_int(second, count)) {
        error = "Unreadable feature number or point count" + at_line(tokens, file);
        return VecRead::Error;
    }
    tokens.skip_line();
    if (count == 0) return VecRead::End;
    if (count < 0) {
        error = "Negative point count " + second + at_line(tokens, file);
        return VecRead::Error;
    }
    for (int32_t i = 0; i < count; ++i) {
        MapPoint p;
        if (!tokens.next(first) || !tokens.next(second)) {
            error = file.name() + " ends inside feature " + std::to_string(number);
            return VecRead::Error;
        }
        if (!text_to_real(first, p.x) || !text_to_real(second, p.y)) {
            error = "Unreadable point " + first + " " + second + at_line(tokens, file);
            return VecRead::Error;
        }
        tokens.skip_line();
        points.push_back(p);
    }
    return VecRead::Feature;
}

VectorMap read_vec_map(const std::string &file_name) {
    VectorMap map;
    std::FILE *stream = std::fopen(file_name.c_str(), "rb");
    if (!stream) {
        map.error = "Unable to open file " + file_name;
        return map;
    }
    TextFile file;
    AdoptText(file, stream, file_name);
    try {
        int32_t number = 0;
        std::vector<MapPoint> points;
        while (read_vec_feature(file, number, points, map.error) == VecRead::Feature) {
            MapFeature f;
            f.name1 = std::to_string(number);
            f.kind = points.size() == 1            ? FeatureKind::Point
                     : points.front() == points.back() ? FeatureKind::Polygon
                                                       : FeatureKind::Line;
            for (const MapPoint &p : points) f.box.extend(p);
            f.parts.push_back(std::move(points));
            add_feature(map, std::move(f));
        }
    } catch (const IoError &e) {
        map.error = "Error reading " + file_name + ": " + e.what();
    } catch (const std::bad_alloc &) {
        map.error = "Not enough memory to read " + file_name;
    }
    return map;
}

}  // namespace engine
