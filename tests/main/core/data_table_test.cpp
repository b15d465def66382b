/*
 * Tests the data-table helpers: telling a header row from data, normalising field names, counting
 * fields, finding a field's column, drawing labels at feature centres, and the graph scale and
 * curve colours. The file tests write their inputs into a temporary directory that lives as long
 * as the fixture. A MessageRecorder gathers every message the routines show, so each test checks
 * both the result and what was reported.
 */
#include "core/data_table.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// A line reads as a header when a later field fails to read as a number, such as "12;5", an empty
// middle field, or "NAME" after "123". Blanks around numbers and exponents are accepted. A lone
// field, "Kenya," and the empty line are not headers.
TEST(DataTable, IsRowHeaderTellsNamesFromNumbers) {
    const struct {
        const char *line;
        bool header;
    } cases[] = {
        {"NAME,POP,AREA", true},
        {"Kenya,12.5,3", false},
        {"Kenya", false},
        {"Kenya,,3", true},
        {"Kenya, 12.5 , -3e2", false},
        {"Kenya,12,5", false},
        {"Kenya,12;5", true},
        {"123,NAME", true},
        {"Kenya,", false},
        {"\"A, B\",3", true},
        {"Kenya,1.5E+3,x", true},
        {"", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsRowHeader(text(c.line)), c.header) << c.line;
}

// NormalizeField trims blanks, strips one outer pair of quotes and upper-cases the rest:
// "\"\"Pop\"\"" keeps its inner quotes as "\"POP\"", and a lone quote gives "".
TEST(DataTable, NormalizeFieldPreparesNamesForComparing) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", ""},
        {"pop", "POP"},
        {"  Pop  ", "POP"},
        {"\"Pop\"", "POP"},
        {" \"Pop\" ", "POP"},
        {"\"\"Pop\"\"", "\"POP\""},
        {"\"", ""},
        {"a b", "A B"},
    };
    for (const auto &c : cases) EXPECT_EQ(NormalizeField(text(c.in)), text(c.out)) << c.in;
}

class DataFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A failed open only marks the test as failed; the path is still returned, so later checks
    // report their own errors.
    QString write(const char *name, const QByteArray &bytes) {
        const QString path = dir.path() + u'/' + text(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    MessageRecorder recorder;
};

// Commas on the first line are counted plus one, with quotes ignored, so "\"x,y\",b" gives 3. A
// missing file gives 0 and a Routines.FileOpen message. A first line without an end gives 0 and a
// Data.GetNumberOfDataFields message.
TEST_F(DataFiles, NumberOfFieldsCountsTheFirstLinesCommas) {
    EXPECT_EQ(GetNumberOfDataFields(write("a.csv", "a,b,c\n1,2,3\n")), 3);
    EXPECT_EQ(GetNumberOfDataFields(write("b.csv", "\"x,y\",b\r\n")), 3);
    EXPECT_EQ(GetNumberOfDataFields(write("c.csv", "single\n")), 1);
    EXPECT_TRUE(recorder.messages.isEmpty());

    EXPECT_EQ(GetNumberOfDataFields(dir.path() + text("/missing.csv")), 0);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Routines.FileOpen")));

    EXPECT_EQ(GetNumberOfDataFields(write("d.csv", "a,b")), 0);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_TRUE(recorder.messages[1].text.contains(text("Data.GetNumberOfDataFields")));
}

// The result is a one-based column, or 0 when nothing matches. Header names are normalised, so "
// \"Pop\" " matches "pop", but the asked name is not trimmed, so " pop" fails. A number n picks
// column n+1 ("2" gives 3, and "1.5" gives 2, like "1"). Columns beyond count are not searched:
// "area" with count 2 gives 0.
TEST_F(DataFiles, FieldNumberByNameOrNumber) {
    const QString table = write("t.csv", "NAME, \"Pop\" ,AREA\nKenya,1,2\n");
    const QString numbered = write("n.csv", "NAME,1,AREA\n");
    const struct {
        const QString *path;
        const char *field;
        qint16 count;
        qint16 column;
    } cases[] = {
        {&table, "pop", 3, 2},
        {&table, "POP", 3, 2},
        {&table, "2", 3, 3},
        {&table, "5", 3, 0},
        {&table, "area", 2, 0},
        {&table, "area", 3, 3},
        {&table, "name", 3, 1},
        {&table, " pop", 3, 0},
        {&table, "1.5", 3, 2},
        {&table, "-1", 3, 0},
        {&table, "depth", 3, 0},
        {&numbered, "1", 3, 2},
        {&numbered, "2", 3, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetDataFieldNumber(*c.path, text(c.field), c.count), c.column) << c.field << " " << c.count;
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(GetDataFieldNumber(dir.path() + text("/missing.csv"), text("pop"), 3), 0);
}

TEST_F(DataFiles, LabelsAreDrawnAtTheCentresOfFeaturesTheMapHolds) {
    const QString table = write("t.csv", "NAME,POP\n\"Kenya\",12.5\nAtlantis,7\n Chad ,3\n");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStringList asked;
    // Feature names reach the callback trimmed and unquoted ("\"Kenya\"" and " Chad " arrive
    // bare). Returning false, as for Atlantis, means the map lacks the feature.
    const FeatureCenterQuery centre = [&](const QString &map, const QString &feature, double &x, double &y) {
        EXPECT_EQ(map, text("map.bna"));
        asked << feature;
        if (feature == text("Kenya")) {
            x = 50;
            y = 50;
            return true;
        }
        if (feature == text("Chad")) {
            x = 150;
            y = 50;
            return true;
        }
        return false;
    };
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        GraphLabelRow(text("map.bna"), painter, table, text("pop"), centre);
    }
    EXPECT_EQ(asked, (QStringList{text("Kenya"), text("Atlantis"), text("Chad")}));
    EXPECT_TRUE(recorder.messages.isEmpty());
    // inked scans every row between x0 and x1 for a non-white pixel. Labels sit near x 50 and x
    // 150, and the unplaced Atlantis leaves the middle band white.
    auto inked = [&](int x0, int x1) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    EXPECT_TRUE(inked(20, 80));
    EXPECT_TRUE(inked(120, 180));
    EXPECT_FALSE(inked(85, 115));
}

TEST_F(DataFiles, LabelsOfAMissingFieldAreRefusedInOneBox) {
    const QString table = write("t.csv", "NAME,POP\nKenya,1\n");
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    int queries = 0;
    GraphLabelRow(
        text("m.bna"), painter, table, text("depth"), [&](const QString &, const QString &, double &, double &) {
            return ++queries, false;
        });
    // An unknown field stops the routine before any row is read, so the callback never runs and a
    // single message without an icon names the field and the path.
    EXPECT_EQ(queries, 0);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].text, text("depth Data field not found in file") + table);
    EXPECT_EQ(recorder.messages[0].icon, MessageIcon::None);
}

