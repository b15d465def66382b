#include "vector/vector_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid_image.h"
#include "raster_fixture.h"
#include "shape_bytes.h"
#include "vector/feature_masks.h"

namespace VELDRA_TEST_FILE {

namespace {

using engine::MapPoint;
using Ring = std::vector<MapPoint>;

TEST(VectorFormats, KindsAndEndingsAreUniqueAndBnaComesFirst) {
    const auto formats = engine::vector_formats();
    ASSERT_FALSE(formats.empty());
    EXPECT_STREQ(formats[0].kind, "BNA");
    EXPECT_EQ(formats[0].ending, nullptr);
    std::set<std::string> kinds, endings;
    for (const engine::VectorFormat &f : formats) {
        SCOPED_TRACE(f.kind);
        EXPECT_TRUE(kinds.insert(f.kind).second);
        if (f.ending) {
            EXPECT_EQ(std::string(f.ending).size(), 3u);
            EXPECT_TRUE(endings.insert(f.ending).second);
        }
        EXPECT_NE(f.read, nullptr);
        EXPECT_NE(f.walk, nullptr);
        EXPECT_NE(f.mask_status, nullptr);
    }
}

TEST(VectorFormats, FoundByTypeWordAndByTheLastThreeLettersInAnyCase) {
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        std::string lower = f.kind;
        for (char &c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(engine::vector_format_of_kind(lower), &f);
        if (!f.ending) continue;
        const std::string dotted = std::string("roads.").append(lower);
        const std::string upper = std::string("ROADS.").append(f.ending);
        const std::string undotted = std::string("roads").append(lower);
        EXPECT_EQ(engine::vector_format_ending(dotted), &f);
        EXPECT_EQ(&engine::vector_format_of_file(upper), &f);
        EXPECT_EQ(&engine::vector_format_of_file(undotted), &f);  // the letters, not a dot, decide
    }
    EXPECT_EQ(engine::vector_format_of_kind("DXF"), nullptr);
    EXPECT_EQ(engine::vector_format_ending("roads.bna"), nullptr);
    EXPECT_EQ(engine::vector_format_ending("sh"), nullptr);
    EXPECT_STREQ(engine::vector_format_of_file("roads.dat").kind, "BNA");
    EXPECT_STREQ(engine::vector_format_of_file("").kind, "BNA");
}

// The same two polygons, features 1 and 2, written in each format. A new
// format of the table needs its writer here.
std::string as_bna(const std::vector<Ring> &rings) {
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < rings.size(); ++i) {
        std::snprintf(line, sizeof line, "\"%zu\",\"\",%zu\r\n", i + 1, rings[i].size());
        text += line;
        for (const MapPoint &p : rings[i]) {
            std::snprintf(line, sizeof line, "%.1f,%.1f\r\n", p.x, p.y);
            text += line;
        }
    }
    return text;
}

std::string as_shp(const std::vector<Ring> &rings) {
    std::vector<std::string> records;
    for (const Ring &r : rings) records.push_back(shape_bytes::parts_record(5, {0}, r));
    return shape_bytes::main_file(5, records);
}

std::string as_gen(const std::vector<Ring> &rings) {
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < rings.size(); ++i) {
        text += std::to_string(i + 1) + "\n";
        for (const MapPoint &p : rings[i]) {
            std::snprintf(line, sizeof line, "%.1f,%.1f\n", p.x, p.y);
            text += line;
        }
        text += "END\n";
    }
    return text + "END\n";
}

std::string as_vec(const std::vector<Ring> &rings) {
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < rings.size(); ++i) {
        std::snprintf(line, sizeof line, "%10zu%10zu\n", i + 1, rings[i].size());
        text += line;
        for (const MapPoint &p : rings[i]) {
            std::snprintf(line, sizeof line, "%10.5f%10.5f\n", p.x, p.y);
            text += line;
        }
    }
    return text + "         0         0\n";
}

const std::map<std::string, std::function<std::string(const std::vector<Ring> &)>> kWriters = {
    {"BNA", as_bna}, {"SHP", as_shp}, {"GEN", as_gen}, {"VEC", as_vec}};

// Every format's map of the same polygons, over images of 10 x 12 pixels
// where a map point (x, y) lies on column x and real row -y, and whose
// pixel at row r, column c is r + c.
class EveryFormat : public RasterCommandTest {
protected:
    static constexpr int kHeight = 10, kWidth = 12;

