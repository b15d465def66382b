/*
 * Checks the shapefile reader and writer against byte strings built by the shape_bytes helpers. It
 * covers the 100-byte main-file header, each record type's content and its length in 16-bit words,
 * the errors raised when a record read or a write fails, and the whole-file map reader. The Shp
 * fixture writes the bytes under test into a temporary file and reopens it for reading, so each
 * reading test sees a real file position. Failures are checked through the pending error message
 * and routine, which the loops clear before each case.
 */
#include "vector/shp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orb_fixture.h"
#include "shape_bytes.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
using namespace shape_bytes;

namespace {

class Shp : public TempDirTest {
protected:
    // Writes the bytes to in.shp and opens them into in_, handing back that member; a loop that
    // calls this more than once closes in_ before the next call, as the loops below do.
    BinaryFile &file_of(const std::string &bytes) {
        write_bytes(path("in.shp"), bytes);
        EXPECT_TRUE(OpenFile(in_, path("in.shp"), kRead));
        return in_;
    }
    BinaryFile in_;
};

}  // namespace

TEST_F(Shp, HeaderFieldsInTheirByteOrder) {
    // The file code and file length are big-endian while version and shape type are little-endian,
    // followed by the bounding box and 32 zero bytes that fill the header to 100 bytes.
    std::string bytes = std::string("\x00\x00\x27\x0a", 4) + std::string(20, '\0') + be32(50) + le32(1000) + le32(5) +
                        box(-1, -2, 3, 4) + std::string(32, '\0');
    ShapeFileHeader h;
    ASSERT_TRUE(ReadShapeFileHeader(file_of(bytes), h));
    EXPECT_EQ(h.file_code, 9994);
    EXPECT_EQ(h.file_length, 50);
    EXPECT_EQ(h.version, 1000);
    EXPECT_EQ(h.shape_type, 5);
    EXPECT_DOUBLE_EQ(h.box.xmin, -1);
    EXPECT_DOUBLE_EQ(h.box.ymax, 4);
    // Encoding the parsed header must give back the same bytes, so any field read in the wrong
    // byte order or dropped shows up here.
    const auto again = encode_shape_header(h);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(again.data()), again.size()), bytes);
}

TEST_F(Shp, PointRecordIsTwentyBytes) {
    BinaryFile out;
    ASSERT_TRUE(OpenFile(out, path("p.shp"), kCreate));
    ShapeRecord point;
    point.shape_type = kPointShape;
    point.points = {{36.8, -1.3}};
    // A point's content is its type and two doubles, 4 + 16 = 20 bytes, so the header carries
    // record number 1 and length 10 words, both big-endian.
    ASSERT_TRUE(WriteShapeRecordHeader(out, 1, static_cast<int32_t>(shape_content_words(point))));
    ASSERT_TRUE(WritePointShape(out, point));
    ASSERT_TRUE(CloseFile(out));
    EXPECT_EQ(read_bytes(path("p.shp")), be32(1) + be32(10) + point_record(36.8, -1.3));
}

// An arc with one part and four points is type 4 + box 32 + two counts 8 + one part start 4 + four
// points 64 = 112 bytes, or 56 words. The polygon's two parts and ten points give 44 + 8 + 160 =
// 212 bytes, or 106 words. The multipoint has one count, 4 + 32 + 4 + 48 = 88 bytes, or 44 words.
// An empty record is its type alone, 2 words.
TEST(ShapeRecords, ContentLengthsInWords) {
    ShapeRecord arc;
    arc.shape_type = kArcShape;
    arc.parts = {0};
    arc.points.resize(4);
    EXPECT_EQ(shape_content_words(arc), 56);
    ShapeRecord polygon;
    polygon.shape_type = kPolygonShape;
    polygon.parts = {0, 5};
    polygon.points.resize(10);
    EXPECT_EQ(shape_content_words(polygon), 106);
    ShapeRecord multipoint;
    multipoint.shape_type = kMultiPointShape;
    multipoint.points.resize(3);
    EXPECT_EQ(shape_content_words(multipoint), 44);
    EXPECT_EQ(shape_content_words(ShapeRecord{}), 2);
}

