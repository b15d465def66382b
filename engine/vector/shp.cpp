/*
 * Encodes and decodes the main file of a shape set. File and record headers hold big-endian
 * integers, record contents are little-endian, and lengths count 16-bit words. read_shape_map
 * reads a whole file through stdio, stops at the first bad record with the reason in the map, then
 * names features from the .dbf table beside it. walk_shape_map streams records from an open
 * BinaryFile to a visitor and sets the pending error instead. Both decode records through
 * read_content and decode_record and build features with feature_of. Each writer emits one header,
 * record or index entry, passing its own message and routine to file_write_exactly.
 */
#include "vector/shp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "common/byte_order.h"
#include "common/companion.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/text_encoding.h"
#include "file_safety/file_set.h"
#include "vector/dbf.h"

namespace engine {
namespace {

// A point record: the type's 4 bytes, then x and y as two 8-byte doubles.
constexpr std::size_t kPointBytes = 20;
constexpr int64_t kMultiPointFixed = 40;  // type, box, number of points
// The part start indices, 4 bytes each, follow at this offset, then 16 bytes per point.
constexpr int64_t kPartsFixed = 44;       // type, box, number of parts and of points

// NoMemory is kept apart from Failed so ReadShapeRecord can report the record's size.
enum class ContentRead { Ok, Failed, NoMemory };

struct TypeNames {
    const char *message;
    const char *routine;
};

// Unknown types get the generic record names, including -1 when not even the type could be read.
TypeNames read_names(int32_t type) {
    switch (type) {
        case kPointShape:
            return {"Error reading point shape", "shp.ReadPointShape"};
        case kMultiPointShape:
            return {"Error reading multi-point shape", "shp.ReadMultiPointShape"};
        case kArcShape:
            return {"Error reading arc shape", "shp.ReadArcShape"};
        case kPolygonShape:
            return {"Error reading polygon shape", "shp.ReadPolygonShape"};
        default:
            return {"Error reading shape record", "shp.ReadShapeRecord"};
    }
}

// The braces fill ShapeBox in member order, which must be xmin, ymin, xmax, ymax, the order
// store_box writes by name.
ShapeBox load_box(const uint8_t *b) {
    return {load_f64le(b), load_f64le(b + 8), load_f64le(b + 16), load_f64le(b + 24)};
}

void store_box(uint8_t *b, const ShapeBox &box) {
    store_f64le(b, box.xmin);
    store_f64le(b + 8, box.ymin);
    store_f64le(b + 16, box.xmax);
    store_f64le(b + 24, box.ymax);
}

// Each point takes 16 bytes, x then y; the caller has already checked that n points fit.
void load_points(const uint8_t *b, std::size_t n, std::vector<MapPoint> &points) {
    points.resize(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = {load_f64le(b + 16 * i), load_f64le(b + 16 * i + 8)};
}

// Decodes a record's content by its own type. False when the content is too
// short for its counts or the part indices are out of order.
bool decode_record(const uint8_t *b, std::size_t size, ShapeRecord &r) {
    // Reset first so a failed decode leaves no fields of an earlier record.
    r = ShapeRecord{};
    if (size < 4) return false;
    r.shape_type = load_i32le(b);
    switch (r.shape_type) {
        case kPointShape:
            if (size < kPointBytes) return false;
            load_points(b + 4, 1, r.points);
            r.box = {r.points[0].x, r.points[0].y, r.points[0].x, r.points[0].y};
            return true;
        case kMultiPointShape: {
            if (static_cast<int64_t>(size) < kMultiPointFixed) return false;
            r.box = load_box(b + 4);
            // n is widened to 64 bits so 16 * n cannot overflow; three points, for example, need
            // 40 + 48 = 88 bytes.
            const int64_t n = load_i32le(b + 36);
            if (n < 0 || kMultiPointFixed + 16 * n > static_cast<int64_t>(size)) return false;
            load_points(b + kMultiPointFixed, static_cast<std::size_t>(n), r.points);
            return true;
        }
        case kArcShape:
        case kPolygonShape: {
            if (static_cast<int64_t>(size) < kPartsFixed) return false;
            r.box = load_box(b + 4);
            const int64_t parts = load_i32le(b + 36), points = load_i32le(b + 40);
            // One part of four points, for example, needs 44 + 4 + 64 = 112 bytes.
            if (parts < 0 || points < 0 || kPartsFixed + 4 * parts + 16 * points > static_cast<int64_t>(size))
                return false;
            r.parts.resize(static_cast<std::size_t>(parts));
            int32_t previous = 0;
            for (std::size_t i = 0; i < r.parts.size(); ++i) {
                r.parts[i] = load_i32le(b + kPartsFixed + 4 * i);
                // Part starts must not decrease and may not pass the point count; previous
                // starting at 0 also rejects a negative first start. shape_parts slices the points
                // by these indices and depends on this order.
                if (r.parts[i] < previous || r.parts[i] > points) return false;
                previous = r.parts[i];
            }
            load_points(b + kPartsFixed + 4 * parts, static_cast<std::size_t>(points), r.points);
            return true;
        }
        // Nothing is loaded, so such a record has no points, parts or box.
        default:
            return true;  // a null record, or a type the caller refuses
    }
}

// -1 when the position or the size is unknown, which read_content treats as a failure.
int64_t bytes_left(std::FILE *f) {
    struct stat st {};
    const off_t at = ::ftello(f);
    if (at < 0 || ::fstat(::fileno(f), &st) != 0) return -1;
    return st.st_size - at;
}

// Reads and decodes the content of one record, `left` bytes of the file
// being still unread (-1: unknown); on failure `record` holds the record's
// type when at least that could be read.
ContentRead read_content(std::FILE *f, int32_t content_length, int64_t left, ShapeRecord &record) {
    record = ShapeRecord{};
    record.shape_type = -1;
    // content_length counts 16-bit words, so the 10 words of a point record are 20 bytes; a
    // negative length fails here.
    const int64_t bytes = 2 * static_cast<int64_t>(content_length);
    if (bytes < 0 || left < 0) return ContentRead::Failed;
    // A length claiming more than the file still holds is refused before any buffer is sized by
    // it; only the type is read, for the message.
    if (bytes > left) {
        uint8_t type[4];
        if (left >= 4 && std::fread(type, 1, 4, f) == 4) record.shape_type = load_i32le(type);
        return ContentRead::Failed;
    }
    std::vector<uint8_t> content;
    try {
        content.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc &) {
        return ContentRead::NoMemory;
    }
    if (std::fread(content.data(), 1, content.size(), f) != content.size()) return ContentRead::Failed;
    if (!decode_record(content.data(), content.size(), record)) {
        // decode_record reset the record, so the type is taken again for the caller's message.
        record.shape_type = content.size() >= 4 ? load_i32le(content.data()) : -1;
        return ContentRead::Failed;
    }
    return ContentRead::Ok;
}

// Sets no error: each caller words its own message.
bool read_record_header(std::FILE *f, int32_t &number, int32_t &content_length) {
    uint8_t b[kShapeRecordHeaderSize];
    if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
    number = load_i32be(b);
    content_length = load_i32be(b + 4);
    return true;
}

// An arc or polygon, field by field, each failure naming its field.
bool write_parts_record(BinaryFile &file, const ShapeRecord &r, const std::string &kind, const char *routine) {
    // Messages read, for example, Error writing ArcShape.Box to file.
    auto failed = [&](const char *field) { return "Error writing " + kind + "." + field + " to file"; };
    uint8_t fixed[kPartsFixed];
    store_i32le(fixed, r.shape_type);
    store_box(fixed + 4, r.box);
    store_i32le(fixed + 36, static_cast<int32_t>(r.parts.size()));
    store_i32le(fixed + 40, static_cast<int32_t>(r.points.size()));
    std::vector<uint8_t> parts(4 * r.parts.size()), points(16 * r.points.size());
    for (std::size_t i = 0; i < r.parts.size(); ++i) store_i32le(&parts[4 * i], r.parts[i]);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        store_f64le(&points[16 * i], r.points[i].x);
        store_f64le(&points[16 * i + 8], r.points[i].y);
    }
    // The content is built whole but written in six pieces so each failure names its field; the &&
    // chain stops at the first failure.
    return file_write_exactly(file, fixed, 4, failed("ShapeType"), routine) &&
           file_write_exactly(file, fixed + 4, 32, failed("Box"), routine) &&
           file_write_exactly(file, fixed + 36, 4, failed("NumParts"), routine) &&
           file_write_exactly(file, fixed + 40, 4, failed("NumPoints"), routine) &&
           file_write_exactly(file, parts.data(), parts.size(), failed("Parts"), routine) &&
           file_write_exactly(file, points.data(), points.size(), failed("Points"), routine);
}

// The record number names the feature until name_by_table may replace it. A multi-point becomes
// one one-point part per point; null and other types give a feature of default kind with no parts
// and an empty box.
MapFeature feature_of(const ShapeRecord &r, int64_t number) {
    MapFeature f;
    f.name1 = std::to_string(number);
    switch (r.shape_type) {
        case kPointShape:
        case kMultiPointShape:
            f.kind = FeatureKind::Point;
            for (const MapPoint &p : r.points) f.parts.push_back({p});
            break;
        case kArcShape:
        case kPolygonShape:
            f.kind = r.shape_type == kArcShape ? FeatureKind::Line : FeatureKind::Polygon;
            f.parts = shape_parts(r);
            break;
        default:
            break;
    }
    for (const MapPoint &p : r.points) f.box.extend(p);
    return f;
}

// The text without the spaces that pad it at either end.
std::string without_padding(const std::string &text) {
    // Only blanks are trimmed, not tabs: "  Main  " gives "Main", and an all-blank text gives an
    // empty one.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Names the features by the first text field of the dBase table beside the
// main file, record for record; a feature whose field is blank, or that has
// no record, keeps its number. A missing or unreadable table names nothing.
// Each field is read as UTF-8 where valid, else as Latin-1.
void name_by_table(VectorMap &map, const std::string &file_name) {
    const DbfTable table = read_dbf_table(find_companion(replace_extension(file_name, ".dbf")));
    std::size_t field = 0;
    while (field < table.fields.size() && table.fields[field].type != 'C') ++field;
    if (field == table.fields.size()) return;
    // Features and table records are paired by position; the shorter of the two bounds the loop.
    for (std::size_t i = 0; i < map.features.size() && i < table.records.size(); ++i) {
        const std::vector<std::string> &values = table.records[i].values;
        if (field >= values.size()) continue;
        std::string name = text_to_utf8(without_padding(values[field]));
        if (!name.empty()) map.features[i].name1 = std::move(name);
    }
}

}  // namespace

// A null record counts as handled and becomes a feature with no parts.
bool is_handled_shape_type(int32_t type) {
    return type == kNullShape || type == kPointShape || type == kMultiPointShape || type == kArcShape ||
           type == kPolygonShape;
}

std::array<uint8_t, kShapeHeaderSize> encode_shape_header(const ShapeFileHeader &h) {
    std::array<uint8_t, kShapeHeaderSize> b{};
    // Bytes 4 to 23 stay zero; only the file code and length are big-endian, the rest
    // little-endian.
    store_i32be(&b[0], h.file_code);
    store_i32be(&b[24], h.file_length);
    store_i32le(&b[28], h.version);
    store_i32le(&b[32], h.shape_type);
    store_box(&b[36], h.box);
    store_f64le(&b[68], h.zmin);
    store_f64le(&b[76], h.zmax);
    store_f64le(&b[84], h.mmin);
    store_f64le(&b[92], h.mmax);
    return b;
}

// The inverse of encode_shape_header; bytes 4 to 23 are not read.
ShapeFileHeader decode_shape_header(const uint8_t *b) {
    ShapeFileHeader h;
    h.file_code = load_i32be(b);
    h.file_length = load_i32be(b + 24);
    h.version = load_i32le(b + 28);
    h.shape_type = load_i32le(b + 32);
    h.box = load_box(b + 36);
    h.zmin = load_f64le(b + 68);
    h.zmax = load_f64le(b + 76);
    h.mmin = load_f64le(b + 84);
    h.mmax = load_f64le(b + 92);
    return h;
}

int64_t shape_content_words(const ShapeRecord &r) {
    const auto points = static_cast<int64_t>(r.points.size());
    // Words of content, two bytes each, matching decode_record's sizes: a point's 10 words are 20
    // bytes, and an arc with one part of four points takes 22 + 2 + 32 = 56 words, the 112 bytes
    // decode_record requires. Other types count only the 4-byte type.
    switch (r.shape_type) {
        case kPointShape:
            return 10;
        case kMultiPointShape:
            return 20 + 8 * points;
        case kArcShape:
        case kPolygonShape:
            return 22 + 2 * static_cast<int64_t>(r.parts.size()) + 8 * points;
        default:
            return 2;
    }
}

std::vector<std::vector<MapPoint>> shape_parts(const ShapeRecord &r) {
    std::vector<std::vector<MapPoint>> parts;
    // With no part index or one, every point forms one part and the index itself is not used.
    if (r.parts.size() <= 1) {
        if (!r.points.empty()) parts.push_back(r.points);
        return parts;
    }
    // Part p runs from its start to the next start, and the last part to the end of the points;
    // parts {0, 3} over 5 points give [0, 3) and [3, 5). Empty slices are dropped. Indices must
    // not decrease nor pass the point count, as decode_record ensures.
    for (std::size_t p = 0; p < r.parts.size(); ++p) {
        const auto first = static_cast<std::size_t>(r.parts[p]);
        const std::size_t end = p + 1 < r.parts.size() ? static_cast<std::size_t>(r.parts[p + 1]) : r.points.size();
        if (end > first)
            parts.emplace_back(r.points.begin() + static_cast<std::ptrdiff_t>(first),
                               r.points.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return parts;
}

bool ReadShapeFileHeader(BinaryFile &file, ShapeFileHeader &header) {
    uint8_t b[kShapeHeaderSize];
    // file_read_exactly gets this message and routine for a short read.
    if (!file_read_exactly(file, b, sizeof b, "Error reading shape file header", "shp.ReadShapeFileHeader"))
        return false;
    header = decode_shape_header(b);
    return true;
}

bool ReadShapeRecordHeader(BinaryFile &file, int32_t &number, int32_t &content_length) {
    // The pending error is set here, as read_record_header sets none.
    if (read_record_header(file.handle(), number, content_length)) return true;
    set_dll_error("Error reading shape record header", "shp.ReadShapeRecordHeader");
    return false;
}

bool ReadShapeRecord(BinaryFile &file, int32_t content_length, ShapeRecord &record) {
    // The remaining bytes are measured again for each record, which keeps read_content from
    // allocating past the end of the file.
    const ContentRead read = read_content(file.handle(), content_length, bytes_left(file.handle()), record);
    if (read == ContentRead::Ok) return true;
    const TypeNames names = read_names(record.shape_type);
    // The size is given in bytes, twice the word count.
    if (read == ContentRead::NoMemory)
        set_dll_error(
            "Not enough memory for a shape record of " + std::to_string(2 * int64_t{content_length}) + " bytes",
            names.routine);
    else
        set_dll_error(names.message, names.routine);
    return false;
}

bool WriteShapeFileHeader(BinaryFile &file, const ShapeFileHeader &header) {
    const auto b = encode_shape_header(header);
    return file_write_exactly(
        file, b.data(), b.size(), "Error writing shape file header to file", "shp.WriteShapeFileHeader");
}

bool WriteShapeRecordHeader(BinaryFile &file, int32_t number, int32_t content_length) {
    uint8_t b[kShapeRecordHeaderSize];
    store_i32be(b, number);
    store_i32be(b + 4, content_length);
    return file_write_exactly(
        file, b, sizeof b, "Error writing shape record header to file.", "shp.WriteShapeRecordHeader");
}

bool WritePointShape(BinaryFile &file, const ShapeRecord &point) {
    uint8_t b[kPointBytes];
    store_i32le(b, kPointShape);
    // A record without points writes a default MapPoint; a point record carries no box.
    const MapPoint p = point.points.empty() ? MapPoint{} : point.points[0];
    store_f64le(b + 4, p.x);
    store_f64le(b + 12, p.y);
    return file_write_exactly(file, b, sizeof b, "Error writing point shape to file", "shp.WritePointShape");
}

bool WriteArcShape(BinaryFile &file, const ShapeRecord &arc) {
    return write_parts_record(file, arc, "ArcShape", "shp.WriteArcShape");
}

bool WritePolygonShape(BinaryFile &file, const ShapeRecord &polygon) {
    return write_parts_record(file, polygon, "PolygonShape", "WritePolygonShape");
}

// Both numbers are big-endian, like a record header.
bool WriteIndex(BinaryFile &file, int32_t offset, int32_t content_length) {
    uint8_t b[8];
    store_i32be(b, offset);
    store_i32be(b + 4, content_length);
    return file_write_exactly(file, b, sizeof b, "Error writing index record to file", "shp.WriteIndex");
}

VectorMap read_shape_map(const std::string &file_name, const ReadStep &step) {
    VectorMap map;
    // The note settle_file_set returns is attached to the message when the file cannot be opened.
    const std::string left_alone = settle_file_set(file_name);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(open_regular_input(file_name), std::fclose);
    if (!f) {
        map.error = with_file_set_note(unable_to_open(file_name, errno, false).str(), left_alone);
        return map;
    }
    uint8_t b[kShapeHeaderSize];
    if (std::fread(b, 1, sizeof b, f.get()) != sizeof b) {
        map.error = "Error reading shape file header of " + shown_name(file_name);
        return map;
    }
    // The file's size once, and the place read up to counted here: asking
    // the system for both at every record costs more than reading it.
    struct stat st {};
    // An unknown size makes left negative, so the first record fails with a header error unless a
    // stop comes first; a file holding only its header yields an empty map.
    const int64_t size = ::fstat(::fileno(f.get()), &st) == 0 ? int64_t(st.st_size) : -1;
    int64_t at = static_cast<int64_t>(kShapeHeaderSize);
    try {
        for (int64_t k = 1;; ++k) {
            const int64_t left = size < 0 ? -1 : size - at;
            if (left == 0) break;
            // Progress gets the bytes read and the size, or 0 and 0 when the size is unknown; a
            // refusal marks the map stopped without an error.
            if (step && !step(size < 0 ? 0 : at, size < 0 ? 0 : size)) {
                map.stopped = true;
                break;
            }
            int32_t number = 0, content_length = 0;
            if (left < 0 || !read_record_header(f.get(), number, content_length)) {
                map.error = "Error reading shape record header " + std::to_string(k) + " of " + shown_name(file_name);
                break;
            }
            // Record numbers must run 1, 2, 3 and so on with no gap.
            if (number != k) {
                map.error = "Error: Incorrect record number ( " + std::to_string(number) + " <> " + std::to_string(k) +
                            " ) in shape file " + shown_name(file_name);
                break;
            }
            at += static_cast<int64_t>(kShapeRecordHeaderSize);
            ShapeRecord record;
            // at now points past the record header, so size - at is what the content may take.
            const ContentRead read = read_content(f.get(), content_length, size - at, record);
            at += 2 * static_cast<int64_t>(content_length);
            if (read != ContentRead::Ok) {
                map.error = std::string(read == ContentRead::NoMemory ? "Not enough memory for shape record"
                                                                      : read_names(record.shape_type).message) +
                            " " + std::to_string(k) + " of " + shown_name(file_name);
                break;
            }
            // decode_record accepts any type, so unhandled ones are refused here.
            if (!is_handled_shape_type(record.shape_type)) {
                map.error = "Unknown shape type " + std::to_string(record.shape_type) + " in record " +
                            std::to_string(k) + " of " + shown_name(file_name);
                break;
            }
            add_feature(map, feature_of(record, k));
        }
        // Names come from the table only when the whole file was read.
        if (map.error.empty() && !map.stopped) name_by_table(map, file_name);
    } catch (const std::bad_alloc &) {
        // The map keeps the features added before memory ran out.
        map.error = "Not enough memory to read " + shown_name(file_name);
    }
    return map;
}

bool walk_shape_map(OpenMap &map, const FeatureVisit &visit) {
    BinaryFile &file = map.binary;
    ShapeFileHeader file_header;
    if (!ReadShapeFileHeader(file, file_header)) return false;
    // The size is taken once and the loop ends when the position reaches it, so a file holding
    // just its header yields no features.
    const int64_t size = file.size();
    for (int32_t position = 1; file.position() < size; ++position) {
        int32_t number = 0, content_length = 0;
        if (!ReadShapeRecordHeader(file, number, content_length)) return false;
        const std::string name = std::to_string(position);
        // position counts records from 1 and must equal each record's number.
        if (number != position) {
            set_dll_error("Incorrect record number ( " + std::to_string(number) + " <> " + name + " ) in shape file",
                          map.routine);
            return false;
        }
        ShapeRecord record;
        if (!ReadShapeRecord(file, content_length, record)) return false;
        if (!is_handled_shape_type(record.shape_type)) {
            set_dll_error("Unknown shape type " + std::to_string(record.shape_type) + " in record " + name + " of " +
                              shown_name(file.name()),
                          map.routine);
            return false;
        }
        // A visitor returning false ends the walk with false; no table naming happens on this
        // path.
        if (!visit(feature_of(record, position))) return false;
    }
    return true;
}

}  // namespace engine