    void SetUp() override {
        RasterCommandTest::SetUp();
        std::vector<uint8_t> pixels;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) pixels.push_back(static_cast<uint8_t>(r + c));
        engine::OrbHeader h = placed_header(kHeight, kWidth, 0, 0);
        h.LOWER = 0;
        h.UPPER = 255;
        h.M = 1;
        write_grid_image(path("i.img"), h, pixels);
        write_bytes(path("list.txt"), "i.img\r\n");
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(dir_.parent_path());
        RasterCommandTest::TearDown();
    }
    // The map of the format, named with its ending (BNA maps .bna).
    std::string write_map(const engine::VectorFormat &f) {
        const std::vector<Ring> rings = {
            {{1.2, -1.3}, {4.2, -1.3}, {4.2, -3.3}, {1.2, -3.3}, {1.2, -1.3}},
            {{6.2, -5.3}, {9.2, -5.3}, {9.2, -7.3}, {6.2, -7.3}, {6.2, -5.3}},
        };
        const auto writer = kWriters.find(f.kind);
        EXPECT_NE(writer, kWriters.end()) << "no test map is written for " << f.kind;
        if (writer == kWriters.end()) return {};
        const std::string name = std::string("m.") + (f.ending ? f.ending : "bna");
        write_bytes(path(name), writer->second(rings));
        return name;
    }
};

// Each place that opens a map reads every format through its row, and
// every format gives the features, masks, burnt pixels and statistics of
// the BNA map.
TEST_F(EveryFormat, EachPlaceReadsEveryFormatAlike) {
    std::string bna_pixels, bna_table;
    engine::MaskList bna_masks;
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        const std::string name = write_map(f);
        ASSERT_FALSE(name.empty());

        // The whole map, as the display engine reads it.
        const engine::VectorMap map = f.read(path(name), {});
        ASSERT_EQ(map.error, "");
        ASSERT_EQ(map.features.size(), 2u);
        EXPECT_EQ(map.features[0].kind, engine::FeatureKind::Polygon);
        EXPECT_EQ(map.features[1].name1, "2");

        // The masks, as the statistics and the burning make them.
        engine::OpenMap open;
        ASSERT_TRUE(engine::open_map(name, open)) << error();
        EXPECT_EQ(open.format, &f);
        engine::MaskList masks;
        ASSERT_TRUE(engine::masks_from_map(open, header_of("i.img"), 1, masks)) << error();
        engine::close_map(open);
        ASSERT_EQ(masks.size(), 2u);
        EXPECT_EQ(masks[0].name1, "1");
        EXPECT_FALSE(masks[0].runs.empty());

        // The statistics and the burning.
        ASSERT_TRUE(run("PROCESS STATS COUNT", "list.txt, " + name + ", t.txt, 1")) << error();
        const std::string table = read_bytes(path("t.txt"));
        std::filesystem::remove(path("t.txt"));
        const std::string image = read_bytes(path("i.img"));
        ASSERT_TRUE(run("PROCESS IMAGES MAP", name + ", i.img")) << error();
        const std::string burnt = read_bytes(path("i.img"));
        write_bytes(path("i.img"), image);
        EXPECT_NE(burnt, image);

        if (bna_table.empty()) {
            bna_pixels = burnt;
            bna_table = table;
            bna_masks = masks;
            continue;
        }
        EXPECT_EQ(table, bna_table);
        EXPECT_EQ(burnt, bna_pixels);
        for (std::size_t i = 0; i < masks.size(); ++i) EXPECT_EQ(masks[i].runs, bna_masks[i].runs);
    }
}

// A whole-map read tells its step where it stands before each feature, and
// a step that answers false ends the read there, the features before it
// kept and no error.
TEST_F(EveryFormat, AReadStepSeesTheReadGoOnAndMayStopIt) {
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        const std::string name = write_map(f);
        ASSERT_FALSE(name.empty());
        const auto size = int64_t(std::filesystem::file_size(path(name)));
        std::vector<int64_t> seen;
        const engine::VectorMap whole = f.read(path(name), [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, size);
            seen.push_back(done);
            return true;
        });
        ASSERT_EQ(whole.error, "");
        EXPECT_FALSE(whole.stopped);
        EXPECT_EQ(whole.features.size(), 2u);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_LT(seen[0], seen[1]);  // the second feature starts past the first
        EXPECT_LE(seen.back(), size);

        for (const std::size_t stop_at : {std::size_t{0}, std::size_t{1}}) {
            std::size_t calls = 0;
            const engine::VectorMap cut = f.read(path(name), [&](int64_t, int64_t) { return calls++ < stop_at; });
            EXPECT_EQ(cut.error, "");
            EXPECT_TRUE(cut.stopped);
            ASSERT_EQ(cut.features.size(), stop_at);
            if (stop_at > 0) {
                EXPECT_EQ(cut.features[0].name1, whole.features[0].name1);
            }
        }
    }
}

