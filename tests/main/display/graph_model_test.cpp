// The graph of a graph window without a window: list files, scaling checks,
// y tics, x labels and curves drawn into a plain picture.
#include "display/graph_model.h"

#include "display_fixture.h"

#include "core/data_table.h"
#include "core/language.h"
#include "display/list_fields.h"
#include "pixel_colours.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace VELDRA_TEST_FILE {

namespace {

class GraphModelTest : public DisplayFixture {
protected:
    // A graph of n points and one curve, every value 1, range 0 to 10.
    static GraphModel simpleGraph(int n) {
        GraphModel g;
        g.Resize(qint16(n), 1, 1);
        // The labels are the numbers 1 to n, one for each point.
        for (int j = 1; j <= n; ++j) g.XLabels.append(QString::number(j));
        g.SeriesNames = {QStringLiteral("one")};
        g.GraphMin = 0;
        g.GraphMax = 10;
        return g;
    }
    // Every test measures and draws with this one font. This keeps the line heights and label
    // widths computed here in step with those the model computes.
    QFont font_{QStringLiteral("MS Sans Serif"), 8};
};

TEST_F(GraphModelTest, ListFilesOfTheWrongShapeAreReportedAndRefused) {
    // The counts include the header row and the first column. good.lst has a header and two rows,
    // with its blank line not counted, giving 3 rows and 3 columns. lf.lst shows that bare line
    // feeds also end a line.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;  // empty: read
        int rows;
        int columns;
    } cases[] = {
        {"good.lst", "x,a,b\r\n\r\nj1,a1.img,b1.img\r\nj2,a2.img,b2.img\r\n", "", 3, 3},
        {"lf.lst", "x,a\nj1,a1.img\n", "", 2, 2},
        {"short.lst", "x,a,b\r\nj1,a1.img\r\n", "Column number mismatch.", 0, 0},
        {"long.lst", "x,a\r\nj1,a1.img,b1.img\r\n", "Column number mismatch.", 0, 0},
        {"onecolumn.lst", "x\r\nj1\r\nj2\r\n", "There must be at least 2 comma-separated columns.", 0, 0},
        {"oneline.lst", "x,a,b\r\n", "Not enough rows in file list.", 0, 0},
        {"empty.lst", "\r\n\r\n", "Not enough rows in file list.", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownMessages shown;
        GraphModel g;
        const bool read = g.GraphFileListLoad(writeFile(QString::fromLatin1(c.name), c.bytes));
        // A case reads exactly when it expects no message. A read shows nothing, while a refusal
        // shows one error box under FormSub.GraphFileListLoad.
        EXPECT_EQ(read, QByteArray(c.message).isEmpty());
        if (read) {
            EXPECT_TRUE(shown.list.isEmpty());
            EXPECT_EQ(g.ListRowCount, c.rows);
            EXPECT_EQ(g.ListColumnCount, c.columns);
            EXPECT_EQ(g.ListFirstColumn.size(), c.rows);
            EXPECT_EQ(g.ListFirstRow.size(), c.columns);
        } else {
            ASSERT_EQ(shown.list.size(), 1);
            EXPECT_EQ(shown.list.first().text,
                      errorBox(QString::fromUtf8(c.message), QStringLiteral("FormSub.GraphFileListLoad")));
        }
    }
    GraphModel g;
    ASSERT_TRUE(g.GraphFileListLoad(path(QStringLiteral("good.lst"))));
    EXPECT_EQ(g.ListFirstColumn, (QStringList{"x", "j1", "j2"}));
    EXPECT_EQ(g.ListFirstRow, (QStringList{"x", "a", "b"}));
    // Rows and columns count from 1, with the header as row 1, so (3, 3) is the third field of the
    // second data row. Row 4 lies past the three rows and gives an empty string and one message.
    EXPECT_EQ(g.GraphFileListValue(3, 3), QStringLiteral("b2.img"));
    ShownMessages shown;
    EXPECT_EQ(g.GraphFileListValue(4, 1), QString());
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_TRUE(shown.list.first().text.endsWith(QStringLiteral("FormSub.GraphFileListValue")));
}

// A graph's list takes its first line as its header, also one that names
// files as the rows after it do: then it says so, once, in the interface
// language, and reads the list all the same (one row fewer).
TEST_F(GraphModelTest, AHeaderThatNamesAFileIsTold) {
    const QString a = writeFile(QStringLiteral("a.img"), "a"), b = writeFile(QStringLiteral("b.img"), "b");
    const QString c = writeFile(QStringLiteral("c.img"), "c");
    // The notice comes when a field of the first line names an existing file: the second field in
    // the dek19 case, the third in the later-column case. Headers of plain names (A and B) or with
    // an empty first field tell nothing. The counted rows include the header line.
    const struct {
        const char *what, *language;
        QByteArray bytes;
        const char *told;  // "" for nothing
        int rows;
    } cases[] = {
        {"labelled rows without a header",
         "",
         ("dek19," + a + "\r\ndek20," + b + "\r\ndek21," + c + "\r\n").toUtf8(),
         "The first line of lab4.lst, dek19, is the list's header, not one of its files",
         3},
        {"a file in a later column",
         "",
         ("x,none.img," + a + "\r\nj1," + b + "," + c + "\r\n").toUtf8(),
         "The first line of lab4.lst, x, is the list's header, not one of its files",
         2},
        {"in French",
         "French",
         ("dek19," + a + "\r\ndek20," + b + "\r\n").toUtf8(),
         "La première ligne de lab4.lst, dek19, est l'en-tête de la liste, non l'un de ses fichiers",
         2},
        {"a header of column names", "", ("x,A,B\r\nj1," + a + "," + b + "\r\n").toUtf8(), "", 2},
        {"the list builder's empty corner", "", (",A\r\n1, " + a + "\r\n").toUtf8(), "", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its interface language, and the empty string gives the English texts.
        SetLanguageOffset(QString::fromLatin1(c.language));
        ShownMessages shown;
        GraphModel g;
        EXPECT_TRUE(g.GraphFileListLoad(writeFile(QStringLiteral("lab4.lst"), c.bytes)));
        EXPECT_EQ(g.ListRowCount, c.rows);
        if (*c.told == '\0') {
            EXPECT_TRUE(shown.list.isEmpty());
        } else {
            ASSERT_EQ(shown.list.size(), 1);
            // The notice names the list by its file name alone, lab4.lst, not its full path, and
            // quotes the first field of the header.
            EXPECT_EQ(shown.list.first().text, QString::fromUtf8(c.told));
        }
    }
    // Restores the default language so that later tests do not see French.
    SetLanguageOffset(QString());
    // A name that another user chose shows its control characters escaped.
    EXPECT_EQ(ListHeaderNotice(QStringLiteral("/x/l\x1b.lst"), QStringLiteral("d\r19,") + a),
              QStringLiteral("The first line of l\\x1B.lst, d\\r19, is the list's header, not one of its files"));
}

TEST_F(GraphModelTest, ScalingChecksTheirRangePointsAndRoom) {
    const QFontMetrics metrics(font_);
    // x is one line of text, and the height checks are measured in such lines. Below two lines
    // there is no room for the y labels, and at three lines there is still no room for the plot
    // itself.
    const int x = metrics.height();
    const struct {
        const char *label;
        float min;
        float max;
        int points;
        QSize size;
        const char *message;  // empty: scaled
    } cases[] = {
        {"fits", 0, 10, 3, QSize(300, 200), ""},
        {"min not set", kGraphMinReset, 10, 3, QSize(300, 200), "Max/Min not set"},
        {"max not set", 0, kGraphMaxReset, 3, QSize(300, 200), "Max/Min not set"},
        {"empty range", 5, 5, 3, QSize(300, 200), "All values are the same"},
        {"one point", 0, 10, 1, QSize(300, 200), "Must be at least 2 data fields"},
        {"no room for labels", 0, 10, 3, QSize(1, 200), "Graph window not wide enough to display x-axis labels"},
        {"no room for y labels",
         0,
         10,
         3,
         QSize(300, 2 * x - 1),
         "Graph window not high enough to display y-axis labels"},
        {"no plot width", 0, 10, 3, QSize(60, 200), "Graph window not wide enough"},
        {"no plot height", 0, 10, 3, QSize(300, 3 * x), "Graph window not high enough"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShownMessages shown;
        GraphModel g = simpleGraph(c.points);
        g.GraphMin = c.min;
        g.GraphMax = c.max;
        // Each refusal shows exactly one error box under FormSub.GraphScaleFactors, with the text
        // of the check that failed.
        const bool scaled = g.GraphScaleFactors(c.size, metrics);
        EXPECT_EQ(scaled, QByteArray(c.message).isEmpty());
        if (!scaled) {
            ASSERT_EQ(shown.list.size(), 1);
            EXPECT_EQ(shown.list.first().text,
                      errorBox(QString::fromUtf8(c.message), QStringLiteral("FormSub.GraphScaleFactors")));
        }
    }
    GraphModel g = simpleGraph(3);
    // At 300 by 200, the plot starts after the width of "#0  " and ends at 250. Two lines of text
    // are left above it and two below.
    ASSERT_TRUE(g.GraphScaleFactors(QSize(300, 200), metrics));
    EXPECT_EQ(g.PlotLeft, float(metrics.horizontalAdvance(QStringLiteral("#0  "))));
    EXPECT_EQ(g.PlotRight, 250.0f);
    EXPECT_EQ(g.PlotTop, float(2 * x));
    EXPECT_EQ(g.PlotBottom, float(200 - 2 * x));
    // In line mode, 3 points span 2 gaps, so XStep is the plot width over 2.
    EXPECT_FLOAT_EQ(g.XStep, (g.PlotRight - g.PlotLeft) / 2);
    g.BarMode = true;
    ASSERT_TRUE(g.GraphScaleFactors(QSize(300, 200), metrics));
    // Bar mode gives each point a slot of its own, so the width is divided by 3. YScale is pixels
    // per unit: the plot height over the range of 10.
    EXPECT_FLOAT_EQ(g.XStep, (g.PlotRight - g.PlotLeft) / 3);
    EXPECT_FLOAT_EQ(g.YScale, (g.PlotBottom - g.PlotTop) / 10);
}

TEST_F(GraphModelTest, YTicsEndAndKeepOnePixelRowApart) {
    const QFontMetrics metrics(font_);
    // A step below the resolution of GraphMin as a single: 100000000 + 10
    // is 100000000 again in single precision.
    GraphModel high = simpleGraph(3);
    // Near 100000000, single-precision values are 8 apart, so a small step added to the value
    // leaves it unchanged. The tics must still start at GraphMin and stay below GraphMax.
    high.GraphMin = 100000000.0f;
    high.GraphMax = 100000064.0f;
    ASSERT_TRUE(high.GraphScaleFactors(QSize(300, 200), metrics));
    const QList<double> tics = high.YTicValues();
    ASSERT_FALSE(tics.isEmpty());
    EXPECT_EQ(tics.first(), 100000000.0);
    EXPECT_LT(tics.last(), 100000064.0);
    // A range of a million pixel steps in a picture of a few hundred rows.
    GraphModel wide = simpleGraph(3);
    wide.GraphMin = 0;
    wide.GraphMax = 1000;
    // Over a plot only a few text lines high, a range of 1000 needs its tics spread out. Each gap,
    // times YScale in pixels per unit, must be at least one pixel.
    ASSERT_TRUE(wide.GraphScaleFactors(QSize(300, 60), metrics));
    const QList<double> few = wide.YTicValues();
    for (qsizetype i = 1; i < few.size(); ++i)
        EXPECT_GE((few[i] - few[i - 1]) * double(wide.YScale), 1.0) << "tic " << i;
    // The usual case: tics at the steps of the range's power of ten.
    GraphModel usual = simpleGraph(3);
    usual.GraphMin = 0;
    usual.GraphMax = 5000;
    ASSERT_TRUE(usual.GraphScaleFactors(QSize(300, 400), metrics));
    // 0 to 5000 steps by 1000, and 5000 itself, equal to GraphMax, is not listed.
    EXPECT_EQ(usual.YTicValues(), (QList<double>{0, 1000, 2000, 3000, 4000}));
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font_);
    // These calls only run the tic drawing on both ranges, and the picture is not examined.
    high.GraphYTics(painter, QSize(300, 200));
    usual.GraphYTics(painter, QSize(300, 400));
}

TEST_F(GraphModelTest, XLabelsThatWouldOverlapAreLeftOut) {
    GraphModel g = simpleGraph(256);
    g.BarMode = true;
    g.XLabels.clear();
    for (int i = 0; i < 256; ++i) g.XLabels.append(QString::number(i));
    const QSize size(400, 200);
    // 256 bar slots in a picture 400 pixels wide leave under two pixels per label. That is too
    // narrow for labels of up to three digits, so most labels must be left out.
    ASSERT_TRUE(g.GraphScaleFactors(size, QFontMetrics(font_)));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font_);
    g.GraphXTics(painter);
    painter.end();
    // The label row: columns with ink alternate with blank gaps, and no two
    // labels run into each other, so there are blank columns between the
    // first label and the last.
    const int top = int(g.PlotBottom) + 2;
    const auto inkInColumn = [&](int x) {
        for (int y = top; y < size.height(); ++y)
            if (picture.pixel(x, y) != kWhite) return true;
        return false;
    };
    // Counts runs of columns that hold ink, adding one each time ink starts after a blank column
    // or at the left edge.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < size.width(); ++x) {
        const bool ink = inkInColumn(x);
        if (ink && !inRun) ++runs;
        inRun = ink;
    }
    // More than one run shows blank gaps between labels. Fewer than 768, one run for each digit of
    // all 256 labels, shows that labels were dropped.
    EXPECT_GT(runs, 1);
    EXPECT_LT(runs, 256 * 3);
}