TEST_F(Shp, RecordsAreReadByTheirOwnType) {
    const std::vector<MapPoint> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const struct {
        std::string content;
        int32_t type;
        std::size_t parts, points;
    } cases[] = {
        {null_record(), kNullShape, 0, 0},
        {point_record(2, 3), kPointShape, 0, 1},
        {multipoint_record({{1, 2}, {3, 4}, {5, 6}}), kMultiPointShape, 0, 3},
        {parts_record(kArcShape, {0, 2}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}), kArcShape, 2, 4},
        {parts_record(kPolygonShape, {0}, square), kPolygonShape, 1, 5},
        {le32(31) + std::string(40, '\0'), 31, 0, 0},  // a type of no interest: no failure here
    };
    for (const auto &c : cases) {
        clear_dll_error();
        // The trailing bytes stand for the next record, so the reader must stop exactly at the
        // content length the caller gives, which the position check below confirms.
        BinaryFile &f = file_of(c.content + "next");
        ShapeRecord r;
        // The content length passed is the byte count halved, e.g. the 20 bytes of a point record
        // give 10 words.
        ASSERT_TRUE(ReadShapeRecord(f, static_cast<int32_t>(c.content.size() / 2), r)) << c.type;
        EXPECT_EQ(r.shape_type, c.type);
        EXPECT_EQ(r.parts.size(), c.parts);
        EXPECT_EQ(r.points.size(), c.points);
        EXPECT_EQ(f.position(), static_cast<int64_t>(c.content.size()));  // the next record begins here
        CloseFile(f);
    }
}

TEST_F(Shp, RecordsBeyondTheOldBlockLimitsAreRead) {
    // 5000 points and 17000 parts: more than one 64 KiB block held.
    std::vector<MapPoint> points(17000);
    // 17000 points at 16 bytes each take 272000 bytes and the 17000 part starts 68000, both above
    // 65536, so the reader has to take arrays larger than a 64 KiB block.
    std::vector<int32_t> parts(17000);
    for (int i = 0; i < 17000; ++i) {
        parts[i] = i;
        points[i] = {double(i), -double(i)};
    }
    const std::string content = parts_record(kArcShape, parts, points);
    ShapeRecord r;
    ASSERT_TRUE(ReadShapeRecord(file_of(content), static_cast<int32_t>(content.size() / 2), r)) << dll_error_message();
    EXPECT_EQ(r.parts.size(), 17000u);
    EXPECT_EQ(r.points[16999], (MapPoint{16999, -16999}));
    // shape_parts yields one entry per part start, 17000 here since every start is one apart.
    EXPECT_EQ(shape_parts(r).size(), 17000u);
}

TEST_F(Shp, UnreadableRecordsNameTheirType) {
    const std::string arc = parts_record(kArcShape, {0}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const struct {
        std::string bytes;
        int32_t content_words;
        const char *message, *routine;
    } cases[] = {
        // The points block cut short by the end of the file.
        {arc.substr(0, arc.size() - 10),
         static_cast<int32_t>(arc.size() / 2),
         "Error reading arc shape",
         "shp.ReadArcShape"},
        // Counts that do not fit the record's own length.
        {arc + std::string(64, '\0'), 30, "Error reading arc shape", "shp.ReadArcShape"},
        {parts_record(kPolygonShape, {0, 3, 2}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
         0,
         "Error reading polygon shape",
         "shp.ReadPolygonShape"},
        {parts_record(kPolygonShape, {0, 9}, {{0, 0}, {1, 1}}),
         0,
         "Error reading polygon shape",
         "shp.ReadPolygonShape"},
        {point_record(1, 2).substr(0, 12), 10, "Error reading point shape", "shp.ReadPointShape"},
        {le32(8) + box(0, 0, 0, 0) + le32(-1), 0, "Error reading multi-point shape", "shp.ReadMultiPointShape"},
        {"", 2, "Error reading shape record", "shp.ReadShapeRecord"},
    };
    // Besides the lengths, the polygon cases carry part starts out of order or past their two
    // points, and the multipoint a count of -1. The empty file gives a length of 2 words with
    // nothing to read, which fails in the record reader itself.
    for (const auto &c : cases) {
        clear_dll_error();
        // A zero in the table means the record's own byte count halved; a nonzero count disagrees
        // with the bytes, such as 30 words for an arc whose counts need 56, or 10 words for a
        // point cut to 12 bytes.
        const int32_t words = c.content_words ? c.content_words : static_cast<int32_t>(c.bytes.size() / 2);
        ShapeRecord r;
        EXPECT_FALSE(ReadShapeRecord(file_of(c.bytes), words, r)) << c.message;
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), c.routine);
        // Closes the fixture's file so the next case's file_of can reopen in.shp.
        CloseFile(in_);
    }
}

