// Shapefile bytes built by the tests: headers, records, whole main files
// of the records given and dBase tables, for readers that must meet what
// other programs write.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vector/dbf.h"
#include "vector/shp.h"

namespace shape_bytes {

// Big-endian, the order that record headers and index entries use for record numbers, lengths and
// offsets.
inline std::string be32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
// Little-endian, the order that shape types, part counts and point counts use inside a record.
inline std::string le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}
// Copies the double's bytes in the host's own order.
inline std::string le64(double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    return std::string(b, 8);
}
// The order is xmin, ymin, xmax, ymax, which is how a record's bounding box is laid out.
inline std::string box(double x0, double y0, double x1, double y1) { return le64(x0) + le64(y0) + le64(x1) + le64(y1); }

// Record contents.
inline std::string null_record() { return le32(0); }
inline std::string point_record(double x, double y) { return le32(1) + le64(x) + le64(y); }
inline std::string multipoint_record(const std::vector<engine::MapPoint> &points) {
    // The box is written as zeros, so a reader under test must not take a multipoint's extent from
    // it.
    std::string s = le32(8) + box(0, 0, 0, 0) + le32(static_cast<int32_t>(points.size()));
    for (const auto &p : points) s += le64(p.x) + le64(p.y);
    return s;
}
// Type is a parameter so that arcs and polygons share one layout. Each part value is the index of
// that part's first point in points.
inline std::string parts_record(int32_t type, const std::vector<int32_t> &parts,
                                const std::vector<engine::MapPoint> &points) {
    std::string s = le32(type) + box(0, 0, 0, 0) + le32(static_cast<int32_t>(parts.size())) +
                    le32(static_cast<int32_t>(points.size()));
    for (int32_t p : parts) s += le32(p);
    for (const auto &p : points) s += le64(p.x) + le64(p.y);
    return s;
}

// A main file of the contents, numbered from 1, under a header of the type.
inline std::string main_file(int32_t type, const std::vector<std::string> &contents) {
    std::string records;
    int32_t number = 0;
    // Each record gets an 8-byte header: its number, then its content length in 16-bit words. A
    // 20-byte point record gives 20 / 2 = 10.
    for (const std::string &c : contents) records += be32(++number) + be32(static_cast<int32_t>(c.size() / 2)) + c;
    engine::ShapeFileHeader h;
    h.shape_type = type;
    // The file length is in words and counts the 100-byte header as well, so one point record
    // gives (100 + 28) / 2 = 64.
    h.file_length = static_cast<int32_t>((100 + records.size()) / 2);
    const auto b = engine::encode_shape_header(h);
    return std::string(reinterpret_cast<const char *>(b.data()), b.size()) + records;
}

// A dBase table of character fields and records given as text (each value
// padded to its field).
inline std::string dbf_file(const std::vector<engine::DbfField> &fields,
                            const std::vector<std::vector<std::string>> &records) {
    engine::DbfFileHeader h;
    h.records = static_cast<int32_t>(records.size());
    // 32 bytes of file header, 32 bytes per field descriptor, and 1 byte for the 0x0d terminator
    // appended below. One field gives 65.
    h.header_size = static_cast<int16_t>(32 + 32 * fields.size() + 1);
    // Starts at 1 for the deletion-flag byte, which each record writes as a space.
    h.record_size = 1;
    for (const engine::DbfField &f : fields) h.record_size = static_cast<int16_t>(h.record_size + f.length);
    const auto hb = engine::encode_dbf_header(h);
    std::string s(reinterpret_cast<const char *>(hb.data()), hb.size());
    for (const engine::DbfField &f : fields) {
        const auto d = engine::encode_dbf_descriptor(f);
        s.append(reinterpret_cast<const char *>(d.data()), d.size());
    }
    s += '\x0d';
    for (const auto &r : records) {
        s += ' ';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string v = r[i];
            // Shorter values are padded with spaces and longer values are cut, so every record is
            // exactly record_size bytes.
            v.resize(fields[i].length, ' ');
            s += v;
        }
    }
    // The 0x1a byte closes the table after the last record.
    return s + '\x1a';
}

}  // namespace shape_bytes
