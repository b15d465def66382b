#include "formats/idrisi_doc.h"

#include <gtest/gtest.h>

#include "grid_image.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// The documentation of a 10 x 5 image whose edges are 10 to 20 east and 0
// to 5 north, pixels from 3 to 200, as the export writes it.
const std::string kDoc =
    "file title  : Rain of May\r\n"
    "data type   : byte\r\n"
    "file type   : binary\r\n"
    "columns     : 10\r\n"
    "rows        : 5\r\n"
    "ref. system : lat/long\r\n"
    "ref. units  : deg\r\n"
    "unit dist.  :    1.00000\r\n"
    "min. X      :   10.00000\r\n"
    "max. X      :   20.00000\r\n"
    "min. Y      :    0.00000\r\n"
    "max. Y      :    5.00000\r\n"
    "pos-n error : unknown\r\n"
    "resolution  :    1.00000\r\n"
    "min. value  :    3.00000\r\n"
    "max. value  :  200.00000\r\n"
    "value units : unspecified\r\n"
    "value error : unknown\r\n"
    "flag value  : none\r\n"
    "flag def-n  : none\r\n"
    "legend cats : 0\r\n";

class Idrisi : public RasterCommandTest {
protected:
    // A geographic 10 x 5 image of 1-degree pixels between 10 and 20 east,
    // 0 and 5 north.
    std::vector<uint8_t> write_rain(const std::string &name, const std::string &title = "Rain of May") {
        std::vector<uint8_t> px(50, 100);
        px[7] = 3;
        px[42] = 200;
        OrbHeader h = grid_header(0, 5, 10, 3, 2.5, 15, 4.5, 2, 1, 1);
        hdr_set_title(h, title);
        write_bytes(path(name), orb_file_bytes(h, px));
        return px;
    }
    bool read_doc(const std::string &text, IdrisiDoc &record) {
        write_bytes(path("d.doc"), text);
        TextFile f;
        EXPECT_TRUE(OpenText(f, path("d.doc"), kRead));
        return read_idrisi_doc(f, record);
    }
};

}  // namespace

TEST_F(Idrisi, ExportWritesTheBytesAndTheDocumentation) {
    const std::vector<uint8_t> px = write_rain("rain.img");
    ASSERT_TRUE(run("PROCESS EXPORT IDRISI", path("rain.img") + ", " + path("rain.rst"))) << error();
    EXPECT_EQ(read_bytes(path("rain.rst")), std::string(px.begin(), px.end()));
    EXPECT_EQ(read_bytes(path("rain.doc")), kDoc);
    EXPECT_EQ(entries(), (std::vector<std::string>{"rain.doc", "rain.img", "rain.rst"}));
}

TEST_F(Idrisi, ImportPlacesThePixelsBetweenTheEdges) {
    write_bytes(path("rain.rst"), std::string(50, '\x09'));
    write_bytes(path("rain.doc"), kDoc);
    ASSERT_TRUE(run("P M I", path("rain.rst") + ", " + path("rain.img"))) << error();
    EXPECT_EQ(pixels_of(path("rain.img")), std::vector<uint8_t>(50, 9));
    const OrbHeader h = header_of(path("rain.img"));
    EXPECT_EQ(h.PROJECTION, 3);
    EXPECT_EQ(h.WIDTH, 10);
    EXPECT_EQ(h.HEIGHT, 5);
    EXPECT_DOUBLE_EQ(h.LONG_CENTER, 15);
    EXPECT_DOUBLE_EQ(h.LAT_CENTER, 2.5);
    EXPECT_DOUBLE_EQ(h.X_CENTER, 4.5);
    EXPECT_DOUBLE_EQ(h.Y_CENTER, 2);
    EXPECT_DOUBLE_EQ(h.DX, 1);
    EXPECT_DOUBLE_EQ(h.DY, 1);
    EXPECT_EQ(h.LOWER, 0);
    EXPECT_EQ(h.UPPER, 255);
    EXPECT_EQ(hdr_title(h).substr(0, 12), "Rain of May ");

    // Exported again, the same edges.
    ASSERT_TRUE(run("P E I I", path("rain.img") + ", " + path("back.rst"))) << error();
    const std::string back = read_bytes(path("back.doc"));
    const auto edges = kDoc.substr(kDoc.find("min. X"), kDoc.find("min. value") - kDoc.find("min. X"));
    EXPECT_NE(back.find(edges), std::string::npos) << back;
}

