/*
 * Tests the IDRISI vector exchange both ways. Export turns a BNA map into a .vec file of numbered
 * features and a .dvc documentation file. Import and the map reader turn a .vec back into BNA text
 * or features, telling polygons from lines by whether the first and last points meet. The fixture
 * writes each input file and then runs the named command on a "source, target" argument string.
 */
#include "vector/idrisi_vector.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class IdrisiVector : public RasterCommandTest {
protected:
    // The target name defaults to roads.vec, so the documentation file the tests read is
    // roads.dvc.
    bool export_map(const std::string &bna, const std::string &vec = "roads.vec") {
        write_bytes(path("m.bna"), bna);
        return run("PROCESS EXPORT VECTOR", path("m.bna") + ", " + path(vec));
    }
    bool import(const std::string &vec) {
        write_bytes(path("in.vec"), vec);
        return run("PROCESS IMPORT IDRISI VECTOR", path("in.vec") + ", " + path("out.bna"));
    }
    // The documentation file of the object type and the four bounds (as
    // they are written).
    static std::string documentation(const char *type, const char *bounds[4]) {
        return std::string("file title  : ATLAS bna file\r\nid type     : integer\r\nfile type   : ascii\r\n") +
               "object type : " + type + "\r\nref. system : lat/long\r\nref. units  : deg\r\nunit dist.  : 1.000\r\n" +
               "min. x      : " + bounds[0] + "\r\nmax. x      : " + bounds[1] + "\r\nmin. y      : " + bounds[2] +
               "\r\nmax. y      : " + bounds[3] + "\r\npos-n error : unknown\r\nresolution  : unknown\r\n";
    }
};

}  // namespace

// Feature numbers are the map's order, 1 to 3, not the BNA names. Line C's count of -2 is written
// as 2. A map that mixes polygons and lines is typed "line".
TEST_F(IdrisiVector, ExportWritesFeaturesEndLineAndDocumentation) {
    ASSERT_TRUE(
        export_map("\"A\",\"\",4\r\n-12.5,33\r\n1,33\r\n1,34\r\n-12.5,33\r\n"
                   "\"B\",\"\",3\r\n0,0\r\n1,0\r\n0,0\r\n"
                   "\"C\",\"\",-2\r\n5,-1\r\n6,-2\r\n"))
        << error();
    EXPECT_EQ(read_bytes(path("roads.vec")),
              "         1         4\r\n -12.50000  33.00000\r\n   1.00000  33.00000\r\n   1.00000  34.00000\r\n"
              " -12.50000  33.00000\r\n"
              "         2         3\r\n   0.00000   0.00000\r\n   1.00000   0.00000\r\n   0.00000   0.00000\r\n"
              "         3         2\r\n   5.00000  -1.00000\r\n   6.00000  -2.00000\r\n"
              "         0         0\r\n");
    // Bounds come from every point: x runs from -12.5 (A) to 6 (C), and y from -2 (C) to 34 (A).
    const char *bounds[] = {" -12.50000", "   6.00000", "  -2.00000", "  34.00000"};
    EXPECT_EQ(read_bytes(path("roads.dvc")), documentation("line", bounds));
}

TEST_F(IdrisiVector, ObjectTypeFollowsTheFeatures) {
    const struct {
        const char *bna;
        const char *type;
    } cases[] = {
        {"\"A\",\"\",3\r\n0,0\r\n1,0\r\n0,0\r\n", "polygon"},
        {"\"A\",\"\",-2\r\n0,0\r\n1,0\r\n\"B\",\"\",3\r\n0,0\r\n1,0\r\n0,0\r\n", "line"},
        {"\"P\",\"\",1,7.25,-3\r\n\"Q\",\"\",1\r\n8,-4\r\n", "point"},
    };
    // Each case overwrites roads.vec and roads.dvc, so the check after the loop sees only the
    // last, point case.
    for (const auto &c : cases) {
        ASSERT_TRUE(export_map(c.bna)) << error();
        const std::string doc = read_bytes(path("roads.dvc"));
        EXPECT_NE(doc.find(std::string("object type : ") + c.type + "\r\n"), std::string::npos) << c.bna;
    }
    // A point on its header line: a feature of one point.
    EXPECT_EQ(read_bytes(path("roads.vec")).substr(0, 44), "         1         1\r\n   7.25000  -3.00000\r\n");
}

// With no features the object type falls back to polygon.
TEST_F(IdrisiVector, EmptyMapWritesTheEndLineAndNoBounds) {
    ASSERT_TRUE(export_map("")) << error();
    EXPECT_EQ(read_bytes(path("roads.vec")), "         0         0\r\n");
    // The bounds start at min 360 and max -360 in x, and min 90 and max -90 in y, and stay there
    // when no point narrows them.
    const char *bounds[] = {" 360.00000", "-360.00000", "  90.00000", " -90.00000"};
    EXPECT_EQ(read_bytes(path("roads.dvc")), documentation("polygon", bounds));
}

// With first-point seeding, 250000.5 becomes the minimum x rather than staying at 360.
TEST_F(IdrisiVector, BoundsStartFromTheFirstPoint) {
    // A map in metres: x and y far outside +-360 and +-90, and numbers wider
    // than their 10 characters keep a blank between them.
    ASSERT_TRUE(export_map("\"F\",\"\",-2\r\n250000.5,9700000\r\n260000,9710000.25\r\n")) << error();
    EXPECT_EQ(read_bytes(path("roads.vec")),
              "         1         2\r\n250000.50000 9700000.00000\r\n260000.00000 9710000.25000\r\n"
              "         0         0\r\n");
    const char *bounds[] = {"250000.50000", "260000.00000", "9700000.00000", "9710000.25000"};
    EXPECT_EQ(read_bytes(path("roads.dvc")), documentation("line", bounds));
    // Reading the file back gives each feature its number as its name and a blank second name, and
    // writes coordinates with three decimals.
    ASSERT_TRUE(run("P M V", path("roads.vec") + ", " + path("back.bna"))) << error();
    EXPECT_EQ(read_bytes(path("back.bna")), "\"1\",\" \",-2\r\n250000.500,9700000.000\r\n260000.000,9710000.250\r\n");
}