TEST_F(Shp, WritersNameTheFieldThatFailed) {
    // An empty file opened only for reading makes every write fail with the system's
    // bad-descriptor error, whose text each expected message carries.
    write_bytes(path("ro.shp"), "");
    BinaryFile read_only;
    ASSERT_TRUE(OpenFile(read_only, path("ro.shp"), kRead));
    ShapeRecord r;
    r.shape_type = kPolygonShape;
    r.parts = {0};
    r.points = {{0, 0}};
    const struct {
        bool (*write)(BinaryFile &, const ShapeRecord &);
        const char *message, *routine;
    } cases[] = {
        {WriteArcShape, "Error writing ArcShape.ShapeType to file: Bad file descriptor", "shp.WriteArcShape"},
        {WritePolygonShape, "Error writing PolygonShape.ShapeType to file: Bad file descriptor", "WritePolygonShape"},
        {WritePointShape, "Error writing point shape to file: Bad file descriptor", "shp.WritePointShape"},
        {[](BinaryFile &f, const ShapeRecord &) { return WriteShapeRecordHeader(f, 1, 2); },
         "Error writing shape record header to file: Bad file descriptor.",
         "shp.WriteShapeRecordHeader"},
        {[](BinaryFile &f, const ShapeRecord &) { return WriteIndex(f, 50, 2); },
         "Error writing index record to file: Bad file descriptor",
         "shp.WriteIndex"},
        {[](BinaryFile &f, const ShapeRecord &) { return WriteShapeFileHeader(f, ShapeFileHeader{}); },
         "Error writing shape file header to file: Bad file descriptor",
         "shp.WriteShapeFileHeader"},
    };
    for (const auto &c : cases) {
        clear_dll_error();
        // The same read-only file serves all cases; the record is a one-part polygon, passed even
        // to the writers that ignore it.
        EXPECT_FALSE(c.write(read_only, r));
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), c.routine);
    }
}

TEST_F(Shp, MapReaderGivesOneFeaturePerRecord) {
    // The main file's header says polygon, but each record carries its own type and the reader
    // follows the record: polygon, null, point, multipoint, arc.
    write_bytes(path("m.shp"),
                main_file(kPolygonShape,
                          {parts_record(
                               kPolygonShape, {0, 4}, {{0, 0}, {0, 2}, {2, 2}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}}),
                           null_record(),
                           point_record(9, -1),
                           multipoint_record({{1, 1}, {2, 2}}),
                           parts_record(kArcShape, {0}, {{3, 3}, {4, 4}})}));
    const VectorMap map = read_shape_map(path("m.shp"));
    ASSERT_EQ(map.error, "");
    ASSERT_EQ(map.features.size(), 5u);
    const FeatureKind kinds[] = {
        FeatureKind::Polygon, FeatureKind::None, FeatureKind::Point, FeatureKind::Point, FeatureKind::Line};
    // The polygon has two parts (starts 0 and 4), the multipoint counts its two points as two
    // parts, the single point and the arc have one part each, and the null record has none.
    const std::size_t parts[] = {2, 0, 1, 2, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(map.features[i].kind, kinds[i]) << i;
        EXPECT_EQ(map.features[i].parts.size(), parts[i]) << i;
        // With no dBase table beside m.shp, each name is the 1-based record number.
        EXPECT_EQ(map.features[i].name1, std::to_string(i + 1));
    }
    // The map's box joins the records that have points and skips the null one: xmin 0 and ymax 6
    // come from the polygon, ymin -1 and xmax 9 from the point at (9, -1).
    EXPECT_TRUE(map.features[1].box.empty());
    EXPECT_DOUBLE_EQ(map.box.xmin, 0);
    EXPECT_DOUBLE_EQ(map.box.ymin, -1);
    EXPECT_DOUBLE_EQ(map.box.xmax, 9);
    EXPECT_DOUBLE_EQ(map.box.ymax, 6);
}