TEST_F(Idrisi, Titles) {
    write_rain("blank.img", "");
    ASSERT_TRUE(run("P E I", path("blank.img") + ", " + path("blank.rst"))) << error();
    EXPECT_EQ(read_bytes(path("blank.doc")).substr(0, 17), "file title  :  \r\n");

    // A documented title longer than the 80 characters of the header is cut.
    write_bytes(path("long.rst"), std::string(50, '\x01'));
    write_bytes(path("long.doc"), "file title  : " + std::string(100, 'T') + kDoc.substr(kDoc.find("\r\n")));
    ASSERT_TRUE(run("P M I", path("long.rst") + ", " + path("long.img"))) << error();
    EXPECT_EQ(hdr_title(header_of(path("long.img"))), std::string(80, 'T'));
}

// Titles cross between the header and the documentation as UTF-8: a
// Latin-1 title of an older image is written to the documentation as
// UTF-8, a UTF-8 one as it is; a Latin-1 documentation gives a UTF-8
// title, cut to the header's 80 bytes without splitting a character.
TEST_F(Idrisi, TitlesBecomeUtf8BothWays) {
    const struct {
        const char *what;
        std::string header_title, doc_title;
    } exports[] = {
        {"Latin-1", "Pluie de f\xe9vrier", "Pluie de f\xc3\xa9vrier"},
        {"UTF-8", "Pluie de f\xc3\xa9vrier", "Pluie de f\xc3\xa9vrier"},
        // 79 letters and a UTF-8 letter cut after its first byte.
        {"UTF-8 cut inside a letter", std::string(79, 'a') + "\xc3", std::string(79, 'a')},
    };
    for (const auto &c : exports) {
        SCOPED_TRACE(c.what);
        write_rain("t.img", c.header_title);
        ASSERT_TRUE(run("P E I", path("t.img") + ", " + path("t.rst"))) << error();
        const std::string doc = read_bytes(path("t.doc"));
        EXPECT_EQ(doc.substr(0, doc.find("\r\n")), "file title  : " + c.doc_title);
    }

    const struct {
        const char *what;
        std::string doc_title, header_title;
    } imports[] = {
        {"Latin-1", "Pluie de f\xe9vrier", "Pluie de f\xc3\xa9vrier"},
        {"UTF-8", "Pluie de f\xc3\xa9vrier", "Pluie de f\xc3\xa9vrier"},
        // 79 Latin-1 letters e with acute accent are 158 bytes in UTF-8: the
        // header keeps 40 of them (80 bytes).
        {"long Latin-1",
         std::string(79, '\xe9'),
         [] {
             std::string t;
             for (int i = 0; i < 40; ++i) t += "\xc3\xa9";
             return t;
         }()},
        // 79 letters and one of two bytes: the 80 bytes keep the letters only.
        {"long UTF-8", std::string(79, 'a') + "\xc3\xa9", std::string(79, 'a')},
    };
    write_bytes(path("t.rst"), std::string(50, '\x01'));
    for (const auto &c : imports) {
        SCOPED_TRACE(c.what);
        write_bytes(path("t.doc"), "file title  : " + c.doc_title + kDoc.substr(kDoc.find("\r\n")));
        ASSERT_TRUE(run("P M I", path("t.rst") + ", " + path("t.img"))) << error();
        std::string title = hdr_title(header_of(path("t.img")));
        title.erase(title.find_last_not_of(' ') + 1);
        EXPECT_EQ(title, c.header_title);
    }
}