// The point follows a polygon, so export fails and writes neither file.
TEST_F(IdrisiVector, ExportRefusesPointsMixedWithOtherFeatures) {
    EXPECT_FALSE(export_map("\"A\",\"\",3\r\n0,0\r\n1,0\r\n0,0\r\n\"Town\",\"\",1,5,5\r\n"));
    EXPECT_EQ(error(),
              "Feature \"Town\" is a point but the map began with a polygon: an IDRISI vector file holds "
              "points or lines and polygons, not both");
    EXPECT_FALSE(fs::exists(path("roads.vec")));
    EXPECT_FALSE(fs::exists(path("roads.dvc")));
}

TEST_F(IdrisiVector, DocumentationNameReplacesTheExtension) {
    const struct {
        const char *vec, *doc;
    } cases[] = {{"roads.vec", "roads.dvc"}, {"ROADS.VEC", "ROADS.dvc"}, {"v1.0/roads", "v1.0/roads.dvc"}};
    // Only the last extension is replaced, whatever its case. A dot in a folder name is no
    // extension, so ".dvc" is appended.
    for (const auto &c : cases) EXPECT_EQ(vec_documentation_name(c.vec), c.doc);
    // A vector named roads.dvc would share its name with its documentation file, so the export is
    // refused and nothing is created.
    EXPECT_FALSE(export_map("\"A\",\"\",-2\r\n0,0\r\n1,0\r\n", "roads.dvc"));
    EXPECT_FALSE(fs::exists(path("roads.dvc")));
}

// Feature 1 closes on its first point and stays a polygon (count 4). Feature 2 does not close and
// becomes a line (-4). Text after the numbers on a line is skipped. Reading stops at the "0 0" end
// line, so "9 9" is never read.
TEST_F(IdrisiVector, ImportTellsPolygonsFromLinesByClosure) {
    ASSERT_TRUE(
        import("1 4\n0 0\n1 0\n1 1\n0 0\n2 4 rest of the line\n0 0 x\n1 0\n1 1\n0 1\n"
               "3 1\n7.5 8.25\n0 0\n9 9\n"))
        << error();
    EXPECT_EQ(read_bytes(path("out.bna")),
              "\"1\",\" \",4\r\n0.000,0.000\r\n1.000,0.000\r\n1.000,1.000\r\n0.000,0.000\r\n"
              "\"2\",\" \",-4\r\n0.000,0.000\r\n1.000,0.000\r\n1.000,1.000\r\n0.000,1.000\r\n"
              "\"3\",\" \",1\r\n7.500,8.250\r\n");
}

// Without an end line, features are read to the end of the file, and the trailing blank line ends
// nothing early.
TEST_F(IdrisiVector, ImportWithoutEndLineTakesEveryFeature) {
    ASSERT_TRUE(import("         1         2\r\n   5.00000  -1.00000\r\n   6.00000  -2.00000\r\n\r\n")) << error();
    EXPECT_EQ(read_bytes(path("out.bna")), "\"1\",\" \",-2\r\n5.000,-1.000\r\n6.000,-2.000\r\n");
}

TEST_F(IdrisiVector, ImportNamesWhatItCannotRead) {
    const struct {
        const char *vec;
        std::string error;
    } cases[] = {
        {"1 -2\n0 0\n1 1\n", "Negative point count -2 in line 1 of "},
        {"1 3\n0 0\n1 1\n", " ends inside feature 1"},
        {"1 2\n0 0\n1 y\n", "Unreadable point 1 y in line 3 of "},
        {"one 2\n", "Unreadable feature number or point count in line 1 of "},
    };
    for (const auto &c : cases) {
        // Seeding out.bna with "old" shows that a failed import leaves the target as it was.
        write_bytes(path("out.bna"), "old");
        EXPECT_FALSE(import(c.vec));
        EXPECT_NE(error().find(c.error), std::string::npos) << error();
        EXPECT_EQ(routine(), "idrisi.vec_to_bna");
        EXPECT_EQ(read_bytes(path("out.bna")), "old");
    }
}

// The second feature, 0 0 to 5 5, does not close, so it is a line. It supplies the box's xmax of
// 5.
TEST_F(IdrisiVector, MapReaderGivesKindsByClosure) {
    write_bytes(path("m.vec"), "1 3\n0 0\n1 0\n0 0\n2 2\n0 0\n5 5\n3 1\n2 2\n0 0\n");
    const VectorMap map = read_vec_map(path("m.vec"));
    ASSERT_EQ(map.error, "");
    ASSERT_EQ(map.features.size(), 3u);
    EXPECT_EQ(map.features[0].kind, FeatureKind::Polygon);
    EXPECT_EQ(map.features[1].kind, FeatureKind::Line);
    EXPECT_EQ(map.features[2].kind, FeatureKind::Point);
    EXPECT_EQ(map.features[2].name1, "3");
    EXPECT_DOUBLE_EQ(map.box.xmax, 5);
    EXPECT_EQ(read_vec_map(path("none.vec")).error,
              "Unable to open file " + path("none.vec") + ": No such file or directory");
}

}  // namespace VELDRA_TEST_FILE
