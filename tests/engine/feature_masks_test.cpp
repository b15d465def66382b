#include "vector/feature_masks.h"

#include <gtest/gtest.h>

#include <random>

#include "common/files.h"
#include "common/pending_error.h"
#include "grid_image.h"
#include "orb_fixture.h"
#include "shape_bytes.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::MaskVertex;
using engine::PixelRun;
using Runs = std::vector<PixelRun>;
using Rings = std::vector<std::vector<MaskVertex>>;

// The scan of one row exactly as the rule reads: every edge of every ring
// from its first vertex to its last in order, with the direction of
// arrival carried along; no shortcuts. The scanner under test must agree.
Runs literal_scan(const Rings &rings, int32_t height, int32_t width) {
    int row0 = 32760, row1 = -32760, col0 = 32760, col1 = -32760;
    for (const auto &ring : rings)
        for (const MaskVertex &v : ring) {
            row0 = std::min(row0, v.row);
            row1 = std::max(row1, v.row);
            col0 = std::min(col0, v.column);
            col1 = std::max(col1, v.column);
        }
    Runs runs;
    if (row0 < 0 || col0 < 0 || row1 > height - 1 || col1 > width - 1) return runs;
    auto dir = [](int row, int next) { return next < row ? 1 : next == row ? 2 : 3; };
    for (int r = row0; r <= row1; ++r) {
        std::vector<int> x;
        for (const auto &v : rings) {
            const int n = static_cast<int>(v.size());
            auto side = [&](int k) { return v[k].row > r ? 1 : v[k].row == r ? 2 : 3; };
            auto direction = [&](int k) { return dir(v[k].row, v[(k + 1) % n].row); };
            int last = n > 0 ? direction(0) : 2;
            for (int k = n - 1; k >= 0; --k)
                if (direction(k) != 2) {
                    last = direction(k);
                    break;
                }
            for (int k = 0; k + 1 < n; ++k) {
                if (side(k + 1) == 2 && side(k) != 2) {
                    x.push_back(v[k + 1].column);
                    last = direction(k);
                } else if (side(k) == 2 && side(k + 1) != 2) {
                    if (direction(k) != last) x.push_back(v[k].column);
                } else if ((side(k) == 1 && side(k + 1) == 3) || (side(k) == 3 && side(k + 1) == 1)) {
                    x.push_back(v[k].column +
                                (v[k + 1].column - v[k].column) * (r - v[k].row) / (v[k + 1].row - v[k].row));
                }
            }
        }
        std::sort(x.begin(), x.end());
        for (std::size_t i = 0; i + 1 < x.size(); i += 2) runs.push_back({r, x[i], x[i + 1]});
    }
    return runs;
}

std::vector<MaskVertex> closed(std::vector<MaskVertex> ring) {
    ring.push_back(ring.front());
    return ring;
}

Runs rows_of(int row0, int row1, int first, int last) {
    Runs runs;
    for (int r = row0; r <= row1; ++r) runs.push_back({r, first, last});
    return runs;
}

// The rows of a mask that the cases below name, with their runs.
Runs runs_on(const Runs &runs, int row) {
    Runs out;
    for (const PixelRun &r : runs)
        if (r.row == row) out.push_back(r);
    return out;
}