TEST_F(Idrisi, LinesAreReadByTheirKey) {
    // As other writers have it: more lines, another order, other cases,
    // apostrophes, LF line ends, a long lineage and a NUL.
    std::string doc = std::string(
                          "file format : IDRISI Raster A.1\n"
                          "FILE TITLE  : other\n"
                          "data type   : BYTE\n"
                          "file type   : Binary\n"
                          "rows        : 5\n"
                          "columns     : 10\n"
                          "ref. system : plane\n"
                          "ref. units  : m\n"
                          "unit dist.  : 1.0000000\n"
                          "min. X      : 10.0000000\n"
                          "max. X      : 20.0000000\n"
                          "min. Y      : 0.0000000\n"
                          "max. Y      : 5.0000000\n"
                          "pos'n error : unknown\n"
                          "resolution  : 1.0000000\n"
                          "min. value  : 3\n"
                          "max. value  : 200\n"
                          "display min : 3\n"
                          "display max : 200\n"
                          "value units : unspecified\n"
                          "value error : unknown\n"
                          "flag value  : none\n"
                          "flag def'n  : none# trailing\n"
                          "legend cats : 40\n") +
                      [] {
                          std::string codes;
                          for (int i = 1; i <= 40; ++i)
                              codes += "code " + std::to_string(i) + " : class " + std::to_string(i) + "\n";
                          return codes;
                      }() +
                      "lineage     : " + std::string(600, 'L') +
                      ": not a key\n"
                      "comment     : the end\n";
    doc[doc.find('#')] = '\0';
    IdrisiDoc r;
    ASSERT_TRUE(read_doc(doc, r)) << error();
    EXPECT_EQ(r.title, "other");
    EXPECT_EQ(r.columns, 10);
    EXPECT_EQ(r.rows, 5);
    EXPECT_EQ(r.reference_system, "plane");
    EXPECT_EQ(r.min_x, 10);
    EXPECT_EQ(r.max_y, 5);
    EXPECT_EQ(r.max_value, 200);
    EXPECT_EQ(r.flag_definition, "none");
    EXPECT_EQ(r.legend_categories, 16);
    ASSERT_EQ(r.category_names.size(), 16u);
    EXPECT_EQ(r.category_names[15], "class 16");
}

TEST_F(Idrisi, ImportRefusals) {
    auto with = [](const std::string &key, const std::string &line) {
        std::string doc = kDoc;
        const auto at = doc.find(key);
        return doc.replace(at, doc.find("\r\n", at) - at, line);
    };
    const struct {
        std::string doc;
        std::size_t bytes;
        const char *error;
    } cases[] = {
        {"file title  : two lines\r\ndata type   : byte\r\n", 50, "has no \"file type\" line"},
        {with("file type", "file type   : Packed Binary"), 50, "Binary packed IDRISI images are not supported!"},
        {with("file type", "file type   : ascii"), 50, "Only binary IDRISI images are supported, not ascii"},
        {with("data type", "data type   : integer"), 100, "Only byte IDRISI images are supported, not integer"},
        {with("data type", "data type   :"), 50, "has an invalid \"data type\" line"},
        {with("columns", "columns     : 0"), 50, "has an invalid \"columns\" line: 0"},
        {with("rows", "rows        : five"), 50, "has an invalid \"rows\" line: five"},
        {with("columns", "colonnes    : 10"), 50, "has no \"columns\" line"},
        {with("min. X", "min. X      : 1,5"), 50, "has an invalid \"min. x\" line: 1,5"},
        {with("legend cats", "legend cats : many"), 50, "has an invalid \"legend cats\" line: many"},
        {with("columns", "columns     : 40000"), 50, "has 40000 columns and 5 rows"},
        {kDoc, 49, "Read beyond end of file"},
    };
    for (const auto &c : cases) {
        write_bytes(path("bad.rst"), std::string(c.bytes, '\x01'));
        write_bytes(path("bad.doc"), c.doc);
        EXPECT_FALSE(run("P M I", path("bad.rst") + ", " + path("bad.img"))) << c.error;
        EXPECT_NE(error().find(c.error), std::string::npos) << error();
        EXPECT_FALSE(std::filesystem::exists(path("bad.img"))) << c.error;
    }
}

