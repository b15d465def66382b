/*
 * Tests for the two shapefile conversions: the export turns a BNA text map into .shp, .shx, .dbf
 * and .cpg files, and the import turns a shapefile and its dBase table into a BNA map. Each test
 * writes its input bytes with the shape_bytes builders, runs a command string through the
 * RasterCommandTest fixture, and then checks the output bytes, error() and routine(). In the BNA
 * text used here, a count of 1 is a point, a negative count is a line, and a count of 3 or more is
 * a polygon. Many tests first plant an older output file and then check that a failed run leaves
 * it untouched.
 */
#include "formats/shape_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "common/runaway.h"
#include "raster_fixture.h"
#include "scoped_dbf_clock.h"
#include "shape_bytes.h"
#include "vector/shp.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
using namespace shape_bytes;
namespace fs = std::filesystem;

namespace {

// The fixed date handed to ScopedDbfClock in the tests that compare whole table headers, so that
// those bytes match exactly from run to run.
DbfDate march_5_2026() { return {2026, 3, 5}; }

// Adds BNA and shapefile helpers to the raster fixture's path, run, error and routine calls and
// its byte file helpers.
class ShapeConversion : public RasterCommandTest {
protected:
    void TearDown() override {
        run_away_called();
        RasterCommandTest::TearDown();
    }
    // A shapefile "s.shp" with its table "s.dbf" of one NAME field.
    void write_shapefile(int32_t type, const std::vector<std::string> &contents) {
        // Record i gets the name "R" followed by i + 1. The 6-byte NAME field pads these, so the
        // imported names read "R1    ", "R2    " and so on.
        write_bytes(path("s.shp"), main_file(type, contents));
        std::vector<std::vector<std::string>> records;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            std::string name(1, 'R');
            name += std::to_string(i + 1);
            records.push_back({name});
        }
        write_bytes(path("s.dbf"), dbf_file({{"NAME", 'C', 6, 0}}, records));
    }
    // The two field names pick the table columns for the primary and secondary BNA names. The
    // default uses NAME for both.
    bool import(const std::string &fields = "NAME, NAME") {
        return run("PROCESS IMPORT SHAPE", path("s.shp") + ", " + path("s.bna") + ", " + fields);
    }
    // Writes the map to m.bna. The shape argument is the output path, given with or without .shp.
    bool export_map(const std::string &bna, const std::string &shape = "out") {
        write_bytes(path("m.bna"), bna);
        return run("PROCESS EXPORT SHAPE", path("m.bna") + ", " + path(shape));
    }
    // Reads a big-endian 32-bit value at a byte offset, as stored in record headers and index
    // entries.
    static int32_t be_at(const std::string &b, std::size_t at) {
        return static_cast<int32_t>(static_cast<uint8_t>(b[at]) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
                                    static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]));
    }
    // Decodes the 100-byte header at the start of a .shp or .shx file.
    static ShapeFileHeader header_in(const std::string &b) {
        return decode_shape_header(reinterpret_cast<const uint8_t *>(b.data()));
    }
};

}  // namespace

