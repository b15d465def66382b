/*
 * Converts between shapefile triples (.shp, .shx, .dbf) and BNA maps. ShpToBna reads the shape
 * header and the dBase header and descriptors, then picks the fields that name features. It walks
 * the shape records in step with the dBase rows, writing points as one-point features and each arc
 * or polygon part as its own BNA feature. BnaToShp reads the whole map and refuses mixed kinds. It
 * then writes placeholder headers, appends each record, index entry and two-name dBase row, and
 * seeks back to rewrite the headers with the real box, lengths and count.
 */
#include "formats/shape_conversion.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "vector/bna.h"
#include "vector/shp.h"
#include "vector/vector_formats.h"

namespace engine {
namespace {

constexpr const char *kBnaToShpRoutine = "BnaToShp";
constexpr int kBnaDecimals = 5;
// The box of an empty export.
constexpr ShapeBox kEmptyBox = {9999, 9999, -9999, -9999};
// A 32-byte table header, two 32-byte field descriptors and one terminator byte, 97 bytes in all.
constexpr int16_t kExportHeaderSize = 32 + 2 * 32 + 1;
// One deletion-flag byte plus the two name fields; with 16-byte names that is 33.
constexpr int16_t kExportRecordSize = 1 + 2 * kBnaNameField;

// Compares ignoring ASCII case, so "name" matches "NAME".
bool same_letters(std::string_view a, std::string_view b) { return upper_ascii(a) == upper_ascii(b); }

// The requested name as far as a descriptor can hold it.
std::string_view comparable(std::string_view requested) { return requested.substr(0, kDbfNameLength); }

// The name of a record: the first 16 characters of its chosen field as
// stored (padding included), read as UTF-8 where valid, else as Latin-1;
// or the record number.
std::string record_name(const std::vector<char> &record, const FieldChoice &field, int32_t number) {
    // A zero-length field gives the record number as the name, so record 7 is named "7".
    if (field.length == 0) return std::to_string(number);
    // The +1 skips the deletion-flag byte that begins each dBase record, because field offsets
    // from choose_field count from the first field byte.
    const std::string text =
        text_to_utf8(std::string_view(record.data() + 1 + field.offset, static_cast<std::size_t>(field.length)));
    return std::string(utf8_prefix_characters(text, kBnaNameField));
}

void write_point_line(TextFile &bna, const std::string &name1, const std::string &name2, const MapPoint &p) {
    // A point is written as a one-point feature with count 1.
    bna.write_line("\"" + name1 + "\", \"" + name2 + "\", 1, " + bna_point_text(kBnaDecimals, p.x, p.y));
}

// A BNA line (negative count) or polygon of the points; false when the
// count does not fit a BNA header.
bool write_bna_feature(TextFile &bna, const std::string &name1, const std::string &name2,
                       const std::vector<MapPoint> &points, bool line, int32_t record) {
    // Checked before the header is written, so a refused part leaves no partial feature in the BNA
    // text.
    if (points.size() > static_cast<std::size_t>(kBnaMaxCount)) {
        set_dll_error("Record " + std::to_string(record) + " has " + std::to_string(points.size()) +
                          " points in one part; a BNA feature holds at most " + std::to_string(kBnaMaxCount),
                      kShpToBnaRoutine);
        return false;
    }
    const auto n = static_cast<int32_t>(points.size());
    bna_write_header(bna, name1, name2, line ? -n : n);
    for (const MapPoint &p : points) bna_write_point(bna, kBnaDecimals, p.x, p.y);
    return true;
}

// The field's bytes cut to 16 (not inside a UTF-8 character) and padded.
std::string padded_name(std::string_view name) {
    // The name is cut only where no UTF-8 character is split, then space-padded so every name
    // fills exactly kBnaNameField bytes, which kExportRecordSize depends on.
    std::string field(utf8_prefix_bytes(name, kBnaNameField));
    field.resize(kBnaNameField, ' ');
    return field;
}

// Reads every feature of the map, showing each one's name; false on a
// failure (pending error set) or a stop.
bool read_features(OpenMap &map, std::vector<MapFeature> &features) {
    map.routine = kBnaToShpRoutine;
    return map.format->walk(map, [&](const MapFeature &feature) {
        if (run_away_status("Exporting feature - " + feature.name1)) return false;
        features.push_back(feature);
        return true;
    });
}

// The refusal of a map that mixes kinds of features, or true.
bool one_kind(const std::vector<MapFeature> &features) {
    for (const MapFeature &f : features) {
        // Needs a non-empty list for features.front(); BnaToShp calls this only when features is
        // not empty.
        if (f.kind == features.front().kind) continue;
        set_dll_error("Feature \"" + f.name1 + "\" is a " + feature_kind_text(f.kind) + " but the map began with a " +
                          feature_kind_text(features.front().kind) + ": a shapefile holds one kind of feature",
                      kBnaToShpRoutine);
        return false;
    }
    return true;
}

ShapeRecord record_of(const MapFeature &f) {
    ShapeRecord r;
    // Only the first part of a feature is exported.
    r.points = f.parts.front();
    r.box = {f.box.xmin, f.box.ymin, f.box.xmax, f.box.ymax};
    switch (f.kind) {
        case FeatureKind::Point:
            r.shape_type = kPointShape;
            break;
        case FeatureKind::Line:
            r.shape_type = kArcShape;
            break;
        // Every kind other than point and line is written as a polygon.
        default:
            r.shape_type = kPolygonShape;
            break;
    }
    // Arcs and polygons get a single part starting at point 0, while points carry no part list.
    if (r.shape_type != kPointShape) r.parts = {0};
    return r;
}

bool write_record(BinaryFile &shp, const ShapeRecord &r) {
    switch (r.shape_type) {
        case kPointShape:
            return WritePointShape(shp, r);
        case kArcShape:
            return WriteArcShape(shp, r);
        default:
            return WritePolygonShape(shp, r);
    }
}

bool write_export(const std::vector<MapFeature> &features, BinaryFile &shp, BinaryFile &shx, BinaryFile &dbf) {
    ShapeFileHeader header;
    header.box = kEmptyBox;
    // The headers go out first with kEmptyBox and zero counts to reserve their space, and are
    // rewritten once the totals are known.
    if (!WriteShapeFileHeader(shp, header) || !WriteShapeFileHeader(shx, header)) return false;
    if (!WriteDbfFileHeader(dbf, 0, 0, 0) || !WriteDbfFileDescriptor(dbf, "PRIMARY", 'C', kBnaNameField, 0) ||
        !WriteDbfFileDescriptor(dbf, "SECONDARY", 'C', kBnaNameField, 0) || !WriteDbfFileHeaderTerminator(dbf))
        return false;

    // Offsets and lengths are counted in 16-bit words, as the shapefile header and index store
    // them, and the first record starts right after the header.
    int64_t offset = kShapeHeaderWords;
    int32_t number = 0;
    MapBox box;
    for (const MapFeature &f : features) {
        const ShapeRecord r = record_of(f);
        const int64_t content = shape_content_words(r);
        // Each record takes a 4-word record header plus its content, and this check keeps the
        // offset within int32 before the casts below.
        if (offset + 4 + content > INT32_MAX) {
            set_dll_error("The map is larger than a shapefile can hold", kBnaToShpRoutine);
            return false;
        }
        ++number;
        if (!WriteShapeRecordHeader(shp, number, static_cast<int32_t>(content)) || !write_record(shp, r) ||
            !WriteIndex(shx, static_cast<int32_t>(offset), static_cast<int32_t>(content)) ||
            !WriteDbfBnaRecord(dbf, f.name1, f.name2))
            return false;
        offset += 4 + content;
        // Holds the type of the last record, which one_kind has made the type of every record.
        header.shape_type = r.shape_type;
        box.extend(f.box);
    }

    // A map without features keeps kEmptyBox.
    if (!box.empty()) header.box = {box.xmin, box.ymin, box.xmax, box.ymax};
    header.file_length = static_cast<int32_t>(offset);
    shp.seek(0);
    if (!WriteShapeFileHeader(shp, header)) return false;
    // Each index entry takes 4 words, so three records give the header words plus 12.
    header.file_length = kShapeHeaderWords + 4 * number;
    shx.seek(0);
    if (!WriteShapeFileHeader(shx, header)) return false;
    // The dBase terminator is appended before seeking back, because the header rewrite moves the
    // position to the start.
    if (!DbfWriteDbfFileTerminator(dbf)) return false;
    dbf.seek(0);
    // The table header is rewritten with the real record count and the fixed sizes of 97 and 33.
    return WriteDbfFileHeader(dbf, number, kExportHeaderSize, kExportRecordSize);
}

}  // namespace

// The request is cut to the descriptor name length and matches any field whose name begins with
// it, ignoring case, so "PRI" matches "PRIMARY". An empty request matches every field.
bool field_name_matches(const DbfField &descriptor, std::string_view requested) {
    const std::string_view wanted = comparable(requested);
    const std::string_view name = std::string_view(descriptor.name).substr(0, kDbfNameLength);
    return name.size() >= wanted.size() && same_letters(name.substr(0, wanted.size()), wanted);
}

FieldChoice choose_field(const std::vector<DbfField> &descriptors, std::string_view requested) {
    // The first exact match wins, otherwise the last prefix match. With fields NAME1 and NAME,
    // "NAME" picks NAME and "NA" picks NAME as the later prefix match; with no match the default
    // FieldChoice is returned.
    FieldChoice prefix, exact;
    bool found_exact = false;
    int offset = 0;
    for (const DbfField &d : descriptors) {
        const FieldChoice here{offset, d.length};
        if (field_name_matches(d, requested)) {
            prefix = here;
            if (!found_exact &&
                same_letters(std::string_view(d.name).substr(0, kDbfNameLength), comparable(requested))) {
                exact = here;
                found_exact = true;
            }
        }
        // Offsets add up field lengths from zero, so they are relative to the byte after the
        // deletion flag.
        offset += d.length;
    }
    return found_exact ? exact : prefix;
}

// A BNA name lies between double quotes on one line: a name that holds a
// double quote or a line break would not read back whole.
bool names_fit_bna(const std::string &name1, const std::string &name2, int32_t record, const BinaryFile &dbf) {
    constexpr std::string_view kUnfit = "\"\r\n";
    if (name1.find_first_of(kUnfit) == std::string::npos && name2.find_first_of(kUnfit) == std::string::npos)
        return true;
    set_dll_error("Record " + std::to_string(record) + " of " + shown_name(dbf.name()) +
                      " holds a name with a double quote or a line break, which a BNA map cannot hold",
                  kShpToBnaRoutine);
    return false;
}

// A BNA coordinate is a finite number: an infinite or undefined one
// would be written as text that no reader takes back (it reads as 0).
bool points_fit_bna(const ShapeRecord &shape, int32_t record, const BinaryFile &shp) {
    for (const MapPoint &p : shape.points) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) continue;
        set_dll_error("Record " + std::to_string(record) + " of " + shown_name(shp.name()) +
                          " holds a coordinate that is not a finite number, which a BNA map cannot hold",
                      kShpToBnaRoutine);
        return false;
    }
    return true;
}

