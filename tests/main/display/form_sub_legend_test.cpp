// Legends and colour bars in child windows, as the executor draws them:
// the user legend of a data map, the automatic image and overlay legends,
// the one-pixel strip of a long colour table, the colour bar across and
// down a box, and their failures; the shipped NDVI table's missing class
// and value labels. Text is checked against the same text
// printed by a picture of its own in the same font at the expected place.
#include "child_window_fixture.h"
#include "display/class_table.h"
#include "display/colour_bar_layout.h"
#include "display/form_sub.h"
#include "display/legend_layout.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"

#include "core/language.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "pixel_colours.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

constexpr QRgb kBlack = 0xFF000000;

class Legends : public DataMaps {
protected:
    void SetUp() override {
        DataMaps::SetUp();
        seams_.replace(statusPanels,
                       {[this](const QString &key, const QString &text) {
                            if (key == kPanelNotify) notify_ = text;
                        },
                        [](const QString &, bool) {}});
        quarters_ = writeFile(QStringLiteral("quarters.clr"),
                              "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
                              "0\t63\t255\t0\t0\tlow\r\n"
                              "64\t127\t0\t255\t0\tmid\r\n"
                              "128\t191\t0\t0\t255\thigh\r\n"
                              "192\t255\t255\t255\t0\ttop\r\n");
    }
    void TearDown() override {
        DataMaps::TearDown();
        ClassTable() = {};
        DataValueMissing = false;
    }

    // Pictures of 400 x 300 pixels.
    FormSub *newWindow(const QSize &client = QSize(400, 300)) { return DataMaps::newWindow(client); }
    FormSub *dataMap(const QString &colours = QString()) { return DataMaps::dataMap(colours, QSize(400, 300)); }

    // True when `text`, printed in the picture's font and `colour` with its
    // top left at `at`, gives the pixels that the window's picture holds
    // there.
    static ::testing::AssertionResult printedAt(FormSub *form, const QString &text, QPointF at,
                                                const QColor &colour = Qt::black) {
        PictureBox expected;
        expected.setFont(form->MapBox()->font());
        expected.resize(form->MapBox()->size());
        expected.pen().ForeColor = colour;
        expected.pen().CurrentX = at.x();
        expected.pen().CurrentY = at.y();
        expected.Print(text);
        const QRect area =
            QRect(at.toPoint(),
                  QSize(int(std::ceil(expected.TextWidth(text))) + 1, int(std::ceil(expected.TextHeight(text)))))
                .intersected(form->MapBox()->rect());
        const QImage &want = expected.Picture();
        const QImage &have = form->MapBox()->Picture();
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (want.pixel(x, y) != kWhite) ++inked;
                if (want.pixel(x, y) != have.pixel(x, y))
                    return ::testing::AssertionFailure()
                           << '"' << qPrintable(text) << "\" differs at " << x << ',' << y;
            }
        if (inked == 0) return ::testing::AssertionFailure() << '"' << qPrintable(text) << "\" printed nothing";
        return ::testing::AssertionSuccess();
    }

    // The top of the first row under a title of `lines` lines printed from y.
    static int rowsFrom(FormSub *form, double y, int lines) {
        return PixelOf(y + lines * form->MapBox()->TextHeight(QStringLiteral("X")));
    }

    static QRgb at(FormSub *form, QPoint p) { return form->MapBox()->Picture().pixel(p); }
    static QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

    QString notify_;
    QString quarters_;
};

}  // namespace