TEST(DataGraph, ScaleIsAPowerOfTenBelowTheRoundedLogarithm) {
    const struct {
        float x;
        double scale;
    } cases[] = {{500, 100}, {250, 10}, {5, 1}, {1, 0.1}, {3.17f, 1}, {0.05f, 0.01}, {1e6f, 1e5}};
    // The scale is ten to the power of one less than the rounded base-10 logarithm. For 500, log
    // is 2.70, which rounds to 3, giving 100. For 250, log is 2.40, which rounds to 2, giving 10.
    // For 0.05, log is -1.30, which rounds to -1, giving 0.01.
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(DataGraphScale(c.x), c.scale) << c.x;

    MessageRecorder recorder;
    // Zero and negative inputs have no logarithm: each gives 0 and its own message.
    EXPECT_EQ(DataGraphScale(0), 0);
    EXPECT_EQ(DataGraphScale(-5), 0);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Data.DataGraphScale")));
}

TEST(DataGraph, CurveColours) {
    const struct {
        int curve;
        QRgb rgb;
    } cases[] = {
        {1, qRgb(255, 0, 0)},
        {2, qRgb(0, 255, 0)},
        {3, qRgb(0, 0, 255)},
        {4, qRgb(255, 0, 255)},
        {5, qRgb(0, 255, 255)},
        {6, qRgb(255, 255, 0)},
        {7, qRgb(128, 0, 0)},
        {8, qRgb(0, 128, 0)},
        {9, qRgb(0, 0, 128)},
        {10, qRgb(128, 0, 128)},
        {11, qRgb(0, 128, 128)},
        {12, qRgb(128, 128, 0)},
        {0, qRgb(0, 0, 0)},
        {13, qRgb(0, 0, 0)},
        {-1, qRgb(0, 0, 0)},
    };
    // Curves 1 to 6 are full-intensity colours and 7 to 12 half-intensity ones in the same order;
    // any other number gives black.
    for (const auto &c : cases) EXPECT_EQ(GraphColor(c.curve).rgb(), c.rgb) << c.curve;
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