// Vertices on a scan row: a vertex the boundary passes through counts once,
// a top or bottom twice; a level edge at a top or bottom is covered whole,
// a level step of a boundary going on downward counts at its first vertex.
TEST(ScanPolygon, VerticesAndLevelEdgesOnAScanRow) {
    struct Case {
        const char *what;
        std::vector<MaskVertex> ring;
        int row;
        Runs expected;
    };
    const Case cases[] = {
        {"triangle top", closed({{5, 10}, {10, 20}, {0, 20}}), 10, {{10, 5, 5}}},
        {"triangle inside", closed({{5, 10}, {10, 20}, {0, 20}}), 15, {{15, 2, 7}}},
        {"triangle level bottom", closed({{5, 10}, {10, 20}, {0, 20}}), 20, {{20, 0, 10}}},
        {"level bottom of a V", closed({{0, 0}, {4, 10}, {8, 10}, {12, 0}}), 10, {{10, 4, 8}}},
        {"level top of a box", closed({{5, 11}, {15, 11}, {15, 21}, {5, 21}}), 11, {{11, 5, 15}}},
        {"bottom vertex of a diamond", closed({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), 10, {{10, 5, 5}}},
        {"side vertices passed through", closed({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), 5, {{5, 0, 10}}},
        {"level step going on down", closed({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 10}, {0, 10}}), 5, {{5, 0, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Runs runs = engine::scan_polygon({c.ring}, 40, 40);
        EXPECT_EQ(runs_on(runs, c.row), c.expected);
        EXPECT_EQ(runs, literal_scan({c.ring}, 40, 40));
    }
}

// A polygon whose pixel box leaves the image in any direction gets no runs.
TEST(ScanPolygon, APolygonLeavingTheImageHasNoRuns) {
    const std::vector<std::vector<MaskVertex>> rings[] = {
        {closed({{-1, 2}, {5, 2}, {5, 8}})},                                    // column -1
        {closed({{1, -1}, {5, 2}, {5, 8}})},                                    // row -1
        {closed({{1, 2}, {20, 2}, {5, 8}})},                                    // past the last column (19)
        {closed({{1, 2}, {5, 2}, {5, 10}})},                                    // past the last row (9)
        {closed({{1, 2}, {5, 2}, {5, 8}}), closed({{1, 2}, {5, 2}, {5, 12}})},  // one ring of two
    };
    for (const auto &r : rings) EXPECT_TRUE(engine::scan_polygon(r, 10, 20).empty());
    EXPECT_FALSE(engine::scan_polygon({closed({{0, 0}, {19, 0}, {19, 9}})}, 10, 20).empty());
}

// The crossings of all rings are paired together: a hole leaves out the
// pixels between its boundary columns, an island inside the hole is in
// again.
TEST(ScanPolygon, HolesStayOutAndIslandsStayIn) {
    const auto outer = closed({{2, 2}, {20, 2}, {20, 20}, {2, 20}});
    const auto hole = closed({{6, 6}, {16, 6}, {16, 16}, {6, 16}});
    const auto island = closed({{9, 9}, {13, 9}, {13, 13}, {9, 13}});
    const Runs runs = engine::scan_polygon({outer, hole, island}, 30, 30);
    EXPECT_EQ(runs_on(runs, 4), Runs({{4, 2, 20}}));
    EXPECT_EQ(runs_on(runs, 8), Runs({{8, 2, 6}, {8, 16, 20}}));
    EXPECT_EQ(runs_on(runs, 11), Runs({{11, 2, 6}, {11, 9, 13}, {11, 16, 20}}));
    EXPECT_EQ(runs, literal_scan({outer, hole, island}, 30, 30));
}

// The scanner walks each ring once instead of once per row; on any rings
// at all it must give what the row-by-row rule gives.
TEST(ScanPolygon, AgreesWithTheRowByRowRuleOnRandomRings) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 24), count(2, 9), ring_count(1, 3), coin(0, 1);
    for (int trial = 0; trial < 3000; ++trial) {
        Rings rings(static_cast<std::size_t>(ring_count(random)));
        for (auto &ring : rings) {
            const int n = count(random);
            for (int i = 0; i < n; ++i) {
                // Repeated rows and columns make level edges and vertices on rows.
                const int row = coin(random) && !ring.empty() ? ring.back().row : coordinate(random);
                ring.push_back({coordinate(random), row});
            }
            if (coin(random)) ring.push_back(ring.front());
        }
        ASSERT_EQ(engine::scan_polygon(rings, 25, 25), literal_scan(rings, 25, 25)) << "trial " << trial;
    }
}

// Sizes 0 and 1 give the point's pixel, 2 and 3 give 3 x 3, 4 and 5 give
// 5 x 5; a window reaching outside gives nothing.
TEST(PointWindow, SquareAroundThePointInsideTheImage) {
    struct Case {
        uint8_t size;
        MaskVertex point;
        Runs expected;
    };
    const Case cases[] = {
        {0, {4, 3}, {{3, 4, 4}}},
        {1, {4, 3}, {{3, 4, 4}}},
        {2, {4, 3}, rows_of(2, 4, 3, 5)},
        {3, {4, 3}, rows_of(2, 4, 3, 5)},
        {4, {4, 3}, rows_of(1, 5, 2, 6)},
        {5, {4, 3}, rows_of(1, 5, 2, 6)},
        {3, {0, 3}, {}},
        {3, {4, 9}, {}},
        {1, {9, 9}, {{9, 9, 9}}},
        {1, {10, 9}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        EXPECT_EQ(engine::point_window(c.point, c.size, 10, 10), c.expected);
    }
}

// Masks of map files over a geographic grid where a map point (x, y) lies
// on column x and real row -y.
class FeatureMasks : public TempDirTest {
protected:
    engine::OrbHeader grid(int height = 30, int width = 30) { return placed_header(height, width, 0, 0); }

    bool bna(const std::string &text, engine::MaskList &masks, uint8_t window = 3) {
        write_bytes(path("m.bna"), text);
        engine::OpenMap map;
        EXPECT_TRUE(engine::open_map(path("m.bna"), map));
        EXPECT_EQ(map.format->form, engine::FileForm::Text);
        return engine::masks_from_map(map, grid(), window, masks);
    }
    bool shp(const std::string &bytes, engine::MaskList &masks, uint8_t window = 1) {
        write_bytes(path("m.shp"), bytes);
        engine::OpenMap map;
        EXPECT_TRUE(engine::open_map(path("m.shp"), map));
        EXPECT_EQ(map.format->form, engine::FileForm::Binary);
        return engine::masks_from_map(map, grid(), window, masks);
    }
    static std::vector<std::string> names(const engine::MaskList &masks) {
        std::vector<std::string> n;
        for (const auto &m : masks) n.push_back(m.name1 + "/" + m.name2);
        return n;
    }
};

// Corners on rows 10.2 and 20.2 and columns 5.4 and 15.4 become vertex
// rows 11 and 21 and columns 5 and 15.
TEST_F(FeatureMasks, ASquareOfTheMapBecomesItsPixelRows) {
    engine::MaskList masks;
    ASSERT_TRUE(bna("\"Sq\",\"a\",5\r\n5.4,-10.2\r\n15.4,-10.2\r\n15.4,-20.2\r\n5.4,-20.2\r\n5.4,-10.2\r\n", masks));
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].runs, rows_of(11, 21, 5, 15));
}

// Lines get no mask and keep nothing of their coordinate lines; points
// (on their header line or the next line) get the window; a polygon
// leaving the image keeps its place with no runs.
TEST_F(FeatureMasks, BnaFeaturesInMapOrder) {
    engine::MaskList masks;
    ASSERT_TRUE(
        bna("\"L\",\"line\",-3\r\n1,-1\r\n2,-2\r\n3,-3\r\n"
            "\"P\",\"pt\",1,4.4,-5.6\r\n"
            "\"Q\",\"pt\",1\r\n7,-7\r\n"
            "\"Far\",\"poly\",4\r\n1,-1\r\n40,-1\r\n1,-5\r\n1,-1\r\n"
            "\"Edge\",\"pt\",1,0,0\r\n",
            masks));
    EXPECT_EQ(names(masks), (std::vector<std::string>{"P/pt", "Q/pt", "Far/poly", "Edge/pt"}));
    EXPECT_EQ(masks[0].runs, rows_of(5, 7, 3, 5));  // row round(5.6) = 6, column 4
    EXPECT_EQ(masks[1].runs, rows_of(6, 8, 6, 8));
    EXPECT_TRUE(masks[2].runs.empty());
    EXPECT_TRUE(masks[3].runs.empty());  // its 3 x 3 window reaches row -1
}

TEST_F(FeatureMasks, BnaReadingFailuresAndStops) {
    engine::MaskList masks;
    EXPECT_FALSE(bna("\"A\",\"x\",1,1,-1\r\n\"B\",\"y\",abc\r\n1,1\r\n", masks));
    EXPECT_EQ(engine::dll_error_message(), "Unreadable point count in line 2 of " + path("m.bna"));
    EXPECT_EQ(engine::dll_error_routine(), "masks.create_bna_masks");
    EXPECT_EQ(names(masks), std::vector<std::string>{"A/x"});

    masks.clear();
    engine::clear_dll_error();
    EXPECT_FALSE(bna("\"A\",\"x\",4\r\n1,1\r\n2,2\r\n", masks));
    EXPECT_NE(engine::dll_error_message().find("ends inside feature \"A\""), std::string::npos);
}

TEST_F(FeatureMasks, ShapefileRecordsByTheirPositions) {
    using namespace shape_bytes;
    // A square with a hole and an island in it, a null record, a point, a
    // multipoint of three points, and a polyline.
    const std::vector<engine::MapPoint> polygon = {{2, -2.2},
                                                   {20, -2.2},
                                                   {20, -20.2},
                                                   {2, -20.2},
                                                   {2, -2.2},  // outer ring
                                                   {6, -6.2},
                                                   {6, -16.2},
                                                   {16, -16.2},
                                                   {16, -6.2},
                                                   {6, -6.2},  // hole
                                                   {9, -9.2},
                                                   {13, -9.2},
                                                   {13, -13.2},
                                                   {9, -13.2},
                                                   {9, -9.2}};  // island
    const std::string file = main_file(5,
                                       {parts_record(5, {0, 5, 10}, polygon),
                                        null_record(),
                                        point_record(4, -4),
                                        multipoint_record({{1, -1}, {2, -2}, {40, -2}}),
                                        parts_record(3, {0}, {{1, -1}, {5, -5}})});
    engine::MaskList masks;
    ASSERT_TRUE(shp(file, masks));
    EXPECT_EQ(names(masks), (std::vector<std::string>{"1/", "3/", "4/", "4/", "4/"}));
    const Runs &runs = masks[0].runs;
    EXPECT_EQ(runs_on(runs, 4), Runs({{4, 2, 20}}));
    EXPECT_EQ(runs_on(runs, 11), Runs({{11, 2, 6}, {11, 9, 13}, {11, 16, 20}}));
    EXPECT_EQ(masks[1].runs, Runs({{4, 4, 4}}));
    EXPECT_EQ(masks[2].runs, Runs({{1, 1, 1}}));
    EXPECT_EQ(masks[3].runs, Runs({{2, 2, 2}}));
    EXPECT_TRUE(masks[4].runs.empty());
}

TEST_F(FeatureMasks, ShapefilesOfLinesGiveNoMasks) {
    using namespace shape_bytes;
    engine::MaskList masks;
    ASSERT_TRUE(
        shp(main_file(3, {parts_record(3, {0}, {{1, -1}, {5, -5}}), parts_record(3, {0}, {{2, -1}, {5, -9}})}), masks));
    EXPECT_TRUE(masks.empty());
}

TEST_F(FeatureMasks, ShapefileFailures) {
    using namespace shape_bytes;
    std::string renumbered = main_file(1, {point_record(1, -1), point_record(2, -2)});
    renumbered.replace(100 + 28, 4, be32(5));
    struct Case {
        std::string bytes;
        const char *message;
        const char *routine;
    };
    const Case cases[] = {
        {renumbered, "Incorrect record number ( 5 <> 2 ) in shape file", "masks.create_shp_masks"},
        {main_file(15, {le32(15) + std::string(60, '\0')}),
         "Unknown shape type 15 in record 1 of ",
         "masks.create_shp_masks"},
        {main_file(5, {parts_record(5, {0}, {{1, 1}, {2, 2}, {3, 3}})}).substr(0, 140),
         "Error reading polygon shape",
         "shp.ReadPolygonShape"},
        {std::string(50, '\0'), "Error reading shape file header", "shp.ReadShapeFileHeader"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        engine::clear_dll_error();
        engine::MaskList masks;
        EXPECT_FALSE(shp(c.bytes, masks));
        EXPECT_EQ(engine::dll_error_message().rfind(c.message, 0), 0u) << engine::dll_error_message();
        EXPECT_EQ(engine::dll_error_routine(), c.routine);
    }
}

TEST(IsShapefileName, ByTheLastThreeLettersInAnyCase) {
    auto is_shapefile_name = [](const char *name) {
        return std::string(engine::vector_format_of_file(name).kind) == "SHP";
    };
    EXPECT_TRUE(is_shapefile_name("roads.shp"));
    EXPECT_TRUE(is_shapefile_name("ROADS.Shp"));
    EXPECT_FALSE(is_shapefile_name("roads.bna"));
    EXPECT_FALSE(is_shapefile_name("sh"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
