/*
 * Checks read_point_file, which reads lines of longitude, latitude and a number into Point
 * records. The fixture writes the given text to points.dat in a temporary folder and reads it back
 * with -9999 as the missing value and, unless a case says otherwise, the station file's codes. The
 * cases cover commas and blanks as delimiters, headers, empty lines, the missing value, and the
 * code returned for an empty file, a bad line, a blank-separated line in a ratio file and a ratio
 * file that does not exist.
 */
#include "point_file.h"

#include <gtest/gtest.h>

#include "orb_fixture.h"
#include "ucal32.h"

namespace VELDRA_TEST_FILE {

namespace {

using ucal32::kRatioFileCodes;
using ucal32::kStationFileCodes;
using ucal32::MissingValue;
using ucal32::Point;

class PointFileTest : public TempDirTest {
protected:
    // Each call rewrites points.dat and fills the fixture's points; the answer is the reader's
    // code, 0 when every line was read.
    int read(const std::string &content, char delimiter, const ucal32::PointFileCodes &codes = kStationFileCodes) {
        std::string p = path("points.dat");
        write_bytes(p, content);
        return ucal32::read_point_file(p, delimiter, MissingValue("-9999"), codes, points);
    }
    std::vector<Point> points;
};

TEST_F(PointFileTest, ReadsCommaAndBlankSeparatedLines) {
    struct Case {
        const char *content;
        char delimiter;
        std::size_t count;
    } cases[] = {
        {"16.5,7,10\r\n18,12.25,40\r\n", ',', 2},
        {" 16.5 , 7 , 10 \n18,12.25,40,station B\n", ',', 2},  // blanks around fields, a fourth field
        {"16.5 7\t10\n\n18   12.25 40\n", ' ', 2},             // runs of blanks and tabs, an empty line
        {"lon,lat,rain\n16.5,7,10\n18,12.25,40\n", ',', 2},    // a header
        {"stations\n16.5 7 10\n18 12.25 40\n", ' ', 2},        // a header of one word
    };
    for (const Case &c : cases) {
        ASSERT_EQ(read(c.content, c.delimiter), 0) << c.content;
        ASSERT_EQ(points.size(), c.count) << c.content;
        EXPECT_EQ(points[0].lon, 16.5);
        EXPECT_EQ(points[0].lat, 7);
        // The third field becomes number, and has_number is set because 10 is not the missing
        // value.
        EXPECT_EQ(points[0].number, 10);
        EXPECT_EQ(points[1].lat, 12.25);
        EXPECT_TRUE(points[1].has_number);
    }
}

TEST_F(PointFileTest, AValueEqualToTheMissingValueIsMissing) {
    // "-9999.0" equals -9999 as a number, so both of the first two points lack a number, yet all
    // three lines are still counted.
    ASSERT_EQ(read("16,7,-9999\n18,12,-9999.0\n19,13,5\n", ','), 0);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FALSE(points[0].has_number);
    EXPECT_FALSE(points[1].has_number);
    EXPECT_TRUE(points[2].has_number);
}

// A file with only a header, or only blank lines, is empty data rather than a bad line, while the
// same header on a later line is a bad line.
TEST_F(PointFileTest, RefusesBadLinesAndEmptyFiles) {
    struct Case {
        const char *content;
        char delimiter;
        int code;
    } cases[] = {
        {"", ',', UCAL32_EMPTY_DATA},
        {"\r\n  \r\n", ',', UCAL32_EMPTY_DATA},
        {"lon,lat,rain\n", ',', UCAL32_EMPTY_DATA},
        {"16,7,10\n18 12 40\n", ',', UCAL32_BAD_LINE},  // no comma
        {"16 7 10\n18,12,40\n", ' ', UCAL32_BAD_LINE},  // no blank
        {"16,7,10\n18,12\n", ',', UCAL32_BAD_LINE},     // two fields
        {"16,7,10\n18,x,40\n", ',', UCAL32_BAD_LINE},   // not a number
        {"16,7,10\n18,12,ten\n", ',', UCAL32_BAD_LINE},
        {"16,7,10\nlon,lat,rain\n", ',', UCAL32_BAD_LINE},  // a header only first
    };
    for (const Case &c : cases) EXPECT_EQ(read(c.content, c.delimiter), c.code) << c.content;
    // A line too long to be a station's is not read further.
    EXPECT_EQ(read("16,7,10\n16,7," + std::string(ucal32::kMaxPointLine, '1') + "\n", ','), UCAL32_BAD_LINE);
}

TEST_F(PointFileTest, RatioFileLinesWithoutCommasHaveTheirOwnCode) {
    // With the ratio file's codes, a blank-separated line gets its own code where the station
    // codes would give UCAL32_BAD_LINE.
    EXPECT_EQ(read("16,7,2,10,5\n18 12 4 40 10\n", ',', kRatioFileCodes), UCAL32_RATIO_NOT_COMMA);
    EXPECT_EQ(ucal32::read_point_file(path("none.dat"), ',', MissingValue("-9999"), kRatioFileCodes, points),
              UCAL32_NO_RATIO_FILE);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
