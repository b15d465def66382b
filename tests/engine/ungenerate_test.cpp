#include "vector/ungenerate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

VectorMap read_text(const std::string &text) {
    const fs::path file = fs::temp_directory_path() / ("veldra_gen_" + std::to_string(::getpid()) + ".gen");
    std::ofstream(file, std::ios::binary) << text;
    VectorMap map = read_ungenerate_map(file.string());
    fs::remove(file);
    return map;
}

}  // namespace

TEST(Ungenerate, ReadsLinesPolygonsAndLabelledPolygons) {
    const VectorMap map = read_text(
        "12\n36.8,-1.3\n36.9,-1.2\nEND\n"
        "7, 1.5, 1.5\r\n1 1\r\n2 1\r\n2 2\r\n1 1\r\nend\r\n"
        "\n  8\n0,0\n4,0\n4,3\n0,0\nEND\nEND\n");
    ASSERT_TRUE(map.error.empty()) << map.error;
    ASSERT_EQ(map.features.size(), 3u);
    EXPECT_EQ(map.features[0].name1, "12");
    EXPECT_EQ(map.features[0].kind, FeatureKind::Line);
    EXPECT_EQ(map.features[0].parts[0], (std::vector<MapPoint>{{36.8, -1.3}, {36.9, -1.2}}));
    EXPECT_EQ(map.features[1].name1, "7");
    EXPECT_EQ(map.features[1].kind, FeatureKind::Polygon);
    EXPECT_EQ(map.features[1].parts[0].size(), 4u);  // the label point is no vertex
    EXPECT_EQ(map.features[2].kind, FeatureKind::Polygon);
    EXPECT_DOUBLE_EQ(map.box.xmin, 0);
    EXPECT_DOUBLE_EQ(map.box.xmax, 36.9);
    EXPECT_DOUBLE_EQ(map.box.ymin, -1.3);
    EXPECT_DOUBLE_EQ(map.box.ymax, 3);
}

TEST(Ungenerate, ReadsPointFiles) {
    const VectorMap map = read_text("1,10.5,20\n2 11 21\n3,12,22\nEND\n");
    ASSERT_TRUE(map.error.empty()) << map.error;
    ASSERT_EQ(map.features.size(), 3u);
    for (const MapFeature &f : map.features) EXPECT_EQ(f.kind, FeatureKind::Point);
    EXPECT_EQ(map.features[1].name1, "2");
    EXPECT_EQ(map.features[2].parts[0][0], (MapPoint{12, 22}));
}

TEST(Ungenerate, RefusesWhatItCannotRead) {
    struct Case {
        const char *text;
        const char *error;  // the start of the error
    };
    const Case cases[] = {
        {"12\n1,2\nx,3\nEND\nEND\n", "Unreadable coordinates in line 3"},
        {"A\n1,2\n3,4\nEND\n", "Unreadable feature header in line 1"},
        {"12\n1,2\n3,4\n", "The file ends inside feature 12"},
        {"12\n1,2\nEND\nEND\n", "Feature 12 has a single point"},
        {"12\n1,,2\nEND\n", "Unreadable coordinates in line 2"},
    };
    // A line longer than a text's longest line is refused by its number,
    // without being read whole.
    const std::string endless = "12\n1,2\n" + std::string(kMaxTextLine + 1, '7') + "\nEND\nEND\n";
    const VectorMap long_line = read_text(endless);
    EXPECT_NE(long_line.error.find("Line 3 of "), std::string::npos) << long_line.error;
    EXPECT_NE(long_line.error.find(".gen is longer than 1048576 bytes"), std::string::npos) << long_line.error;
    for (const Case &c : cases) {
        const VectorMap map = read_text(c.text);
        EXPECT_EQ(map.error.rfind(c.error, 0), 0u) << c.text << " gave " << map.error;
    }
    EXPECT_EQ(read_ungenerate_map("/nonexistent/x.gen").error.rfind("Unable to open", 0), 0u);
}

TEST(Ungenerate, SplitsNumbersAtCommasAndBlanks) {
    std::vector<double> n;
    EXPECT_TRUE(ungenerate_numbers(" 1, 2.5 ,-3e2 ", n));
    EXPECT_EQ(n, (std::vector<double>{1, 2.5, -300}));
    EXPECT_TRUE(ungenerate_numbers("4 5", n));
    EXPECT_EQ(n, (std::vector<double>{4, 5}));
    for (const char *bad : {"", ",1", "1,", "1x", "END"}) EXPECT_FALSE(ungenerate_numbers(bad, n)) << bad;
}

}  // namespace VELDRA_TEST_FILE