TEST_F(Idrisi, TheDocumentationIsFoundInAnyCase) {
    write_bytes(path("RAIN.RST"), std::string(50, '\x02'));
    write_bytes(path("Rain.Doc"), kDoc);
    ASSERT_TRUE(run("P M I", path("RAIN.RST") + ", " + path("rain.img"))) << error();
    EXPECT_EQ(pixels_of(path("rain.img")), std::vector<uint8_t>(50, 2));
    // None at all.
    EXPECT_FALSE(run("P M I", path("none.rst") + ", " + path("x.img")));
    write_bytes(path("alone.rst"), std::string(50, '\x02'));
    EXPECT_FALSE(run("P M I", path("alone.rst") + ", " + path("x.img")));
    EXPECT_NE(error().find("alone.doc"), std::string::npos) << error();
}

// The documentation is the .doc this system writes, else the .rdc other
// writers give an .rst image; an export to a name without an extension
// gets its .doc beside it, and imports back.
TEST_F(Idrisi, TheDocumentationIsTheDocElseTheRdc) {
    write_bytes(path("w.rst"), std::string(50, '\x02'));
    write_bytes(path("w.rdc"), "file format : IDRISI Raster A.1\r\n" + kDoc);
    ASSERT_TRUE(run("P M I", path("w.rst") + ", " + path("w.img"))) << error();
    EXPECT_EQ(pixels_of(path("w.img")), std::vector<uint8_t>(50, 2));
    write_bytes(path("W.RDC"), kDoc);
    std::filesystem::remove(path("w.rdc"));
    ASSERT_TRUE(run("P M I", path("w.rst") + ", " + path("w.img"))) << error();
    // Beside a .doc, the .rdc is not read.
    write_bytes(path("w.doc"), "not documentation\r\n");
    EXPECT_FALSE(run("P M I", path("w.rst") + ", " + path("w.img")));
    EXPECT_NE(error().find("w.doc"), std::string::npos) << error();

    const std::vector<uint8_t> px = write_rain("rain.img");
    ASSERT_TRUE(run("P E I", path("rain.img") + ", " + path("rain"))) << error();
    EXPECT_TRUE(std::filesystem::exists(path("rain.doc")));
    EXPECT_FALSE(std::filesystem::exists(path("rdoc")));
    ASSERT_TRUE(run("P M I", path("rain") + ", " + path("back.img"))) << error();
    EXPECT_EQ(pixels_of(path("back.img")), px);
    // An image exported earlier to such a name has its documentation
    // named with the last three characters replaced.
    std::filesystem::rename(path("rain.doc"), path("rdoc"));
    ASSERT_TRUE(run("P M I", path("rain") + ", " + path("back.img"))) << error();
}

TEST_F(Idrisi, ExportRefusals) {
    write_rain("rain.img");
    // An IDRISI name ending in "doc" would be its own documentation.
    EXPECT_FALSE(run("P E I", path("rain.img") + ", " + path("rain.doc")));
    EXPECT_EQ(error(), "The IDRISI image \"" + path("rain.doc") + "\" cannot be its own documentation file.");
    // The documentation may not overwrite the image exported.
    write_rain("map.doc");
    EXPECT_FALSE(run("P E I", path("map.doc") + ", " + path("map.rst")));
    EXPECT_NE(error().find("is also an input of the command"), std::string::npos) << error();

    OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.HEIGHT = h.WIDTH = 1;
    write_bytes(path("w.img"), orb_file_bytes(h, std::string(2, '\0')));
    EXPECT_FALSE(run("P E I", path("w.img") + ", " + path("w.rst")));
    EXPECT_EQ(error(), "Only 8-bit images can be exported to IDRISI images");
    // An image of no pixel (an IDRISI image has at least one column and one
    // row).
    write_bytes(path("none.img"), orb_file_bytes(OrbHeader()));
    EXPECT_FALSE(run("P E I", path("none.img") + ", " + path("none.rst")));
    EXPECT_EQ(error(),
              "Image " + path("none.img") + " has 0 columns and 0 rows; an IDRISI image holds at least one of each");
    // A cut-short image.
    const std::string rain = read_bytes(path("rain.img"));
    write_bytes(path("short.img"), rain.substr(0, rain.size() - 1));
    EXPECT_FALSE(run("P E I", path("short.img") + ", " + path("s.rst")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"map.doc", "none.img", "rain.img", "short.img", "w.img"}));
}

}  // namespace VELDRA_TEST_FILE
