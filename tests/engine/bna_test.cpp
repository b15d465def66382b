/*
 * Checks the reader and writer of BNA vector text. Each feature starts with a header line of two
 * quoted names and a point count, and a count of 1 may carry its point on that same line. The
 * tests parse single lines with bna_parse_header and bna_parse_point, and read lines in order from
 * a TextFile with bna_read_header and bna_read_point. They also write lines with bna_write_header
 * and bna_write_point, read a whole map into a VectorMap of typed features with bounding boxes,
 * and format numbers in a short form. kBnaMissing marks a count or coordinate that could not be
 * read.
 */
#include "vector/bna.h"

#include <gtest/gtest.h>

#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// text_of writes in.bna and opens it into the single member in_, so each call replaces the file
// the previous call opened. written creates out.bna, lets the lambda write to it, and closes it
// before reading the bytes back.
class Bna : public TempDirTest {
protected:
    // Opens a text file holding the bytes, for reading.
    TextFile &text_of(const std::string &bytes) {
        write_bytes(path("in.bna"), bytes);
        EXPECT_TRUE(OpenText(in_, path("in.bna"), kRead));
        return in_;
    }
    // What the writer puts out, as bytes.
    template <typename Write>
    std::string written(Write write) {
        TextFile out;
        EXPECT_TRUE(OpenText(out, path("out.bna"), kCreate));
        write(out);
        EXPECT_TRUE(CloseText(out));
        return read_bytes(path("out.bna"));
    }
    TextFile in_;
};

}  // namespace

// A count of 0, one that is unreadable or empty, or one out of range (-32701 and 40000 here) is
// kBnaMissing. A fractional count is cut toward zero, so 12.9 gives 12, and -0.5 gives 0 and then
// missing. The point is read only when the count is 1, and a header with one name sets name2 to a
// single blank.
TEST(BnaHeaderLine, ParsesNamesCountAndPoint) {
    constexpr int M = kBnaMissing;
    const struct {
        const char *line;
        const char *name1, *name2;
        int32_t count;
        double x, y;
    } cases[] = {
        {R"("A","B",5)", "A", "B", 5, M, M},
        {R"("A", "B", -7)", "A", "B", -7, M, M},
        {R"("A","B",0)", "A", "B", M, M, M},
        {R"("Town","",1,36.8,-1.3)", "Town", "", 1, 36.8, -1.3},
        {R"("Town","",1)", "Town", "", 1, M, M},
        {R"("Town","",1,36.8,)", "Town", "", 1, 36.8, M},
        {R"("Town","",1, x ,-1.3)", "Town", "", 1, M, -1.3},  // a bad x leaves y alone
        {"\"Town\",\"\",1,\t.5 , -.5", "Town", "", 1, 0.5, -0.5},
        {R"("A",3)", "A", " ", 3, M, M},  // one name only
        {R"(A,B,5)", "", " ", M, M, M},   // no quote at all
        {R"("A","B",40000)", "A", "B", M, M, M},
        {R"("A","B",-32701)", "A", "B", M, M, M},
        {R"("A","B",-32700)", "A", "B", -32700, M, M},
        {R"("A","B",abc)", "A", "B", M, M, M},
        {"\"A\",\"B\", 12.9 ", "A", "B", 12, M, M},
        {R"("A","B",5.7)", "A", "B", 5, M, M},
        {R"("A","B",1e2)", "A", "B", 100, M, M},
        {R"("A","B",-0.5)", "A", "B", M, M, M},         // truncates to 0
        {R"("A","B",)", "A", "B", M, M, M},             // empty count field
        {R"("a,b","c, d",2)", "a,b", "c, d", 2, M, M},  // commas inside the quotes
        {R"("A)", "A", " ", M, M, M},                   // name1 never closed
        {R"("A","B)", "A", "B", M, M, M},               // name2 never closed
        {R"("",1)", "", " ", 1, M, M},
        {R"("A","B",2,5,6)", "A", "B", 2, M, M},  // coordinates only for a point
    };
    for (const auto &c : cases) {
        BnaHeader h;
        // 255 is the longest name the caller accepts.
        bna_parse_header(c.line, 255, h);
        EXPECT_EQ(h.name1, c.name1) << c.line;
        EXPECT_EQ(h.name2, c.name2) << c.line;
        EXPECT_EQ(h.count, c.count) << c.line;
        EXPECT_DOUBLE_EQ(h.x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(h.y, c.y) << c.line;
    }
}

TEST(BnaHeaderLine, CutsNamesToTheCallersMaximum) {
    BnaHeader h;
    bna_parse_header(R"("Nairobi","Kenya",3)", 4, h);
    EXPECT_EQ(h.name1, "Nair");
    EXPECT_EQ(h.name2, "Keny");
    EXPECT_EQ(h.count, 3);
}

// A line with a single field gives x as 0 and y as that field. An empty field before the comma
// also reads as 0.
TEST(BnaCoordinateLine, ReadsDecimalFields) {
    const struct {
        const char *line;
        double x, y;
    } cases[] = {
        {".5,-.25", 0.5, -0.25},
        {"12.5", 0, 12.5},
        {"3,4", 3, 4},
        {" 3 ,\t4 ", 3, 4},
        {"-.5,.5", -0.5, 0.5},
        {"1e2,-1E-1", 100, -0.1},
        {",7", 0, 7},
        {"36.82000,-1.28000", 36.82, -1.28},
    };
    for (const auto &c : cases) {
        const MapPoint p = bna_parse_point(c.line);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.line;
    }
}

TEST_F(Bna, HeaderReaderPassesOverShortAndBlankLines) {
    // The empty line, the short line "",1 and the line of blanks are all passed over, so the
    // header comes from the fourth line and h.line is 4. The next test reads the same short line
    // as a header when it ends the file.
    TextFile &f = text_of("\r\n\"\",1\r\n  \t   \r\n\"A\",\"B\",2\r\n");
    BnaHeader h;
    bna_read_header(f, h);
    EXPECT_EQ(h.name1, "A");
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.line, 4);
    EXPECT_FALSE(h.end_of_map);
}