TEST_F(ShapeConversion, ExportWritesOneRecordPerFeature) {
    // Two lines with counts -3 and -2. The empty secondary name of "Track" still makes a record.
    ASSERT_TRUE(export_map("\"Road\",\"A1\",-3\r\n0,0\r\n5,1\r\n7,-4\r\n\"Track\",\"\",-2\r\n1,1\r\n2,2\r\n"))
        << error();
    const std::string shp = read_bytes(path("out.shp")), shx = read_bytes(path("out.shx"));
    // Two arcs of 3 and 2 points: 48 and 40 words of content.
    ASSERT_EQ(shp.size(), 100u + 8 + 96 + 8 + 80);
    EXPECT_EQ(be_at(shp, 100), 1);
    EXPECT_EQ(be_at(shp, 104), 48);
    // The export fills each record's box from its points: x runs from 0 to 7 and y from -4 to 1.
    // The box starts at byte 4, after the shape type.
    EXPECT_EQ(shp.substr(108, 96),
              parts_record(kArcShape, {0}, {{0, 0}, {5, 1}, {7, -4}}).replace(4, 32, box(0, -4, 7, 1)));
    EXPECT_EQ(be_at(shp, 204), 2);
    const ShapeFileHeader h = header_in(shp);
    EXPECT_EQ(h.file_length, static_cast<int32_t>(shp.size() / 2));
    EXPECT_EQ(h.shape_type, kArcShape);
    EXPECT_DOUBLE_EQ(h.box.xmin, 0);
    EXPECT_DOUBLE_EQ(h.box.ymin, -4);
    EXPECT_DOUBLE_EQ(h.box.xmax, 7);
    // The file box covers both records, so ymax comes from the second arc's point (2,2).
    EXPECT_DOUBLE_EQ(h.box.ymax, 2);
    // The index: offsets in words from 50, content lengths.
    ASSERT_EQ(shx.size(), 100u + 16);
    // 100 header bytes plus two 8-byte entries make 116 bytes, which is 58 words.
    EXPECT_EQ(header_in(shx).file_length, 58);
    // The first record starts right after the 50-word header. The second starts 4 words of record
    // header and 48 words of content later.
    EXPECT_EQ(shx.substr(100), be32(50) + be32(48) + be32(50 + 4 + 48) + be32(40));
}

TEST_F(ShapeConversion, ExportedPointsComeFromTheHeaderLineOrTheNextLine) {
    ASSERT_TRUE(export_map("\"P1\",\"\",1,10.5,-2.25\r\n\"P2\",\"\",1\r\n10.5,-2.25\r\n")) << error();
    const std::string shp = read_bytes(path("out.shp"));
    // Each record is an 8-byte record header plus 20 bytes of type and x,y.
    ASSERT_EQ(shp.size(), 100u + 2 * 28);
    EXPECT_EQ(be_at(shp, 104), 10);
    EXPECT_EQ(shp.substr(108, 20), point_record(10.5, -2.25));
    EXPECT_EQ(shp.substr(136, 20), point_record(10.5, -2.25));
    EXPECT_EQ(header_in(shp).shape_type, kPointShape);
}

TEST_F(ShapeConversion, ExportedTableHoldsPrimaryAndSecondary) {
    ScopedDbfClock clock(march_5_2026);
    // A count of 4 makes a polygon, and the primary name is longer than its field.
    ASSERT_TRUE(export_map("\"Lake Naivasha and more\",\"Kenya\",4\r\n1,1\r\n2,1\r\n2,2\r\n1,1\r\n")) << error();
    const std::string expected = std::string("\x03\x7e\x03\x05\x01\0\0\0\x61\0\x21\0", 12) + std::string(20, '\0') +
                                 std::string("PRIMARY\0\0\0\0C\0\0\0\0\x10\0", 18) + std::string(14, '\0') +
                                 std::string("SECONDARY\0\0C\0\0\0\0\x10\0", 18) + std::string(14, '\0') + "\x0d" +
                                 " Lake Naivasha anKenya           " + "\x1a";
    // The single record is a space for the deletion flag, then the 16-byte PRIMARY field, cut to
    // "Lake Naivasha an", then SECONDARY padded to 16 bytes.
    EXPECT_EQ(read_bytes(path("out.dbf")), expected);
    EXPECT_EQ(header_in(read_bytes(path("out.shp"))).shape_type, kPolygonShape);
}

TEST_F(ShapeConversion, EmptyMapGivesEmptyFiles) {
    ScopedDbfClock clock(march_5_2026);
    ASSERT_TRUE(export_map("\r\n\r\n")) << error();
    ShapeFileHeader empty;
    // With no points, the box keeps its starting values of 9999 for both minimums and -9999 for
    // both maximums.
    empty.box = {9999, 9999, -9999, -9999};
    const auto hb = encode_shape_header(empty);
    const std::string header(reinterpret_cast<const char *>(hb.data()), hb.size());
    EXPECT_EQ(read_bytes(path("out.shp")), header);
    EXPECT_EQ(read_bytes(path("out.shx")), header);
    const std::string dbf = read_bytes(path("out.dbf"));
    // The table is a 32-byte header plus two 32-byte descriptors, then only the terminator and the
    // end marker, with no records.
    ASSERT_EQ(dbf.size(), 32u + 64 + 2);
    EXPECT_EQ(dbf.substr(0, 12), std::string("\x03\x7e\x03\x05\0\0\0\0\x61\0\x21\0", 12));
    EXPECT_EQ(dbf.substr(96), "\x0d\x1a");
}