// A map that cannot be read stops the masks with its reader's reason.
TEST_F(EveryFormat, UnreadableMapsAreErrorsOfTheirFormat) {
    struct Case {
        const char *name;
        const char *text;
        const char *routine;
    };
    const Case cases[] = {
        {"m.bna", "\"1\",\"\",abc\r\n", "masks.create_bna_masks"},
        {"m.gen", "1\n1,2\nx,y\nEND\n", "masks.create_gen_masks"},
        {"m.vec", "         1         3\n   1.00000   2.00000\n", "masks.create_vec_masks"},
        {"m.shp", "short", "shp.ReadShapeFileHeader"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path(c.name), c.text);
        EXPECT_FALSE(run("PROCESS IMAGES MAP", std::string(c.name) + ", i.img"));
        EXPECT_EQ(routine(), c.routine) << error();
    }
}

}  // namespace

namespace {

// The BNA exports read their map through the BNA row whatever its name
// ends with, and report a map they cannot read as their own failure, not
// as the mask building's.
TEST_F(EveryFormat, ExportsReadTheirMapAsBnaWhateverItsName) {
    const std::vector<Ring> rings = {{{1.2, -1.3}, {4.2, -1.3}, {4.2, -3.3}, {1.2, -1.3}}};
    const struct {
        const char *command, *output, *routine;
    } exports[] = {
        {"PROCESS EXPORT SHAPE", "out.shp", "BnaToShp"},
        {"PROCESS EXPORT VECTOR", "out.vec", "idrisi.bna_to_vec"},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.command);
        std::string first;
        for (const engine::VectorFormat &f : engine::vector_formats()) {
            SCOPED_TRACE(f.kind);
            const std::string name = std::string("e.") + (f.ending ? f.ending : "bna");
            write_bytes(path(name), as_bna(rings));
            ASSERT_TRUE(run(e.command, name + ", " + e.output)) << error();
            const std::string written = read_bytes(path(e.output));
            EXPECT_FALSE(written.empty());
            if (first.empty()) first = written;
            EXPECT_EQ(written, first);
            std::filesystem::remove(path(name));
        }
        write_bytes(path("bad.shp"), "\"1\",\"\",abc\r\n");
        EXPECT_FALSE(run(e.command, std::string("bad.shp, ") + e.output));
        EXPECT_EQ(routine(), e.routine) << error();
    }
}

// The IDRISI vector import reads its map through the VEC row whatever its
// name ends with, and reports a map it cannot read as its own failure.
TEST_F(EveryFormat, ImportReadsItsMapAsVecWhateverItsName) {
    const std::vector<Ring> rings = {{{1.25, -1.5}, {4.25, -1.5}, {4.25, -3.5}, {1.25, -1.5}}, {{7.5, -2.5}}};
    std::string first;
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        const std::string name = std::string("i.") + (f.ending ? f.ending : "bna");
        write_bytes(path(name), as_vec(rings));
        ASSERT_TRUE(run("PROCESS IMPORT VECTOR", name + ", in.bna")) << error();
        const std::string written = read_bytes(path("in.bna"));
        if (first.empty()) first = written;
        EXPECT_EQ(written, first);
        std::filesystem::remove(path(name));
    }
    EXPECT_EQ(first,
              "\"1\",\" \",4\r\n1.250,-1.500\r\n4.250,-1.500\r\n4.250,-3.500\r\n1.250,-1.500\r\n"
              "\"2\",\" \",1\r\n7.500,-2.500\r\n");
    write_bytes(path("bad.bna"), "         1        -3\n");
    EXPECT_FALSE(run("PROCESS IMPORT VECTOR", "bad.bna, in.bna"));
    EXPECT_EQ(routine(), "idrisi.vec_to_bna") << error();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