TEST_F(Bna, ShortLastLineIsStillAHeader) {
    TextFile &f = text_of("\n\"\",1");
    BnaHeader h;
    bna_read_header(f, h);
    EXPECT_EQ(h.name1, "");
    EXPECT_EQ(h.name2, " ");
    EXPECT_EQ(h.count, 1);
    EXPECT_FALSE(h.end_of_map);
}

TEST_F(Bna, BlankOrShortLinesAtTheEndEndTheMap) {
    // None of these tails holds a header, so reaching the end sets end_of_map and leaves count
    // missing. Each file is closed before text_of reopens the member.
    for (const char *tail : {"", "\r\n", "\r\n\r\n   \r\n", "\n\t\n", "ab\r\n"}) {
        TextFile &f = text_of(tail);
        BnaHeader h;
        bna_read_header(f, h);
        EXPECT_TRUE(h.end_of_map) << '"' << tail << '"';
        EXPECT_EQ(h.count, kBnaMissing);
        CloseText(f);
    }
}

TEST_F(Bna, LongLinesAreCutAndTheirRestPassedOver) {
    // The count lies beyond the 255th character: not seen.
    TextFile &f = text_of("\"" + std::string(300, 'n') + "\",\"B\",3\r\n\"A\",\"B\",-2," + std::string(300, 'x') +
                          "\r\n1,2\r\n3,4\r\n");
    BnaHeader h;
    bna_read_header(f, h);
    EXPECT_EQ(h.name1, std::string(254, 'n'));
    EXPECT_EQ(h.count, kBnaMissing);
    bna_read_header(f, h);
    EXPECT_EQ(h.count, -2);
    MapPoint p;
    ASSERT_TRUE(bna_read_point(f, p));
    EXPECT_EQ(p, (MapPoint{1, 2}));
}

