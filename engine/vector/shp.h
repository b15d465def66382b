// Shapefile main (.shp) and index (.shx) files.
//
// Both begin with the same 100-byte header: file code 9994 and file length
// in 16-bit words (big-endian), version 1000, shape type, box and Z and M
// ranges (little-endian). Each main-file record is an 8-byte record header
// (record number from 1 and content length in words, big-endian) and its
// content, which begins with the record's own shape type. Each index
// record gives the offset of a record header in words and the record's
// content length (big-endian). Handled shape types: 0 null, 1 point,
// 3 arc (polyline), 5 polygon, 8 multipoint.
//
// The routines named after the file's parts read and write them on an open
// file, set the pending error on failure (with the labels the engine has
// always used) and return false. Record arrays are sized by the record's
// own counts. read_shape_map reads a whole main file and touches no engine
// state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "vector/vector_map.h"

namespace engine {

enum ShapeType : int32_t {
    kNullShape = 0,
    kPointShape = 1,
    kArcShape = 3,
    kPolygonShape = 5,
    kMultiPointShape = 8,
};

// True for the five shape types above.
bool is_handled_shape_type(int32_t type);

constexpr int32_t kShapeFileCode = 9994;
constexpr int32_t kShapeVersion = 1000;
constexpr std::size_t kShapeHeaderSize = 100;
constexpr int32_t kShapeHeaderWords = 50;
constexpr std::size_t kShapeRecordHeaderSize = 8;

struct ShapeBox {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct ShapeFileHeader {
    int32_t file_code = kShapeFileCode;
    int32_t file_length = kShapeHeaderWords;  // in 16-bit words, header included
    int32_t version = kShapeVersion;
    int32_t shape_type = kNullShape;
    ShapeBox box;
    double zmin = 0, zmax = 0, mmin = 0, mmax = 0;
};

// One record's content, whatever its type: a point holds one point; a
// multipoint its points; an arc or polygon its parts (index of each part's
// first point) and points. A null record holds nothing.
struct ShapeRecord {
    int32_t shape_type = kNullShape;
    ShapeBox box;
    std::vector<int32_t> parts;
    std::vector<MapPoint> points;
};

std::array<uint8_t, kShapeHeaderSize> encode_shape_header(const ShapeFileHeader &header);
ShapeFileHeader decode_shape_header(const uint8_t *bytes);

// Content length of the record in words: 2 for a null record, 10 for a
// point, 20 + 8 x points for a multipoint, 22 + 2 x parts + 8 x points for
// an arc or polygon.
int64_t shape_content_words(const ShapeRecord &record);

// The points of each part of an arc or polygon in order; a record of at most
// one part is one part of all its points. Parts without points are left out.
std::vector<std::vector<MapPoint>> shape_parts(const ShapeRecord &record);

bool ReadShapeFileHeader(BinaryFile &file, ShapeFileHeader &header);
bool ReadShapeRecordHeader(BinaryFile &file, int32_t &number, int32_t &content_length);
// Reads the content of content_length words and decodes it by the record's
// own shape type. A type other than the five handled ones is no failure:
// the record holds that type and nothing else. A content that is cut short,
// counts that do not fit it or part indices out of order fail with the
// message of the record's type ("Error reading arc shape").
bool ReadShapeRecord(BinaryFile &file, int32_t content_length, ShapeRecord &record);

bool WriteShapeFileHeader(BinaryFile &file, const ShapeFileHeader &header);
bool WriteShapeRecordHeader(BinaryFile &file, int32_t number, int32_t content_length);
bool WritePointShape(BinaryFile &file, const ShapeRecord &point);
bool WriteArcShape(BinaryFile &file, const ShapeRecord &arc);
bool WritePolygonShape(BinaryFile &file, const ShapeRecord &polygon);
bool WriteIndex(BinaryFile &file, int32_t offset, int32_t content_length);

// Reads a whole main file. Each record is one feature, in file order,
// named by the first text field of the dBase table beside the file (its
// .dbf, found as a companion), trimmed of spaces and made UTF-8
// (text_encoding.h), or by its record number
// where that is blank or there is no such table (name2 empty): a null record has kind
// None, a point or multipoint kind Point with one part per point, an arc
// kind Line and a polygon kind Polygon with one part per part. The step is
// told before each record (vector_map.h); a stopped read names nothing.
// A set of files left half-way by its export is put back first
// (file_set.h). Never touches the engine's pending error.
VectorMap read_shape_map(const std::string &file_name, const ReadStep &step = {});

// The feature walk over the open main file (vector_formats.h), from its
// header on: each record a feature named by its position (1, 2, ...), as
// read_shape_map makes it before it reads the dBase names. A record numbered other than its position fails
// with "Incorrect record number ( <number> <> <position> ) in shape file",
// a shape type other than the five handled ones with "Unknown shape type
// <type> in record <position> of <file>" (routine "masks.create_shp_masks");
// read failures report the messages of the routines above.
bool walk_shape_map(OpenMap &map, const FeatureVisit &visit);

}  // namespace engine
