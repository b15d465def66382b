#include "formats/surfer_maps.h"

#include <gtest/gtest.h>

#include <sstream>

#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class SurferMaps : public RasterCommandTest {
protected:
    // A 10 x 10 image of 1-degree pixels whose pixel (row r, column c) is
    // centred at longitude c, latitude -r (geographic), or a Lambert
    // azimuthal grid of 100 km pixels centred on 0 N 0 E at row 5, column 5.
    void write_reference(const std::string &name, int projection) {
        OrbHeader h;
        h.PROJECTION = static_cast<uint8_t>(projection);
        h.HEIGHT = h.WIDTH = 10;
        if (projection == 3) {
            h.DX = h.DY = 1;
        } else {
            h.X_CENTER = h.Y_CENTER = 5;
            h.DX = h.DY = 100000;
        }
        write_bytes(path(name), orb_file_bytes(h, std::string(100, '\x01')));
    }
    bool blank(const std::string &bna, int projection = 3) {
        write_reference("ref.img", projection);
        write_bytes(path("m.bna"), bna);
        return run("PROCESS EXPORT BLANK", path("m.bna") + ", " + path("m.bln") + ", " + path("ref.img"));
    }
    bool plot(const std::string &text, const std::string &length = "10") {
        // A 100 x 100 geographic reference: row r, column c at latitude -r,
        // longitude c; 10 inches for its side make 10 pixels an inch.
        OrbHeader h;
        h.PROJECTION = 3;
        h.HEIGHT = h.WIDTH = 100;
        h.DX = h.DY = 1;
        write_bytes(path("ref.img"), orb_file_bytes(h));
        write_bytes(path("p.plt"), text);
        return run("P M S P", path("p.plt") + ", " + path("p.bna") + ", " + path("ref.img") + ", " + length);
    }
};

std::string plot_lines(int count, char second = 'A') {
    std::string text = "MA 0.1 0.2\r\n";
    for (int i = 1; i < count; ++i) text += std::string("P") + second + " 0.1 0.2\r\n";
    return text;
}

}  // namespace

TEST_F(SurferMaps, BlankingKeepsTheVerticesInsideAndCountsThem) {
    ASSERT_TRUE(
        blank("\"Lake\",\"\",4\r\n"
              "1,-2\r\n"      // inside
              "50,-2\r\n"     // outside: left out
              "9.5,-9.5\r\n"  // inside too
              "1.25,-3.5\r\n"
              "\"Far\",\"\",-2\r\n"
              "40,40\r\n"
              "41,41\r\n"
              "\"Well\",\"\",1,60,70\r\n"))  // a point on its header line, used wherever it lies
        << error();
    EXPECT_EQ(read_bytes(path("m.bln")),
              "    3  0\r\n"
              "   1.00000  -2.00000\r\n"
              "   9.50000  -9.50000\r\n"
              "   1.25000  -3.50000\r\n"
              "    1  0\r\n"
              "  60.00000  70.00000\r\n");
}

TEST_F(SurferMaps, BlankingVerticesFillTheirFields) {
    ASSERT_TRUE(blank("\"A\",\"\",1,1234.5,2345.25\r\n\"B\",\"\",1,12,34\r\n\"C\",\"\",1,-1234.5,-1\r\n")) << error();
    EXPECT_EQ(read_bytes(path("m.bln")),
              "    1  0\r\n1234.50000 2345.25000\r\n"
              "    1  0\r\n  12.00000  34.00000\r\n"
              "    1  0\r\n-1234.50000  -1.00000\r\n");
}

TEST_F(SurferMaps, BlankingOfAProjectedImageIsInPixelUnits) {
    // 0 N 0 E is the centre of pixel (5, 5): column + 1 and HEIGHT - row.
    ASSERT_TRUE(blank("\"Centre\",\"\",-1\r\n0,0\r\n", 6)) << error();
    EXPECT_EQ(read_bytes(path("m.bln")), "    1  0\r\n   6.00000   5.00000\r\n");
}

TEST_F(SurferMaps, AnUnreadableMapIsAnError) {
    EXPECT_FALSE(blank("\"Lake\",\"\",x\r\n1,2\r\n"));
    EXPECT_NE(error().find("Unreadable point count in line 1"), std::string::npos) << error();
    EXPECT_FALSE(blank("\"Lake\",\"\",3\r\n1,2\r\n"));
    EXPECT_NE(error().find("ends inside feature \"Lake\""), std::string::npos) << error();
    EXPECT_FALSE(std::filesystem::exists(path("m.bln")));
}

TEST_F(SurferMaps, PlotPolylinesOfFiveOrMoreVerticesBecomeLines) {
    // Three vertices are dropped; five make feature 2 (the second "MA").
    ASSERT_TRUE(plot(plot_lines(3) + "PU\r\n" + plot_lines(5) + "PU 1 1\r\n")) << error();
    // 0.1 inch right and 0.2 up: column 0.5, row 100 - 2 - 0.5.
    std::string expected = "\"2\",   -5\r\n";
    for (int i = 0; i < 5; ++i) expected += "0.500,-97.500\r\n";
    EXPECT_EQ(read_bytes(path("p.bna")), expected);

    // The last polyline of the file ends with the file.
    ASSERT_TRUE(plot("junk\r\n" + plot_lines(6))) << error();
    EXPECT_EQ(read_bytes(path("p.bna")).substr(0, 12), "\"1\",   -6\r\n0");
    // Numbers from the third character: "PA" lines and "NA" fields.
    ASSERT_TRUE(plot("MA1.5,2\r\nPA 3, 4.25\r\nPA3 4\r\nPA 0 0\r\nPA NA 1\r\n")) << error();
    EXPECT_EQ(read_bytes(path("p.bna")),
              "\"1\",   -5\r\n14.500,-79.500\r\n29.500,-57.000\r\n29.500,-59.500\r\n-0.500,-99.500\r\n"
              "-99990.500,-89.500\r\n");
}

TEST_F(SurferMaps, LongPolylinesAreWrittenInSectionsOfOneThousand) {
    ASSERT_TRUE(plot(plot_lines(2500) + "PU\r\n")) << error();
    std::vector<std::string> headers;
    std::istringstream bna(read_bytes(path("p.bna")));
    for (std::string line; std::getline(bna, line);)
        if (line.front() == '"') headers.push_back(line.substr(0, line.size() - 1));  // without the CR
    EXPECT_EQ(headers, (std::vector<std::string>{"\"1\",-1000", "\"1\",-1000", "\"1\", -502"}));
}

TEST_F(SurferMaps, APlotNeedsALengthAboveZero) {
    EXPECT_FALSE(plot(plot_lines(5), "0"));
    EXPECT_NE(error().find("must be above 0 inches"), std::string::npos) << error();
    EXPECT_FALSE(std::filesystem::exists(path("p.bna")));
}

}  // namespace VELDRA_TEST_FILE