TEST_F(Legends, EqualIntervalsOfADataMapListTheirClassesUnderTheTitle) {
    FormSub *form = dataMap();
    const QRect box(250, 150, 150, 150);
    // The legend's corner of the picture is empty before the legend.
    for (int y = box.top(); y < 300; y += 7)
        for (int x = box.left(); x < 400; x += 7) ASSERT_EQ(at(form, QPoint(x, y)), kWhite) << x << ',' << y;
    // Four classes, no data limits, scheme 3, full range, the picture's font.
    run(form, QStringLiteral("Draw Legend Equal Intervals"), QStringLiteral("4,,,3,1,,0,250,150,399,299"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const int cw = form->legendLayout().LegendCharWidth;
    const int rh = form->legendLayout().LegendRowHeight;
    EXPECT_EQ(cw, PixelOf(form->MapBox()->TextWidth(QStringLiteral("W"))));
    EXPECT_EQ(rh, cw);
    EXPECT_TRUE(printedAt(form, QStringLiteral("VAL"), QPointF(250 + 0.5 * cw, 150)));
    // Without a legend column the title's column is 0 wide: its word stands
    // on a line of its own, an empty line after it.
    ASSERT_EQ(form->legendLayout().LegendWidth, 0);
    const int rowTop = rowsFrom(form, 150, 2);
    const QRgb swatches[] = {rgb(127, 0, 0), rgb(212, 171, 0), rgb(255, 255, 0), rgb(84, 170, 0)};
    const char *labels[] = {" 0 to 25", "25 to 50", "50 to 75", "75 to 100"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int top = rowTop + i * rh;
        const QRect swatch = LegendSwatch(250, top, cw, rh);
        EXPECT_EQ(at(form, swatch.center()), swatches[i]);
        EXPECT_EQ(at(form, swatch.topLeft()), kBlack);  // outlined in MapLineColor 0
        EXPECT_EQ(at(form, swatch.bottomRight()), kBlack);
        EXPECT_EQ(at(form, swatch.bottomRight() + QPoint(1, 1)), kWhite);
        EXPECT_TRUE(printedAt(form, QString::fromLatin1(labels[i]), LegendLabelAt(250, top, cw)));
    }
    // The missing value of E adds the white Missing row.
    const QRect missing = LegendSwatch(250, rowTop + 4 * rh, cw, rh);
    EXPECT_EQ(at(form, missing.center()), kWhite);
    EXPECT_EQ(at(form, missing.topLeft()), kBlack);
    EXPECT_TRUE(printedAt(form, QStringLiteral("Missing"), LegendLabelAt(250, rowTop + 4 * rh, cw)));
    EXPECT_TRUE(LegTitle.isEmpty());
    EXPECT_EQ(form->drawing().AnchorX, QStringLiteral("250"));
    // The same picture again from the command list.
    const QImage drawn = form->MapBox()->Picture().copy();
    run(form, QStringLiteral("View Redraw"));
    EXPECT_EQ(form->MapBox()->Picture(), drawn);
}

TEST_F(Legends, ALegendFromAFileIsDrawnAgainTheSameByARedraw) {
    // The map opened with the default colours; the legend then drawn from a
    // colour-table file, chosen in the dialog (which leaves it in DatColors),
    // colours the map and lists the file's classes. A redraw replays the
    // window's list, the map's opening included.
    FormSub *form = dataMap();
    DatColors = quarters_;
    LegTitle = QStringLiteral("Rain");
    run(form, QStringLiteral("Draw Legend From Existing File"), quarters_ + QStringLiteral(",,0,250,150,399,299"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const int cw = form->legendLayout().LegendCharWidth;
    const int rowTop = rowsFrom(form, 150, 2);
    const QRgb colours[] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(form, LegendSwatch(250, rowTop + i * cw, cw, cw).center()), colours[i]) << i;
    const QImage drawn = form->MapBox()->Picture().copy();
    DatColors.clear();
    run(form, QStringLiteral("View Redraw"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(form->MapBox()->Picture(), drawn);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(form, LegendSwatch(250, rowTop + i * cw, cw, cw).center()), colours[i]) << i;
    // In a larger window (as after a zoom) the whole list is drawn afresh.
    form->SetClientSize(QSize(420, 320));
    QCoreApplication::processEvents();
    run(form, QStringLiteral("View Redraw"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(form, LegendSwatch(250, rowTop + i * cw, cw, cw).center()), colours[i]) << i;
}

// In an image window no data table gives a legend file's classes their
// range: the file's own DataMin and DataMax do. Left empty, the legend is
// refused with the range and the fields and file named; given, it is drawn.
TEST_F(Legends, ALegendFileInAnImageWindowTakesItsRangeFromItsFields) {
    const struct {
        const char *name;
        const char *range;
        bool drawn;
    } cases[] = {
        {"left empty", "DataMin=\r\nDataMax=\r\n", false},
        {"given", "DataMin=0\r\nDataMax=40\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No data table loaded.
        const QScopedValueRollback<float> min(DataValueMin, 0.0f), max(DataValueMax, 0.0f);
        shown_.list.clear();
        ClassTable() = {};
        const QString legend = writeFile(QStringLiteral("rain.leg"),
                                         QByteArray("Type=1 Equal Intervals\r\nNrOfCategories=4\r\n"
                                                    "ColorScheme=3 Red to Green\r\nLegRange=1 FULL\r\n"
                                                    "LegTitle=Rain\r\n") +
                                             c.range + "Font=\r\nTextColor=\r\n");
        FormSub *form = newWindow();
        run(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
        ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
        run(form, QStringLiteral("Draw Legend From Existing File"), legend + QStringLiteral(",,0,250,150,399,299"));
        if (c.drawn) {
            EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
            ASSERT_FALSE(ClassTable().entries.empty());
            EXPECT_EQ(ClassTable().entries.front().From, 0.0f);
            EXPECT_EQ(ClassTable().entries.back().To, 40.0f);
        } else {
            ASSERT_EQ(shown_.list.size(), 1);
            EXPECT_TRUE(shown_.list[0].text.contains(
                GetText(9200).arg(QStringLiteral("0"), QStringLiteral("0"), ShownName(legend))))
                << qPrintable(shown_.list[0].text);
            EXPECT_TRUE(ClassTable().entries.empty());
        }
    }
}

TEST_F(Legends, AColourTableFileWithMissingDataEndsInAWhiteMissingRow) {
    // The table of the file has no Missing entry; the legend adds one.
    FormSub *form = dataMap(quarters_);
    LegTitle = QStringLiteral("Rain");
    run(form, QStringLiteral("Draw Legend From Existing File"), quarters_ + QStringLiteral(",,0,0,0,200,0"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const int cw = form->legendLayout().LegendCharWidth;
    const int rowTop = rowsFrom(form, 0, 2);
    const QRgb colours[] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), kWhite};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(at(form, LegendSwatch(0, rowTop + i * cw, cw, cw).center()), colours[i]) << i;
    EXPECT_TRUE(printedAt(form, QStringLiteral("Missing"), LegendLabelAt(0, rowTop + 4 * cw, cw)));
    EXPECT_EQ(ClassTable().entries.size(), 5u);
    EXPECT_EQ(ClassTable().entries.back().From, -9999.0f);
}

TEST_F(Legends, RowsPastTheBoxBottomWrapIntoASecondColumn) {
    FormSub *form = dataMap(quarters_);
    LegTitle = QStringLiteral("T");
    // A box two rows high under the title: two rows a column.
    const int cw = PixelOf(form->MapBox()->TextWidth(QStringLiteral("W")));
    const int rowTop = rowsFrom(form, 20, 2);
    const int bottom = rowTop + 3 * cw - 1;
    run(form,
        QStringLiteral("Draw Legend From Existing File"),
        quarters_ + QStringLiteral(",,0,20,20,200,%1").arg(bottom));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(at(form, LegendSwatch(20, rowTop, cw, cw).center()), rgb(255, 0, 0));
    EXPECT_EQ(at(form, LegendSwatch(20, rowTop + cw, cw, cw).center()), rgb(0, 255, 0));
    const int widest = std::max(PixelOf(form->MapBox()->TextWidth(QStringLiteral("low"))),
                                PixelOf(form->MapBox()->TextWidth(QStringLiteral("mid"))));
    const int second = PixelOf(20 + widest + 2.5 * cw);
    EXPECT_EQ(at(form, LegendSwatch(second, rowTop, cw, cw).center()), rgb(0, 0, 255));
    EXPECT_TRUE(printedAt(form, QStringLiteral("high"), LegendLabelAt(second, rowTop, cw)));
    EXPECT_EQ(at(form, LegendSwatch(second, rowTop + cw, cw, cw).center()), rgb(255, 255, 0));
}

TEST_F(Legends, ImagesListTheirColourTableInTheLegendColumn) {
    Preferences.ShowLegends = QStringLiteral("Y");
    FormSub *form = newWindow();
    run(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    ASSERT_GT(form->legendLayout().LegendWidth, 0);
    const int left = form->legendLayout().LegendLeft;
    const int cw = form->legendLayout().LegendCharWidth;
    const int rh = form->legendLayout().LegendRowHeight;
    EXPECT_EQ(left, 400 - form->legendLayout().LegendWidth);
    EXPECT_TRUE(printedAt(form, QStringLiteral("four"), QPointF(left + 0.5 * cw, 0)));
    const int rowTop = rowsFrom(form, 0, 1);
    EXPECT_EQ(at(form, LegendSwatch(left, rowTop, cw, rh).center()), rgb(255, 0, 0));
    EXPECT_EQ(at(form, LegendSwatch(left, rowTop, cw, rh).topLeft()), kBlack);
    EXPECT_TRUE(printedAt(form, QStringLiteral("low"), LegendLabelAt(left, rowTop, cw)));
    EXPECT_EQ(at(form, LegendSwatch(left, rowTop + rh, cw, rh).center()), rgb(0, 0, 255));
    EXPECT_TRUE(printedAt(form, QStringLiteral("high"), LegendLabelAt(left, rowTop + rh, cw)));
    // The class table is cut back; the next legend goes a blank row lower.
    EXPECT_EQ(ClassTable().entries.size(), 1u);
    EXPECT_EQ(form->legendLayout().LegendCursorY, rowTop + 3 * rh);

    // A map overlay in the same window: its swatch one blank row below.
    MapLineColor = 12;
    MapFillColor = 14;
    MapFillStyle = 0;
    run(form, QStringLiteral("File Retrieve Map"), map_ + QStringLiteral(",12,0,14,0"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QRect swatch = LegendSwatch(left, rowTop + 3 * rh, cw, rh);
    EXPECT_EQ(at(form, swatch.center()), rgb(255, 255, 0));
    EXPECT_EQ(at(form, swatch.topLeft()), rgb(255, 0, 0));
    EXPECT_TRUE(printedAt(form, QStringLiteral("squares"), LegendLabelAt(left, rowTop + 3 * rh, cw)));
}

TEST_F(Legends, AColourTableOf256ClassesBecomesAOnePixelStrip) {
    QByteArray clr = "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n";
    for (int i = 0; i < 256; ++i)
        clr += QByteArray::number(i) + '\t' + QByteArray::number(i) + '\t' + QByteArray::number(i) + "\t" +
               QByteArray::number(255 - i) + "\t7\tclass\r\n";
    const QString table = writeFile(QStringLiteral("ramp.clr"), clr);
    Preferences.ShowLegends = QStringLiteral("Y");
    // All 256 rows fit 300 pixels under the title; 200 pixels cut them off.
    for (const int height : {300, 200}) {
        SCOPED_TRACE(height);
        FormSub *form = newWindow(QSize(400, height));
        LegTitle = QStringLiteral("Ramp");
        run(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table);
        EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
        const int left = form->legendLayout().LegendLeft;
        const int cw = form->legendLayout().LegendCharWidth;
        const int top = rowsFrom(form, 0, 1);
        const int x1 = PixelOf(left + 0.5 * cw);
        const int x2 = PixelOf(left + 1.5 * cw);
        // One row a class, from under the title down to the last class or
        // the bottom of the picture.
        for (int y = top; y < height; ++y) {
            const int i = y - top;
            const QRgb want = i < 256 ? rgb(i, 255 - i, 7) : kWhite;
            ASSERT_EQ(at(form, QPoint(x1, y)), want) << y;
            ASSERT_EQ(at(form, QPoint(x2, y)), want) << y;
            // No labels in a strip.
            ASSERT_EQ(at(form, QPoint(left + 2 * cw + 2, y)), kWhite) << y;
        }
        EXPECT_EQ(at(form, QPoint(x1 - 1, top + 5)), kWhite);
        EXPECT_EQ(at(form, QPoint(x2 + 1, top + 5)), kWhite);
    }
}

TEST_F(Legends, ColourBarsAcrossAWideBox) {
    FormSub *form = newWindow();
    run(form, QStringLiteral("File New Bitmap"));
    // Frame in palette colour 4, labels in the picture's font.
    run(form, QStringLiteral("Draw Colorbar"), quarters_ + QStringLiteral(",,4,0,255,10,40,266,60"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const QRgb frame = PaletteColor(4).rgb();
    EXPECT_EQ(at(form, QPoint(10, 40)), frame);
    EXPECT_EQ(at(form, QPoint(266, 60)), frame);
    EXPECT_EQ(at(form, QPoint(138, 40)), frame);
    EXPECT_EQ(at(form, QPoint(10, 50)), frame);
    // Cells end 62.75, 126.5, 190.25 and 254 pixels from x = 11.
    const struct {
        int first, last;
        QRgb colour;
    } cells[] = {
        {11, 74, rgb(255, 0, 0)}, {75, 138, rgb(0, 255, 0)}, {139, 201, rgb(0, 0, 255)}, {202, 265, rgb(255, 255, 0)}};
    for (const auto &c : cells) {
        for (const int y : {41, 50, 59}) {
            EXPECT_EQ(at(form, QPoint(c.first, y)), c.colour) << c.first;
            EXPECT_EQ(at(form, QPoint(c.last, y)), c.colour) << c.last;
        }
    }
    // Labels centred above their cells.
    const int rh = PixelOf(form->MapBox()->TextHeight(QStringLiteral("X")));
    const char *labels[] = {"low", "mid", "high", "top"};
    const double ends[] = {62.75, 126.5, 190.25, 254};
    double start = 0;
    for (int i = 0; i < 4; ++i) {
        const QString label = QString::fromLatin1(labels[i]);
        const double middle = 11 + (start + ends[i]) / 2;
        EXPECT_TRUE(printedAt(form, label, QPointF(middle - form->MapBox()->TextWidth(label) / 2, 40 - rh)));
        start = ends[i] + 1;
    }
    // The same picture again from the command list.
    const QImage drawn = form->MapBox()->Picture().copy();
    run(form, QStringLiteral("View Redraw"));
    EXPECT_EQ(form->MapBox()->Picture(), drawn);
}

TEST_F(Legends, ColourBarsDownATallBox) {
    FormSub *form = newWindow();
    run(form, QStringLiteral("File New Bitmap"));
    run(form, QStringLiteral("Draw Colorbar"), quarters_ + QStringLiteral(",,0,0,255,10,10,40,266"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(at(form, QPoint(25, 11)), rgb(255, 0, 0));
    EXPECT_EQ(at(form, QPoint(25, 74)), rgb(255, 0, 0));
    EXPECT_EQ(at(form, QPoint(25, 75)), rgb(0, 255, 0));
    EXPECT_EQ(at(form, QPoint(25, 265)), rgb(255, 255, 0));
    EXPECT_EQ(at(form, QPoint(10, 100)), kBlack);  // the frame
    const double widthOfX = PixelOf(form->MapBox()->TextWidth(QStringLiteral("X")));
    const QString low = QStringLiteral("low");
    EXPECT_TRUE(printedAt(form, low, QPointF(40 + widthOfX / 2, 11 + 62.75 / 2 - form->MapBox()->TextHeight(low) / 2)));
}

TEST_F(Legends, ColourBarsReportBoundsOutsideTheClassRange) {
    const QString bad =
        writeFile(QStringLiteral("bad.clr"), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t300\t255\t0\t0\twide\r\n");
    FormSub *form = newWindow();
    run(form, QStringLiteral("File New Bitmap"));
    run(form, QStringLiteral("Draw Colorbar"), bad + QStringLiteral(",,0,0,255,10,40,266,60"));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QLatin1String("FormSub.DrawColorbar")));
    // The settings of the picture are as they were.
    EXPECT_EQ(form->MapBox()->pen().FillStyle, 1);
    // A shown minimum above every class.
    shown_.list.clear();
    run(form, QStringLiteral("Draw Colorbar"), quarters_ + QStringLiteral(",,0,256,255,10,40,266,60"));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QLatin1String("FormSub.DrawColorbar")));
}

TEST_F(Legends, TooFewCoordinatesSetTheMouseTool) {
    FormSub *form = dataMap();
    run(form, QStringLiteral("Draw Legend Quartiles"), QStringLiteral(",,3,1,,0,10,10"));
    EXPECT_EQ(form->drawing().MouseMode, 25);
    EXPECT_EQ(notify_, GetText(8803));
    EXPECT_EQ(LegType, QStringLiteral("4"));
    EXPECT_TRUE(form->drawing().CoordList.isEmpty());
    run(form, QStringLiteral("Draw Colorbar"), quarters_ + QStringLiteral(",,0,0,255"));
    EXPECT_EQ(form->drawing().MouseMode, 27);
    run(form, QStringLiteral("Draw Legend From Existing File"), quarters_ + QStringLiteral(",,0"));
    EXPECT_EQ(LegType, QStringLiteral("0"));
    EXPECT_EQ(form->drawing().MouseMode, 25);
}

TEST_F(Legends, TheShippedNdviTablePaintsMissingApartAndLabelsNdviValues) {
    // An NDVI image of 16 x 16 pixels holding each class 0 to 255 once, row
    // by row: class c is the NDVI value c / 128 - 1, class 0 is missing.
    engine::OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.PROJECTION = 3;
    h.WIDTH = 16;
    h.HEIGHT = 16;
    h.DX = 1;
    h.DY = 1;
    h.LOWER = 1;
    h.UPPER = 255;
    h.MISSING = 0;
    h.M = 1.0 / 128;
    h.B = -1;
    h.DECIMALS = 3;
    const auto header = engine::hdr_encode(h);
    QByteArray bytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
    for (int c = 0; c < 256; ++c) bytes.append(char(c));
    const QString image = writeFile(QStringLiteral("ndvi_01.img"), bytes);
    const QString table = QStringLiteral(VELDRA_BIN_DIR "/colour-tables/ndvi.clr");

    // Opened with the installed table, the legend column on.
    Preferences.ShowLegends = QStringLiteral("Y");
    FormSub *form = newWindow(QSize(400, 300));
    run(form, QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table);
    ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const double scale = std::min((400.0 - form->legendLayout().LegendWidth) / 16, 300.0 / 16);
    const QImage picture = form->MapBox()->grab().toImage();
    std::vector<QRgb> painted(256);
    for (int c = 0; c < 256; ++c)
        painted[std::size_t(c)] = picture.pixel(int((c % 16 + 0.5) * scale), int((c / 16 + 0.5) * scale)) | 0xFF000000;
    // A missing pixel stands clearly apart from every class of the ramp,
    // class 1 included: its colour lies at least a quarter of the range of
    // a component away from each (in red, green and blue together), far
    // beyond the step between two neighbouring ramp classes.
    const QColor missing(painted[0]);
    EXPECT_NE(painted[0], painted[1]);
    int alike = 0;
    for (int c = 1; c < 256; ++c) {
        const QColor ramp(painted[std::size_t(c)]);
        const double apart =
            std::hypot(missing.red() - ramp.red(), missing.green() - ramp.green(), missing.blue() - ramp.blue());
        if (apart >= 64) continue;
        if (++alike <= 5)
            ADD_FAILURE() << "class " << c << " looks like a missing pixel: " << std::hex << painted[std::size_t(c)];
    }
    EXPECT_EQ(alike, 0);
    // The legend column shows the classes as a strip, missing at its top.
    const int left = form->legendLayout().LegendLeft;
    const int cw = form->legendLayout().LegendCharWidth;
    const int top = rowsFrom(form, 0, 1);
    EXPECT_EQ(at(form, QPoint(PixelOf(left + cw), top)), painted[0]);
    EXPECT_EQ(at(form, QPoint(PixelOf(left + cw), top + 1)), painted[1]);
    EXPECT_EQ(at(form, QPoint(PixelOf(left + cw), top + 255)), painted[255]);

    // The legend texts, as the legends read them: "missing" for class 0 and
    // the NDVI value of the classes at the quarters only; the other classes
    // have no label, so that the labels of a colour bar have room.
    ASSERT_TRUE(LoadColorTable(table));
    ASSERT_EQ(ClassTable().entries.size(), 256u);
    QStringList labels;
    for (const engine::ColorTableEntry &e : ClassTable().entries) labels << QString::fromStdString(e.Legend);
    EXPECT_EQ(labels[0], QStringLiteral("missing"));
    std::vector<int> labelled;
    for (int c = 1; c < 256; ++c) {
        if (labels[c].isEmpty()) continue;
        SCOPED_TRACE(c);
        labelled.push_back(c);
        bool number = false;
        EXPECT_EQ(labels[c].toDouble(&number), c / 128.0 - 1) << qPrintable(labels[c]);
        EXPECT_TRUE(number);
        EXPECT_EQ(labels[c].size() - labels[c].indexOf(u'.') - 1, 2) << qPrintable(labels[c]);
    }
    EXPECT_EQ(labelled, (std::vector<int>{32, 64, 96, 128, 160, 192, 224}));
    ColorTableClear();

    // Colour bars of three classes each print those texts, the minus sign
    // and the decimal point included, centred above their cells, and
    // nothing above a class without a label.
    FormSub *bars = newWindow(QSize(400, 300));
    run(bars, QStringLiteral("File New Bitmap"));
    const int rh = PixelOf(bars->MapBox()->TextHeight(QStringLiteral("X")));
    const int firsts[] = {0, 127, 222};
    for (int b = 0; b < 3; ++b) {
        const int first = firsts[b];
        const int y1 = 40 + 70 * b;
        SCOPED_TRACE(first);
        run(bars,
            QStringLiteral("Draw Colorbar"),
            table + QStringLiteral(",,0,%1,%2,20,%3,320,%4").arg(first).arg(first + 2).arg(y1).arg(y1 + 20));
        ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
        // k = 298 / 2: the first cell ends at its start, the others 149
        // pixels on.
        const double ends[] = {0, 149, 298};
        double start = 0;
        for (int i = 0; i < 3; ++i) {
            const QString &label = labels[first + i];
            const double middle = 21 + (start + ends[i]) / 2;
            if (label.isEmpty()) {
                int inked = 0;
                for (int x = int(middle) - 20; x <= int(middle) + 20; ++x)
                    for (int y = y1 - rh; y < y1; ++y) inked += at(bars, QPoint(x, y)) != kWhite;
                EXPECT_EQ(inked, 0) << "above class " << first + i;
            } else {
                EXPECT_TRUE(printedAt(bars, label, QPointF(middle - bars->MapBox()->TextWidth(label) / 2, y1 - rh)));
            }
            start = ends[i] + 1;
        }
        EXPECT_EQ(at(bars, QPoint(100, y1 + 10)), painted[std::size_t(first + 1)]);
    }
}

// The grey table labels every 32nd class with its number, as the NDVI
// table labels the quarters of its scale.
TEST_F(Legends, TheShippedGreyTableLabelsEvery32ndClass) {
    ASSERT_TRUE(LoadColorTable(QStringLiteral(VELDRA_BIN_DIR "/colour-tables/grey.clr")));
    ASSERT_EQ(ClassTable().entries.size(), 256u);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(ClassTable().entries[std::size_t(c)].Legend, c % 32 == 0 ? std::to_string(c) : std::string()) << c;
    ColorTableClear();
}

// Each whole shipped table as a colour bar down a box 200 pixels tall and
// across one 320 pixels wide, in the picture's font: every label stands
// whole at its place, clear of its neighbours, so each can be read.
TEST_F(Legends, TheShippedTablesLabelsStandClearOfEachOtherOnAColourBar) {
    const struct {
        const char *name;
        int x1, y1, x2, y2;
    } boxes[] = {{"down", 40, 40, 60, 240}, {"across", 30, 240, 370, 260}};
    for (const char *file : {"grey.clr", "ndvi.clr"})
        for (const auto &b : boxes) {
            SCOPED_TRACE(std::string(file) + " " + b.name);
            const QString table = QStringLiteral(VELDRA_BIN_DIR "/colour-tables/") + QString::fromLatin1(file);
            ASSERT_TRUE(LoadColorTable(table));
            QStringList labels;
            for (const engine::ColorTableEntry &e : ClassTable().entries) labels << QString::fromStdString(e.Legend);
            ColorTableClear();
            ASSERT_EQ(labels.size(), 256);
            FormSub *form = newWindow(QSize(400, 300));
            run(form, QStringLiteral("File New Bitmap"));
            run(form,
                QStringLiteral("Draw Colorbar"),
                table + QStringLiteral(",,0,0,255,%1,%2,%3,%4").arg(b.x1).arg(b.y1).arg(b.x2).arg(b.y2));
            ASSERT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
            const PictureBox &box = *form->MapBox();
            const bool across = b.x2 - b.x1 > b.y2 - b.y1;
            // Each class c ends c * k pixels past the bar's start, inside the
            // frame; its label is centred on its cell.
            const double k = (across ? b.x2 - b.x1 - 2 : b.y2 - b.y1 - 2) / 255.0;
            const int rh = PixelOf(box.TextHeight(QStringLiteral("X")));
            const int widthOfX = PixelOf(box.TextWidth(QStringLiteral("X")));
            QRectF previous;
            for (int c = 0; c < 256; ++c) {
                const QString &label = labels[c];
                if (label.isEmpty()) continue;
                SCOPED_TRACE(c);
                const double middle = (c == 0 ? 0 : ((c - 1) * k + 1 + c * k) / 2);
                const QSizeF size(box.TextWidth(label), box.TextHeight(label));
                const QPointF place = across ? QPointF(b.x1 + 1 + middle - size.width() / 2, b.y1 - rh)
                                             : QPointF(b.x2 + widthOfX / 2.0, b.y1 + 1 + middle - size.height() / 2);
                const QRectF label_box(place, size);
                EXPECT_FALSE(label_box.intersects(previous)) << qPrintable(label);
                EXPECT_TRUE(printedAt(form, label, place));
                previous = label_box;
            }
        }
}

// A title that names a file another user named (ESC, BEL, LF, a
// right-to-left override and a backslash in it) is drawn with each as its
// escape, as ShownName shows it.
TEST_F(Legends, TheTitleShowsAHostileNameAsItsEscapes) {
    FormSub *form = dataMap();
    const QString hostile = QString::fromUtf8("x\x1B]0;t\x07\n\xE2\x80\xAEgpj\\x07y");
    LegTitle = hostile;
    run(form, QStringLiteral("Draw Legend Equal Intervals"), QStringLiteral("4,,,3,1,,0,250,150,399,299"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    const int cw = form->legendLayout().LegendCharWidth;
    EXPECT_TRUE(printedAt(form, ShownName(hostile), QPointF(250 + 0.5 * cw, 150)));
    EXPECT_TRUE(LegTitle.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