bool ShpToBna(BinaryFile &shp, BinaryFile &dbf, TextFile &bna, const std::string &name1_field,
              const std::string &name2_field) {
    ShapeFileHeader header;
    DbfFileHeader table;
    int fields = 0;
    std::vector<DbfField> descriptors;
    // These reads go in this order and leave dbf positioned at its first record.
    if (!ReadShapeFileHeader(shp, header) || !ReadDbfFileHeader(dbf, table, fields) ||
        !ReadDbfFieldDescriptors(dbf, fields, descriptors) || !ReadDbfFileHeaderTerminator(dbf, table))
        return false;
    const FieldChoice field1 = choose_field(descriptors, name1_field);
    const FieldChoice field2 = choose_field(descriptors, name2_field);
    int field_bytes = 0;
    for (const DbfField &d : descriptors) field_bytes += d.length;
    // Names are read at 1 + offset within each record, so all fields must fit after the flag byte:
    // fields of 40 bytes need records of at least 41.
    if (table.record_size < 1 + field_bytes) {
        set_dll_error("The dBase fields of " + std::to_string(field_bytes) + " bytes do not fit its records of " +
                          std::to_string(table.record_size) + " bytes",
                      kShpToBnaRoutine);
        return false;
    }

    try {
        // One buffer is reused for every dBase record.
        std::vector<char> record(static_cast<std::size_t>(table.record_size));
        ShapeRecord shape;
        // The loop runs until the read position reaches the end of the .shp file, and k is the
        // expected 1-based record number.
        for (int32_t k = 1; shp.position() < shp.size(); ++k) {
            // The position is halved so it is counted in 16-bit words like header.file_length.
            if (run_away_progress(static_cast<int32_t>(shp.position() / 2), header.file_length)) return false;
            int32_t number = 0, content_length = 0;
            if (!ReadShapeRecordHeader(shp, number, content_length)) return false;
            // Records must run 1, 2, 3 in order, since dBase rows are matched to them only by
            // position.
            if (number != k) {
                set_dll_error("Error: Incorrect record number ( " + std::to_string(number) + " <> " +
                                  std::to_string(k) + " ) in shape file",
                              kShpToBnaRoutine);
                return false;
            }
            // A dBase row is read for every shape record, null ones included, to keep both files
            // aligned.
            if (!file_read_exactly(
                    dbf, record.data(), record.size(), "Error reading dBase file record", kShpToBnaRoutine))
                return false;
            const std::string name1 = record_name(record, field1, k);
            const std::string name2 = record_name(record, field2, k);
            if (!ReadShapeRecord(shp, content_length, shape)) return false;
            // Null shapes write nothing, so their names and coordinates are not checked.
            if (shape.shape_type != kNullShape &&
                (!names_fit_bna(name1, name2, k, dbf) || !points_fit_bna(shape, k, shp)))
                return false;
            switch (shape.shape_type) {
                case kNullShape:
                    break;
                case kPointShape:
                // Each point of a multipoint becomes its own one-point feature carrying the same
                // two names.
                case kMultiPointShape:
                    for (const MapPoint &p : shape.points) write_point_line(bna, name1, name2, p);
                    break;
                case kArcShape:
                    // A multi-part arc is refused, while a polygon may have several parts, each
                    // written as a separate BNA polygon.
                    if (shape.parts.size() > 1) {
                        set_dll_error(kMultiPartArcMessage, kShpToBnaRoutine);
                        return false;
                    }
                    [[fallthrough]];
                case kPolygonShape:
                    for (const auto &part : shape_parts(shape))
                        if (!write_bna_feature(bna, name1, name2, part, shape.shape_type == kArcShape, k)) return false;
                    break;
                default:
                    set_dll_error("Unknown shape type", kShpToBnaRoutine);
                    return false;
            }
        }
    } catch (const IoError &) {
        error_from_exception(kShpToBnaRoutine);
        return false;
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for a dBase record of " + std::to_string(table.record_size) + " bytes",
                      kShpToBnaRoutine);
        return false;
    }
    return true;
}

bool WriteDbfBnaRecord(BinaryFile &dbf, std::string_view name1, std::string_view name2) {
    // A leading space marks the dBase record as not deleted, and the two padded 16-byte names
    // follow it.
    std::string record(1, ' ');
    record += padded_name(name1);
    record += padded_name(name2);
    return file_write_exactly(
        dbf, record.data(), record.size(), "Error writing dBase bna record to file", "shp.WriteDbfBnaRecord");
}

void BnaToShp(OpenMap &map, BinaryFile &shp, BinaryFile &shx, BinaryFile &dbf) {
    try {
        std::vector<MapFeature> features;
        if (!read_features(map, features)) return;
        // An empty map skips the kind check and is written with kEmptyBox and no records.
        if (!features.empty() && !one_kind(features)) return;
        write_export(features, shp, shx, dbf);
    } catch (const IoError &) {
        error_from_exception(kBnaToShpRoutine);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory to hold the map", kBnaToShpRoutine);
    }
}

}  // namespace engine