TEST_F(GraphModelTest, MissingValueInterruptsTheCurve) {
    GraphModel g = simpleGraph(5);
    g.SetValue(1, 1, 5);
    g.SetValue(2, 1, 5);
    // The missing value at point 3 must break the curve, with no segment from point 2 to 3 or from
    // point 3 to 4.
    g.SetValue(3, 1, kGraphMissing);
    g.SetValue(4, 1, 5);
    g.SetValue(5, 1, 5);
    const QSize size(400, 200);
    ASSERT_TRUE(g.GraphScaleFactors(size, QFontMetrics(font_)));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    g.GraphCurves(painter);
    painter.end();
    // The row of the value 5 is PlotBottom less 5 units of YScale, rounded to the nearest pixel.
    const int y = int(std::lround(g.PlotBottom - 5 * g.YScale));
    // Series 1 draws in GraphColor(1), which the test calls red.
    const QRgb red = GraphColor(1).rgb();
    // The colour at x on the row of the value 5 (a row either side allowed
    // for the rounding of the line).
    const auto at = [&](double x) {
        const int column = int(std::lround(x));
        for (int row = y - 1; row <= y + 1; ++row)
            if (picture.pixel(column, row) == red) return red;
        return picture.pixel(column, y);
    };
    // Drawn from point 1 to 2 and from 4 to 5; nothing next to point 3.
    EXPECT_EQ(at(g.PlotLeft + 0.5 * g.XStep), red);
    EXPECT_EQ(at(g.PlotLeft + 3.5 * g.XStep), red);
    EXPECT_EQ(at(g.PlotLeft + 1.5 * g.XStep), kWhite);
    EXPECT_EQ(at(g.PlotLeft + 2.5 * g.XStep), kWhite);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