// The features take the names of the first text field of the dBase table
// beside the main file, found in any letter case; a blank name, a record
// the table lacks, or a table without a text field leaves the number.
TEST_F(Shp, MapReaderNamesFeaturesByTheirTable) {
    const std::string points = main_file(kPointShape, {point_record(1, 1), point_record(2, 2), point_record(3, 3)});
    const std::vector<DbfField> named = {{"VAL", 'N', 5, 0}, {"NAME", 'C', 10, 0}, {"OTHER", 'C', 4, 0}};
    const struct {
        const char *table;
        std::vector<DbfField> fields;
        std::vector<std::vector<std::string>> records;
        std::vector<std::string> names;
    } cases[] = {
        {"m.dbf", named, {{"1", "  Alpha ", "x"}, {"2", "", "y"}}, {"Alpha", "2", "3"}},
        {"m.DBF", named, {{"1", "Beta", "x"}}, {"Beta", "2", "3"}},
        {"m.dbf", {{"VAL", 'N', 5, 0}}, {{"1"}, {"2"}, {"3"}}, {"1", "2", "3"}},
        {nullptr, {}, {}, {"1", "2", "3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table ? c.table : "no table");
        // Both spellings of the table are removed first so a table left by an earlier case cannot
        // name this case's features.
        std::filesystem::remove(path("m.dbf"));
        std::filesystem::remove(path("m.DBF"));
        write_bytes(path("m.shp"), points);
        // The last case writes no table, leaving the record numbers as names.
        if (c.table) write_bytes(path(c.table), dbf_file(c.fields, c.records));
        const VectorMap map = read_shape_map(path("m.shp"));
        ASSERT_EQ(map.error, "");
        std::vector<std::string> names;
        for (const MapFeature &f : map.features) names.push_back(f.name1);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(Shp, MapReaderNamesWhatItCannotRead) {
    std::string renumbered = main_file(kPointShape, {point_record(1, 1), point_record(2, 2)});
    // The header takes 100 bytes and the first record 8 header bytes plus 20 of content, so offset
    // 128 is the second record's big-endian number, here changed from 2 to 3.
    renumbered.replace(100 + 8 + 20, 4, be32(3));
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {renumbered, "Error: Incorrect record number ( 3 <> 2 ) in shape file "},
        {main_file(kPointShape, {le32(11) + std::string(32, '\0')}), "Unknown shape type 11 in record 1 of "},
        {main_file(kArcShape, {parts_record(kArcShape, {0}, {{0, 0}, {1, 1}})}).substr(0, 150),
         "Error reading arc shape 1 of "},
        {"short", "Error reading shape file header of "},
    };
    for (const auto &c : cases) {
        write_bytes(path("bad.shp"), c.bytes);
        const VectorMap map = read_shape_map(path("bad.shp"));
        // Only the start of each message is compared, so whatever follows the expected text is not
        // checked.
        EXPECT_EQ(map.error.substr(0, c.error.size()), c.error);
        // Every failure also leaves the DLL status at 1.
        EXPECT_EQ(dll_status(), 1);
    }
}

}  // namespace VELDRA_TEST_FILE