TEST_F(ShapeConversion, ExportBoxesStartFromTheFirstPoint) {
    // A map in metres: every coordinate above 9999.
    ASSERT_TRUE(export_map("\"F\",\"\",-2\r\n250000,9700000\r\n260000,9710000\r\n")) << error();
    const std::string shp = read_bytes(path("out.shp"));
    const ShapeFileHeader h = header_in(shp);
    EXPECT_DOUBLE_EQ(h.box.xmin, 250000);
    EXPECT_DOUBLE_EQ(h.box.ymin, 9700000);
    EXPECT_DOUBLE_EQ(h.box.xmax, 260000);
    EXPECT_DOUBLE_EQ(h.box.ymax, 9710000);
    // Byte 112 is 100 bytes of header, 8 of record header and 4 of shape type, which puts it at
    // the record's box. That box is also built from the points, not from 9999-based starting
    // values.
    EXPECT_EQ(shp.substr(112, 32), box(250000, 9700000, 260000, 9710000));
}

TEST_F(ShapeConversion, ExportCompanionNamesReplaceOnlyTheExtension) {
    fs::create_directories(path("v1.0"));
    const struct {
        const char *given;
        const char *base;
    } cases[] = {{"parcels", "parcels"}, {"v1.0/parcels", "v1.0/parcels"}, {"v1.0/parcels.shp", "v1.0/parcels"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(export_map("\"A\",\"B\",1,1,2\r\n", c.given)) << error();
        for (const char *ext : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_TRUE(fs::exists(path(std::string(c.base) + ext))) << c.given << ext;
    }
    // Breaking the name at the first dot would give v1.shp in the test directory.
    EXPECT_FALSE(fs::exists(path("v1.shp")));
}

TEST_F(ShapeConversion, ExportRefusesMapsMixingKinds) {
    // Planted to check that a refused map leaves the older main file in place and makes no
    // companion files.
    write_bytes(path("out.shp"), "old");
    const struct {
        const char *bna;
        const char *error;
    } cases[] = {
        {"\"Road\",\"\",-2\r\n0,0\r\n1,1\r\n\"Town\",\"\",1,5,5\r\n",
         "Feature \"Town\" is a point but the map began with a line: a shapefile holds one kind of feature"},
        {"\"Lake\",\"\",3\r\n0,0\r\n1,1\r\n0,0\r\n\"Lake "
         "2\",\"\",3\r\n0,0\r\n1,1\r\n0,0\r\n\"Road\",\"\",-2\r\n0,0\r\n1,1\r\n",
         "Feature \"Road\" is a line but the map began with a polygon: a shapefile holds one kind of feature"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(export_map(c.bna));
        EXPECT_EQ(error(), c.error);
        // The error names the first feature whose kind differs from the first feature's, and the
        // routine is reported as BnaToShp.
        EXPECT_EQ(routine(), "BnaToShp");
        EXPECT_EQ(read_bytes(path("out.shp")), "old");
        EXPECT_FALSE(fs::exists(path("out.shx")));
        EXPECT_FALSE(fs::exists(path("out.dbf")));
    }
}

TEST_F(ShapeConversion, ExportEndsTheMapAtTrailingBlankLinesOnly) {
    EXPECT_TRUE(export_map("\"A\",\"B\",-2\r\n0,0\r\n1,1\r\n\r\n   \r\n\r\n")) << error();
    // 50 words of file header, 4 of record header, 22 of fixed arc content (type, box and the two
    // counts), 2 for one part index and 16 for two points.
    EXPECT_EQ(header_in(read_bytes(path("out.shp"))).file_length, 50 + 4 + 22 + 2 + 16);
    fs::remove(path("out.shp"));
    EXPECT_FALSE(export_map("\"A\",\"B\",-2\r\n0,0\r\n1,1\r\n\"C\",\"D\",many\r\n0,0\r\n"));
    EXPECT_EQ(error(), "Unreadable point count in line 4 of " + path("m.bna"));
    EXPECT_FALSE(fs::exists(path("out.shp")));
    // The count -3 asks for three points but only two follow, so the error points back to the
    // feature's first line.
    EXPECT_FALSE(export_map("\"A\",\"B\",-3\r\n0,0\r\n1,1\r\n"));
    EXPECT_EQ(error(), path("m.bna") + " ends inside feature \"A\" (line 1)");
}

TEST_F(ShapeConversion, ExportHoldsLongFeatures) {
    // More points than the old block limits held (4095, 3200).
    std::string bna = "\"Coast\",\"\",-5000\r\n";
    for (int i = 0; i < 5000; ++i) bna += std::to_string(i) + "," + std::to_string(i % 7) + "\r\n";
    ASSERT_TRUE(export_map(bna)) << error();
    // The content is 22 fixed words, 2 words for one part index and 8 words per point.
    EXPECT_EQ(be_at(read_bytes(path("out.shp")), 104), 22 + 2 + 8 * 5000);
    ASSERT_TRUE(run("P M H", path("out.shp") + ", " + path("back.bna") + ", PRIMARY, SECONDARY")) << error();
    const std::string back = read_bytes(path("back.bna"));
    // Names come back padded to 16 characters and coordinates with five decimals. Point i has y
    // equal to i % 7, so the second point is 1,1.
    const std::string start =
        "\"Coast           \",\"                \",-5000\r\n0.00000,0.00000\r\n1.00000,1.00000\r\n";
    EXPECT_EQ(back.substr(0, start.size()), start);
}

TEST_F(ShapeConversion, ExportRefusesAnOutputThatIsItsInput) {
    write_bytes(path("m.shp"), "\"A\",\"B\",1,1,2\r\n");
    // The output base "m" resolves to m.shp, the very file being read, so the command must fail
    // before writing anything.
    EXPECT_FALSE(run("P E H", path("m.shp") + ", " + path("m")));
    EXPECT_EQ(read_bytes(path("m.shp")), "\"A\",\"B\",1,1,2\r\n");
    EXPECT_FALSE(fs::exists(path("m.dbf")));
}

TEST_F(ShapeConversion, ExportStopsAtACancel) {
    run_away_cancel();
    // After a cancel the command still reports success but leaves no files behind.
    EXPECT_TRUE(export_map("\"A\",\"B\",1,1,2\r\n"));
    EXPECT_FALSE(fs::exists(path("out.shp")));
    EXPECT_FALSE(fs::exists(path("out.dbf")));
}

TEST_F(ShapeConversion, ImportChoosesFieldsByName) {
    const std::vector<DbfField> fields = {
        {"NAMES", 'C', 5, 0}, {"NAME", 'C', 4, 0}, {"NAME2", 'C', 5, 0}, {"POP", 'C', 3, 0}, {"LONGTEXT", 'C', 20, 0}};
    write_bytes(path("s.dbf"), dbf_file(fields, {{"names", "Embu", "other", "42", "abcdefghijklmnopqrst"}}));
    write_bytes(path("s.shp"), main_file(kPointShape, {point_record(1, 2)}));
    const struct {
        const char *fields;
        const char *names;
    } cases[] = {
        {"name, pop", "\"Embu\", \"42 \""},              // exact names in any case
        {"NAM, NAMES", "\"other\", \"names\""},          // a prefix: the last field that begins with it
        {"NAME2, nothing", "\"other\", \"1\""},          // no match: the record number
        {"LONG, POP", "\"abcdefghijklmnop\", \"42 \""},  // at most 16 characters of a field
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(import(c.fields)) << error();
        // A point record is written on one header line: the two quoted names, the count 1, and
        // then x,y.
        EXPECT_EQ(read_bytes(path("s.bna")), std::string(c.names) + ", 1, 1.00000,2.00000\r\n") << c.fields;
    }
    // An empty second field name is refused while the parameters are parsed, before any file is
    // read.
    EXPECT_FALSE(import("NAME, "));
    EXPECT_EQ(error(), "Unable to parse required string from parameters");
}

TEST_F(ShapeConversion, ImportWritesEveryKindOfRecord) {
    // The file header says polygon, but each record's own type decides what is written. The
    // two-part polygon becomes two BNA polygons, both named R1. The null record (R2) writes
    // nothing. The multipoint gives one point line per point under the same name. The one-part arc
    // gets a negative count.
    write_shapefile(
        kPolygonShape,
        {parts_record(kPolygonShape, {0, 5}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 1}, {2, 1}, {1, 2}, {1, 1}}),
         null_record(),
         point_record(36.8, -1.3),
         multipoint_record({{1, 2}, {3, 4}}),
         parts_record(kArcShape, {0}, {{0.5, -0.25}, {1, 1}})});
    ASSERT_TRUE(import()) << error();
    EXPECT_EQ(read_bytes(path("s.bna")),
              "\"R1    \",\"R1    \",5\r\n0.00000,0.00000\r\n0.00000,4.00000\r\n4.00000,4.00000\r\n4.00000,0.00000\r\n"
              "0.00000,0.00000\r\n"
              "\"R1    \",\"R1    \",4\r\n1.00000,1.00000\r\n2.00000,1.00000\r\n1.00000,2.00000\r\n1.00000,1.00000\r\n"
              "\"R3    \", \"R3    \", 1, 36.80000,-1.30000\r\n"
              "\"R4    \", \"R4    \", 1, 1.00000,2.00000\r\n"
              "\"R4    \", \"R4    \", 1, 3.00000,4.00000\r\n"
              "\"R5    \",\"R5    \",-2\r\n0.50000,-0.25000\r\n1.00000,1.00000\r\n");
}

// An arc of several parts stops the import: an older map stays as it was,
// and none is made where there was none.
TEST_F(ShapeConversion, ImportStopsAtAMultiPartArcAndKeepsTheOlderMap) {
    // Only the middle record has two parts, starting at points 0 and 2, and the good first record
    // is not written either.
    write_shapefile(kArcShape,
                    {parts_record(kArcShape, {0}, {{5, 5}, {6, 6}}),
                     parts_record(kArcShape, {0, 2}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
                     parts_record(kArcShape, {0}, {{7, 7}, {8, 8}})});
    EXPECT_FALSE(import());
    EXPECT_EQ(error(), "Multi-part arc shapes are not currently supported");
    EXPECT_EQ(routine(), "shp.ShpToBna");
    // The first run had no s.bna before it. The second run checks that an existing one is kept.
    EXPECT_FALSE(fs::exists(path("s.bna")));
    write_bytes(path("s.bna"), "before");
    EXPECT_FALSE(import());
    EXPECT_EQ(error(), "Multi-part arc shapes are not currently supported");
    EXPECT_EQ(read_bytes(path("s.bna")), "before");
}

// A BNA name lies between double quotes on one line: a name that holds a
// double quote or a line break is refused, naming its record, and the
// older map stays as it was. A null record writes no name.
TEST_F(ShapeConversion, ImportRefusesNamesThatBnaTextCannotHold) {
    const std::string older = "\"A\",\"B\",1,0,0\r\n";
    for (const std::string &name :
         {std::string("Say \"hi\""), std::string("two\r\nline"), std::string("a\nb"), std::string("\"")}) {
        SCOPED_TRACE(name);
        // Record 1 is a null record, so its bad NAME is skipped. Record 3 holds the bad value in
        // CODE, which shows that both chosen fields are checked.
        write_bytes(path("s.shp"), main_file(kPointShape, {null_record(), point_record(1, 2), point_record(3, 4)}));
        write_bytes(
            path("s.dbf"),
            dbf_file({{"NAME", 'C', 12, 0}, {"CODE", 'C', 12, 0}}, {{name, "N"}, {"Fine", "OK"}, {"Town", name}}));
        write_bytes(path("s.bna"), older);
        EXPECT_FALSE(import("NAME, CODE"));
        EXPECT_EQ(error(),
                  "Record 3 of " + path("s.dbf") +
                      " holds a name with a double quote or a line break, which a BNA map cannot hold");
        EXPECT_EQ(routine(), "shp.ShpToBna");
        EXPECT_EQ(read_bytes(path("s.bna")), older);
    }
    // Other characters, a comma among them, read back whole.
    write_bytes(
        path("s.dbf"),
        dbf_file({{"NAME", 'C', 12, 0}, {"CODE", 'C', 12, 0}}, {{"x", "N"}, {"Nyeri, Town", "'a'"}, {"Embu;\t", "b"}}));
    ASSERT_TRUE(import("NAME, CODE")) << error();
    // Exporting the imported map back shows that the BNA text written with these characters can be
    // read again.
    ASSERT_TRUE(run("P E H", path("s.bna") + ", " + path("back"))) << error();
}

// A BNA coordinate is a finite number: a record with an infinite or an
// undefined coordinate, of whatever kind, is refused by its number, and the
// older map stays as it was.
TEST_F(ShapeConversion, ImportRefusesCoordinatesThatAreNoFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string older = "\"A\",\"B\",1,0,0\r\n";
    const struct {
        int32_t type;
        std::string bad;
    } cases[] = {
        {kPointShape, point_record(30, -inf)},
        {kPointShape, point_record(nan, 1)},
        {kMultiPointShape, multipoint_record({{1, 2}, {inf, 4}})},
        {kArcShape, parts_record(kArcShape, {0}, {{0, 0}, {1, nan}})},
        {kPolygonShape, parts_record(kPolygonShape, {0}, {{0, 0}, {0, 4}, {-inf, 4}, {0, 0}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // A valid record on each side of the bad one puts the bad one at number 2, so the error
        // must name record 2 rather than the first or the last.
        const std::string good = c.type == kPointShape ? point_record(1, 1)
                                 : c.type == kMultiPointShape
                                     ? multipoint_record({{1, 1}})
                                     : parts_record(c.type, {0}, {{0, 0}, {1, 1}, {2, 0}, {0, 0}});
        write_shapefile(c.type, {good, c.bad, good});
        write_bytes(path("s.bna"), older);
        EXPECT_FALSE(import());
        EXPECT_EQ(error(),
                  "Record 2 of " + path("s.shp") +
                      " holds a coordinate that is not a finite number, which a BNA map cannot hold");
        EXPECT_EQ(routine(), "shp.ShpToBna");
        EXPECT_EQ(read_bytes(path("s.bna")), older);
    }
}

TEST_F(ShapeConversion, ImportStopsAtAWrongRecordNumber) {
    std::string shp = main_file(kPointShape, {point_record(1, 1), point_record(2, 2)});
    // Offset 128 is the 100-byte header plus the first record's 28 bytes, which is where the
    // second record's number sits.
    shp.replace(100 + 28, 4, be32(3));
    // Called only for the matching s.dbf. The main file is then replaced with the altered bytes.
    write_shapefile(kPointShape, {point_record(1, 1), point_record(2, 2)});
    write_bytes(path("s.shp"), shp);
    write_bytes(path("s.bna"), "before");
    EXPECT_FALSE(import());
    EXPECT_EQ(error(), "Error: Incorrect record number ( 3 <> 2 ) in shape file");
    EXPECT_EQ(routine(), "shp.ShpToBna");
    EXPECT_EQ(read_bytes(path("s.bna")), "before");
}

TEST_F(ShapeConversion, ImportFindsTheTableInAnyLetterCase) {
    fs::create_directories(path("v1.0"));
    write_shapefile(kPointShape, {point_record(1, 1)});
    fs::rename(path("s.shp"), path("v1.0/Parcels.shp"));
    fs::rename(path("s.dbf"), path("v1.0/PARCELS.DBF"));
    ASSERT_TRUE(run("P M A H", path("v1.0/Parcels.shp") + ", " + path("p.bna") + ", NAME, NAME")) << error();
    EXPECT_EQ(read_bytes(path("p.bna")), "\"R1    \", \"R1    \", 1, 1.00000,1.00000\r\n");
    fs::remove(path("v1.0/PARCELS.DBF"));
    EXPECT_FALSE(run("P M A H", path("v1.0/Parcels.shp") + ", " + path("p.bna") + ", NAME, NAME"));
    // With the table gone, the error names the path made by swapping in a lower-case ".dbf", not
    // any of the case forms that were tried.
    EXPECT_EQ(error(), "Unable to open file \"" + path("v1.0/Parcels.dbf") + "\": No such file or directory.");
}

TEST_F(ShapeConversion, ImportRefusesUnknownTypesAndShortTables) {
    // The main file holds one record whose type the import does not take, padded with zeros.
    write_shapefile(kPointShape, {le32(11) + std::string(32, '\0')});
    EXPECT_FALSE(import());
    EXPECT_EQ(error(), "Unknown shape type");
    write_shapefile(kPointShape, {point_record(1, 1), point_record(2, 2)});
    // This keeps the 65-byte header and one 7-byte record and drops the end marker. The second
    // shape then has no table row to read.
    write_bytes(path("s.dbf"), dbf_file({{"NAME", 'C', 6, 0}}, {{"R1"}}).substr(0, 65 + 7));
    EXPECT_FALSE(import());
    EXPECT_EQ(error(), "Error reading dBase file record: Read beyond end of file");
}

TEST_F(ShapeConversion, RoundTripKeepsNamesAndPoints) {
    const std::string bna =
        "\"Lake\",\"Naivasha\",4\r\n36.30000,-0.70000\r\n36.40000,-0.70000\r\n36.40000,-0.80000\r\n"
        "36.30000,-0.70000\r\n"
        "\"Isle\",\"\",3\r\n36.35000,-0.75000\r\n36.36000,-0.75000\r\n36.35000,-0.75000\r\n";
    ASSERT_TRUE(export_map(bna)) << error();
    ASSERT_TRUE(run("P M H", path("out.shp") + ", " + path("back.bna") + ", primary, secondary")) << error();
    // Both names come back padded to 16 characters. The empty secondary of "Isle" becomes 16
    // spaces, and the coordinates keep five decimals.
    EXPECT_EQ(read_bytes(path("back.bna")),
              "\"Lake            \",\"Naivasha        \",4\r\n36.30000,-0.70000\r\n36.40000,-0.70000\r\n"
              "36.40000,-0.80000\r\n36.30000,-0.70000\r\n"
              "\"Isle            \",\"                \",3\r\n36.35000,-0.75000\r\n36.36000,-0.75000\r\n"
              "36.35000,-0.75000\r\n");
}

TEST_F(ShapeConversion, AFailedWriteReplacesNoneOfTheFourFiles) {
    for (const char *name : {"out.shp", "out.shx", "out.dbf", "out.cpg"}) write_bytes(path(name), "old");
    write_bytes(path("m.bna"), "\"A\",\"B\",-2\r\n0,0\r\n1,1\r\n\"C\",\"D\",-2\r\n2,2\r\n3,3\r\n");
    // Each write in turn fails, from the first header to the last one.
    for (long n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        bool ok = false;
        {
            FailWritesFrom seam(n);
            // The seam exists only inside these braces, so the reads and checks below run with
            // writes working normally.
            ok = run("P E H", path("m.bna") + ", " + path("out"));
        }
        // Once the nth write no longer fails, every write of the export has been tried as the
        // failing one.
        if (ok) break;  // past the last write
        EXPECT_EQ(dll_error_message().find("Error writing"), 0u) << dll_error_message();
        for (const char *name : {"out.shp", "out.shx", "out.dbf", "out.cpg"})
            EXPECT_EQ(read_bytes(path(name)), "old") << name;
    }
    // The successful last run must have replaced the files, so the "old" contents cannot have
    // survived through a run that did no writing.
    EXPECT_NE(read_bytes(path("out.dbf")), "old");
    EXPECT_EQ(read_bytes(path("out.cpg")), "UTF-8");
}

// The export writes names as UTF-8, whatever the map's encoding, and says
// so in the code page file beside the table; a field of 16 bytes holds what
// fits of a name without splitting a character.
TEST_F(ShapeConversion, ExportWritesUtf8NamesAndDeclaresThem) {
    ASSERT_TRUE(
        export_map("\"R\xe9gion du Nord-Ouest\",\"C\xf4te\",1,1,2\r\n"
                   "\"abcdefghijklmno\xe9\",\"\xe9t\xe9\",1,3,4\r\n"))
        << error();
    const std::string dbf = read_bytes(path("out.dbf"));
    // 97 bytes of header and descriptors, two records of 33 bytes (the flag plus two 16-byte
    // fields), and the end marker.
    ASSERT_EQ(dbf.size(), 97u + 2 * 33 + 1);
    // The Latin-1 é becomes two bytes, so R, é and "gion du Nord-" fill exactly 16 bytes. Côte
    // takes 5 bytes, which leaves 11 spaces.
    EXPECT_EQ(dbf.substr(97, 33), std::string(" R\xc3\xa9gion du Nord-C\xc3\xb4te") + std::string(11, ' '));
    // The 15 letters plus a 2-byte é would need 17 bytes, so the é is dropped and a space fills
    // byte 16.
    EXPECT_EQ(dbf.substr(130, 33), " abcdefghijklmno \xc3\xa9t\xc3\xa9" + std::string(11, ' '));
    EXPECT_EQ(dbf[29], '\0');  // no language driver: the code page file says UTF-8
    EXPECT_EQ(read_bytes(path("out.cpg")), "UTF-8");
}

// The import reads each dBase field as UTF-8 where it is valid, else as
// Latin-1, whole, and names the feature by its first 16 characters: a
// UTF-8 letter across the 16th byte is kept, not split.
TEST_F(ShapeConversion, ImportNamesInAnyEncodingBecomeUtf8) {
    write_bytes(path("s.shp"), main_file(kPointShape, {point_record(1, 2), point_record(3, 4), point_record(5, 6)}));
    write_bytes(
        path("s.dbf"),
        dbf_file({{"NAME", 'C', 20, 0}, {"CODE", 'C', 4, 0}},
                 {{"R\xe9gion du Nord-Ouest", "C\xf4t"}, {"abcdefghijklmno\xc3\xa9z", "\xc3\xa9t"}, {"plain", "x"}}));
    ASSERT_TRUE(import("name, code")) << error();
    // The first name is not valid UTF-8, so it is read as Latin-1 and cut to 16 characters. The
    // second is valid UTF-8 and keeps all 16 characters, which take 17 bytes. Codes keep their
    // 4-character field with its padding.
    EXPECT_EQ(read_bytes(path("s.bna")),
              "\"R\xc3\xa9gion du Nord-O\", \"C\xc3\xb4t \", 1, 1.00000,2.00000\r\n"
              "\"abcdefghijklmno\xc3\xa9\", \"\xc3\xa9t \", 1, 3.00000,4.00000\r\n"
              "\"plain           \", \"x   \", 1, 5.00000,6.00000\r\n");
}

// A Latin-1 map exported and imported again comes back in UTF-8 (a field
// of 16 bytes holds fewer characters, and the padding is what is left).
TEST_F(ShapeConversion, ALatin1MapComesBackInUtf8) {
    ASSERT_TRUE(export_map("\"C\xf4te\",\"\xc9st\",-2\r\n0,0\r\n1,1\r\n")) << error();
    ASSERT_TRUE(run("P M H", path("out.shp") + ", " + path("back.bna") + ", primary, secondary")) << error();
    // Côte becomes 5 bytes in the 16-byte field, so 11 spaces come back. Ést becomes 4 bytes, so
    // 12 spaces come back, and each name is now shorter than 16 characters.
    EXPECT_EQ(read_bytes(path("back.bna")),
              "\"C\xc3\xb4te" + std::string(11, ' ') + "\",\"\xc3\x89st" + std::string(12, ' ') +
                  "\",-2\r\n0.00000,0.00000\r\n1.00000,1.00000\r\n");
}

}  // namespace VELDRA_TEST_FILE