// Names in any encoding are read as UTF-8: each header line that is valid
// UTF-8 as it stands, any other as Latin-1, so a map mixing the two (a
// Latin-1 map that was added to in UTF-8) reads whole.
TEST_F(Bna, HeaderLinesInAnyEncodingGiveUtf8Names) {
    std::string e_acutes;  // 254 letters e with acute accent in UTF-8
    for (int i = 0; i < 254; ++i) e_acutes.append("\xc3\xa9");
    const struct {
        const char *what;
        std::string line;
        std::string name1, name2;
    } cases[] = {
        {"Latin-1", "\"R\xe9gion du Nord\",\"C\xf4te\",1,1,2", "R\xc3\xa9gion du Nord", "C\xc3\xb4te"},
        {"UTF-8 kept byte for byte",
         "\"R\xc3\xa9gion\",\"\xe2\x82\xac \xf0\x9f\x8c\x8d\",1,1,2",
         "R\xc3\xa9gion",
         "\xe2\x82\xac \xf0\x9f\x8c\x8d"},
        // An overlong form is no UTF-8: every byte is a Latin-1 character.
        {"overlong form", "\"A\xc0\xaf-\",\"\",1,1,2", "A\xc3\x80\xc2\xaf-", ""},
        // 254 Latin-1 letters after the quote fill the 255 bytes read; as
        // UTF-8 they take 508 bytes and stay 254 characters.
        {"a long Latin-1 line", std::string("\"").append(300, '\xe9').append("\",\"\",1,1,2"), e_acutes, " "},
        // The 255-byte cut splits the UTF-8 letter at bytes 254 and 255: the
        // letter is dropped, the line is not taken for Latin-1.
        {"a long UTF-8 line cut inside a letter",
         std::string("\"").append(253, 'a').append("\xc3\xa9z\",\"\",1,1,2"),
         std::string(253, 'a'),
         " "},
    };
    std::string file;
    // All five lines go into one file and are read in turn, so each line's encoding is chosen
    // alone.
    for (const auto &c : cases) file.append(c.line).append("\r\n");
    TextFile &f = text_of(file);
    for (const auto &c : cases) {
        BnaHeader h;
        bna_read_header(f, h);
        EXPECT_EQ(h.name1, c.name1) << c.what;
        EXPECT_EQ(h.name2, c.name2) << c.what;
    }
}

TEST_F(Bna, PointReaderPassesOverEmptyLinesAndStopsAtTheEnd) {
    // The empty line and ",1", whose comma sits at the first position, are both passed over, so
    // the first point is 3,4. At the end the reader returns false and resets p to 0,0.
    TextFile &f = text_of("\r\n,1\r\n3,4\r\n1,\n");
    MapPoint p;
    ASSERT_TRUE(bna_read_point(f, p));
    EXPECT_EQ(p, (MapPoint{3, 4}));
    ASSERT_TRUE(bna_read_point(f, p));  // a comma at the second position: read
    EXPECT_EQ(p, (MapPoint{1, 0}));
    EXPECT_FALSE(bna_read_point(f, p));
    EXPECT_EQ(p, (MapPoint{0, 0}));
}

TEST_F(Bna, WritersPutOutTheFormExactly) {
    // Names are cut to 18 characters inside their quotes. The first number given to
    // bna_write_point is the count of decimals, so 5 gives 36.82000, and 3 gives -0.000 for
    // -0.0004, keeping the sign. Every line ends with CRLF.
    EXPECT_EQ(written([](TextFile &f) {
                  bna_write_header(f, "A name of twenty-two c", "Second name is long too", -12);
                  bna_write_point(f, 5, 36.82, -1.28);
                  bna_write_point(f, 3, -0.0004, 1234567.5);
              }),
              "\"A name of twenty-t\",\"Second name is lon\",-12\r\n"
              "36.82000,-1.28000\r\n"
              "-0.000,1234567.500\r\n");
}

TEST_F(Bna, WrittenNamesKeep18CharactersAndSplitNone) {
    // 17 letters and two e with acute accent (two bytes each): 18
    // characters are 19 bytes, and a cut at 18 bytes would split one.
    EXPECT_EQ(written([](TextFile &f) { bna_write_header(f, "abcdefghijklmnopq\xc3\xa9\xc3\xa9", "x", 2); }),
              "\"abcdefghijklmnopq\xc3\xa9\",\"x\",2\r\n");
}

TEST_F(Bna, FeaturesOfEveryKindWithTheirBoxes) {
    // Town carries its point on its header line and Well on the line after. Road's negative count
    // -3 makes it a line of three points, and Lake's four points close on the first. LF and CRLF
    // endings are mixed, and the trailing blank lines end the map without an error. The map box
    // joins all features: xmax 36.8 from Town, ymin -4 from Road and ymax 2 from Lake.
    write_bytes(path("m.bna"),
                "\"Town\",\"\",1,36.8,-1.3\r\n"
                "\"Well\",\"W2\",1\r\n"
                "10.5,-2.25\r\n"
                "\"Road\",\"R1\",-3\n"
                "0,0\n"
                "5,1\n"
                "7,-4\n"
                "\"Lake\",\"L\",4\r\n"
                "1,1\r\n2,1\r\n2,2\r\n1,1\r\n"
                "\r\n  \r\n");
    const VectorMap map = read_bna_map(path("m.bna"));
    ASSERT_EQ(map.error, "");
    ASSERT_EQ(map.features.size(), 4u);
    const MapFeature &town = map.features[0], &well = map.features[1], &road = map.features[2], &lake = map.features[3];
    EXPECT_EQ(town.kind, FeatureKind::Point);
    EXPECT_EQ(town.parts, (std::vector<std::vector<MapPoint>>{{{36.8, -1.3}}}));
    EXPECT_EQ(well.name2, "W2");
    EXPECT_EQ(well.parts[0], (std::vector<MapPoint>{{10.5, -2.25}}));
    EXPECT_EQ(road.kind, FeatureKind::Line);
    EXPECT_EQ(road.parts[0].size(), 3u);
    EXPECT_DOUBLE_EQ(road.box.xmin, 0);
    EXPECT_DOUBLE_EQ(road.box.ymin, -4);
    EXPECT_DOUBLE_EQ(road.box.xmax, 7);
    EXPECT_DOUBLE_EQ(road.box.ymax, 1);
    EXPECT_EQ(lake.kind, FeatureKind::Polygon);
    EXPECT_EQ(lake.parts[0].front(), lake.parts[0].back());
    EXPECT_DOUBLE_EQ(map.box.xmin, 0);
    EXPECT_DOUBLE_EQ(map.box.ymin, -4);
    EXPECT_DOUBLE_EQ(map.box.xmax, 36.8);
    EXPECT_DOUBLE_EQ(map.box.ymax, 2);
}

TEST_F(Bna, MapReaderNamesWhatItCannotRead) {
    const struct {
        const char *bytes;
        std::string error;
    } cases[] = {
        {"\"A\",\"B\",2\r\n1,1\r\n2,2\r\n\"C\",\"D\",x\r\n1,1\r\n", "Unreadable point count in line 4 of "},
        {"\"A\",\"B\",3\r\n1,1\r\n2,2\r\n", " ends inside feature \"A\" (line 1)"},
        {"garbage line\r\n", "Unreadable point count in line 1 of "},
    };
    for (const auto &c : cases) {
        write_bytes(path("bad.bna"), c.bytes);
        const VectorMap map = read_bna_map(path("bad.bna"));
        EXPECT_NE(map.error.find(c.error), std::string::npos) << map.error;
        EXPECT_EQ(dll_status(), 1);  // the engine's pending error is left alone
    }
    EXPECT_EQ(read_bna_map(path("missing.bna")).error,
              "Unable to open file " + path("missing.bna") + ": No such file or directory");
    // A map that fails to read keeps no features.
    EXPECT_TRUE(read_bna_map(path("bad.bna")).features.empty());
}

TEST_F(Bna, EmptyMapHasNoFeaturesAndNoBox) {
    // An empty file reads as a map with nothing in it, not as an error.
    write_bytes(path("e.bna"), "");
    const VectorMap map = read_bna_map(path("e.bna"));
    EXPECT_EQ(map.error, "");
    EXPECT_TRUE(map.features.empty());
    EXPECT_TRUE(map.box.empty());
}

// Numbers get at most seven significant digits and no zero before the decimal point. Large or
// small values switch to an exponent with a sign and two digits. So 1234567 stays plain, 1e7
// becomes 1E+07, 1/3 becomes .3333333, and 123.456789 rounds to 123.4568.
TEST(BnaShortForm, NumbersInTheirShortestSingleForm) {
    const struct {
        float value;
        const char *text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {1.0f, "1"},
        {0.5f, ".5"},
        {-0.5f, "-.5"},
        {36.82f, "36.82"},
        {-1.28f, "-1.28"},
        {1e7f, "1E+07"},
        {-1.5e7f, "-1.5E+07"},
        {1234567.0f, "1234567"},
        {0.0001f, ".0001"},
        {1.5e-5f, "1.5E-05"},
        {1.0f / 3.0f, ".3333333"},
        {123.456789f, "123.4568"},
    };
    for (const auto &c : cases) EXPECT_EQ(bna_short_number(c.value), c.text) << c.value;
    EXPECT_EQ(bna_short_point_text(36.82f, -1.28f), "36.82,-1.28");
}

// Unlike bna_write_header, which keeps only 18 characters, bna_header_text puts names of any
// length in whole and adds no CRLF.
TEST(BnaShortForm, HeaderKeepsLongNamesWhole) {
    EXPECT_EQ(bna_header_text("Well", "A", 1), "\"Well\",\"A\",1");
    const std::string long_name = "A name much longer than eighteen characters";
    EXPECT_EQ(bna_header_text(long_name, "", -5), "\"" + long_name + "\",\"\",-5");
}

}  // namespace VELDRA_TEST_FILE
