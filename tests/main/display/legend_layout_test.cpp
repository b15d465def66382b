// Legend and colour-bar geometry: swatches, wrapped titles, image-legend
// strips, user-legend places and columns, colour-bar cells and labels,
// worked out without a window.
#include "display/legend_layout.h"
#include "display/colour_bar_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

// Six pixels a character: widths are easy to follow in the cases.
double sixPerChar(const QString &text) { return 6.0 * double(text.size()); }

const PlaceWords kEnglish{QStringLiteral("Left"),
                          QStringLiteral("Center"),
                          QStringLiteral("Right"),
                          QStringLiteral("Top"),
                          QStringLiteral("Bottom")};
const PlaceWords kFrench{QStringLiteral("Gauche"),
                         QStringLiteral("Centre"),
                         QStringLiteral("Droite"),
                         QStringLiteral("Haut"),
                         QStringLiteral("Bas")};

engine::ClassTable table(const std::vector<std::pair<float, float>> &bounds) {
    engine::ClassTable t;
    for (const auto &[from, to] : bounds) {
        engine::ColorTableEntry e;
        e.From = from;
        e.To = to;
        t.entries.push_back(e);
    }
    t.NrOfCategories = int16_t(bounds.size());
    return t;
}

const std::vector<std::pair<float, float>> kQuarters = {{0, 63}, {64, 127}, {128, 191}, {192, 255}};

}  // namespace

TEST(LegendLayout, SwatchAndLabelOfARow) {
    // cw 8, rh 13, row top 20 in a column at x 100: (104, 21.3)-(112, 31.7).
    EXPECT_EQ(LegendSwatch(100, 20, 8, 13), QRect(QPoint(104, 21), QPoint(112, 32)));
    EXPECT_EQ(LegendLabelAt(100, 20, 8), QPoint(116, 20));
    // Halves round up, corners in either order give the same box.
    EXPECT_EQ(PixelBox(10.5, 3.5, 2.4, 0.49), QRect(QPoint(2, 0), QPoint(11, 4)));
}

TEST(LegendLayout, TitlesWrapAtCommasAndBeforeWords) {
    struct Case {
        const char *title;
        int width;
        QStringList lines;
    } cases[] = {
        {"VAL", 60, {"VAL"}},
        {"", 60, {}},
        {"Rain, mm per day", 60, {"Rain", "mm per day"}},
        {"Rainfall in millimetres per day", 60, {"Rainfall", "in", "millimetres", "per day"}},
        {"Dekad, rainfall in millimetres", 90, {"Dekad", "rainfall", "in millimetres"}},
        {"Dekad, rainfall in millimetres", 60, {"Dekad", "rainfall", "in", "millimetres", ""}},
        // A word wider than the column stands alone, an empty line after it.
        {"Evapotranspiration", 60, {"Evapotranspiration", ""}},
        // Without a legend column every word gets a line.
        {"Two words", 0, {"Two", "words", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapLegendTitle(QString::fromUtf8(c.title), c.width, sixPerChar), c.lines) << c.title;
}

TEST(LegendLayout, ImageLegendsOfManyClassesBecomeOnePixelStrips) {
    EXPECT_EQ(ImageLegendRowHeight(256, 13, 300, 13), 1);
    EXPECT_EQ(ImageLegendRowHeight(23, 13, 300, 13), 13);  // 299 pixels fit
    EXPECT_EQ(ImageLegendRowHeight(24, 13, 300, 13), 1);
}

TEST(LegendLayout, UserLegendsGoToKeywordsOrABox) {
    struct Case {
        const char *coords;
        const PlaceWords *words;
        int left, top, bottom;
        const char *anchorX, *anchorY;
    } cases[] = {
        // 400 x 300 box, cw = rh = 9, five classes.
        {"RIGHT,BOTTOM", &kEnglish, 400 - 8 * 9, 300 - 10 * 9, 300, "RIGHT", "BOTTOM"},
        {" left , top ", &kEnglish, 0, 0, 300, "LEFT", "TOP"},
        {"Center,center", &kEnglish, (400 - 9) / 2, (300 - 9) / 2, 300, "CENTER", "CENTER"},
        {"Droite,Bas", &kFrench, 400 - 8 * 9, 300 - 10 * 9, 300, "DROITE", "BAS"},
        {"Droite,Bas", &kEnglish, 0, 0, 300, "DROITE", "BAS"},
        // A number among keywords is neither: 0.
        {"10,TOP", &kEnglish, 0, 0, 300, "10", "TOP"},
        // A box: its corner, and its bottom unless that is 0.
        {"20,30,200,150", &kEnglish, 20, 30, 150, "20", "30"},
        {"20,30,200,0", &kEnglish, 20, 30, 300, "20", "30"},
        {"20,30,200 150", &kEnglish, 20, 30, 150, "20", "30"},
        // Only commas part the first two items: one item "30 200 150".
        {"20,30 200 150", &kEnglish, 0, 0, 300, "20", "30 200 150"},
    };
    for (const Case &c : cases) {
        const UserLegendPlace p = PlaceUserLegend(QString::fromLatin1(c.coords), 400, 300, 9, 9, 5, *c.words);
        EXPECT_TRUE(p.placed) << c.coords;
        EXPECT_EQ(p.left, c.left) << c.coords;
        EXPECT_EQ(p.top, c.top) << c.coords;
        EXPECT_EQ(p.bottom, c.bottom) << c.coords;
        EXPECT_EQ(p.anchorX, QLatin1String(c.anchorX)) << c.coords;
        EXPECT_EQ(p.anchorY, QLatin1String(c.anchorY)) << c.coords;
    }
    EXPECT_FALSE(PlaceUserLegend(QString(), 400, 300, 9, 9, 5, kEnglish).placed);
    EXPECT_THROW(PlaceUserLegend(QStringLiteral("a,30,200,150"), 400, 300, 9, 9, 5, kEnglish), std::runtime_error);
    EXPECT_THROW(PlaceUserLegend(QStringLiteral("20,30,200,99999"), 400, 300, 9, 9, 5, kEnglish), std::runtime_error);
}

TEST(LegendLayout, RowsWrapIntoAColumnRightOfTheWidestLabel) {
    // Rows of 10 pixels from y 20, bottom 60, cw 8.
    LegendRowFlow flow(10, 20, 60, 8, 10);
    flow.next(30);
    EXPECT_EQ(flow.y(), 30);
    flow.next(50);
    flow.next(20);
    EXPECT_EQ(flow.y(), 50);  // 50 + 10 does not pass 60
    EXPECT_EQ(flow.left(), 10);
    flow.next(40);  // 70 would pass: a new column
    EXPECT_EQ(flow.y(), 20);
    EXPECT_EQ(flow.left(), 10 + 50 + 20);
    // The widest label is that of the new column only.
    flow.next(12);
    flow.next(12);
    flow.next(12);
    flow.next(12);
    EXPECT_EQ(flow.y(), 20);
    EXPECT_EQ(flow.left(), 80 + 12 + 20);
}

TEST(ColourBarLayout, FourClassesAcrossAWideBox) {
    const ColourBarLayout bar = LayOutColourBar(table(kQuarters), 4, {10, 40, 266, 60});
    EXPECT_TRUE(bar.horizontal);
    EXPECT_EQ(bar.tx, 1);
    EXPECT_EQ(bar.ty, 1);
    EXPECT_NEAR(bar.k, 254.0 / 255.0, 1e-12);
    EXPECT_EQ(bar.barStart, 11);
    ASSERT_EQ(bar.cells.size(), 4u);
    const double ends[] = {62.75, 126.5, 190.25, 254};
    const QRect cells[] = {QRect(QPoint(11, 41), QPoint(74, 59)),
                           QRect(QPoint(75, 41), QPoint(138, 59)),
                           QRect(QPoint(139, 41), QPoint(201, 59)),
                           QRect(QPoint(202, 41), QPoint(265, 59))};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bar.cells[i].end, ends[i], 0.01) << i;
        EXPECT_EQ(bar.cells[i].cell, cells[i]) << i;
    }
    // Labels centred above their cells, one row above the bar.
    const QPointF label = ColourBarLabelAt(bar, bar.cells[0], {10, 40, 266, 60}, 20, 13, 13, 8);
    EXPECT_NEAR(label.x(), 11 + 63 * bar.k / 2 - 10, 1e-9);
    EXPECT_EQ(label.y(), 27);
}

TEST(ColourBarLayout, ShownRangeSkipsClassesAndStartsAtTheBar) {
    ColourBarBox box{10, 40, 266, 60};
    box.imageMin = 64;
    const ColourBarLayout bar = LayOutColourBar(table(kQuarters), 4, box);
    EXPECT_EQ(bar.vmin, 64);
    ASSERT_EQ(bar.cells.size(), 3u);
    EXPECT_EQ(bar.cells[0].entry, 1);
    EXPECT_EQ(bar.cells[0].start, 0);
    EXPECT_EQ(bar.cells[0].cell.left(), 11);
    EXPECT_NEAR(bar.cells[2].end, 254, 1e-9);
    // A shown maximum cuts the last shown cell at it.
    box = {10, 40, 266, 60};
    box.imageMax = 150;
    const ColourBarLayout cut = LayOutColourBar(table(kQuarters), 4, box);
    ASSERT_EQ(cut.cells.size(), 3u);
    EXPECT_NEAR(cut.cells[2].end, 254, 1e-9);
}

TEST(ColourBarLayout, TallBoxesGiveVerticalBarsWithLabelsToTheRight) {
    const ColourBarBox box{10, 10, 40, 266};
    const ColourBarLayout bar = LayOutColourBar(table(kQuarters), 4, box);
    EXPECT_FALSE(bar.horizontal);
    EXPECT_EQ(bar.barStart, 11);
    EXPECT_EQ(bar.cells[0].cell, QRect(QPoint(11, 11), QPoint(39, 74)));
    EXPECT_EQ(bar.cells[3].cell.bottom(), 265);
    const QPointF label = ColourBarLabelAt(bar, bar.cells[0], box, 20, 13, 13, 8);
    EXPECT_EQ(label.x(), 44);
    EXPECT_NEAR(label.y(), 11 + 63 * bar.k / 2 - 6.5, 1e-9);
}

TEST(ColourBarLayout, BoxesDrawnBackwardsStayInsideTheFrame) {
    const ColourBarLayout bar = LayOutColourBar(table(kQuarters), 4, {266, 60, 10, 40});
    EXPECT_TRUE(bar.horizontal);
    EXPECT_EQ(bar.tx, -1);
    EXPECT_EQ(bar.ty, -1);
    for (const ColourBarCell &c : bar.cells) {
        EXPECT_GE(c.cell.left(), 11);
        EXPECT_LE(c.cell.right(), 265);
        EXPECT_EQ(c.cell.top(), 41);
        EXPECT_EQ(c.cell.bottom(), 59);
    }
    // The smallest classes start at the first corner given.
    EXPECT_EQ(bar.cells[0].cell.right(), 265);
}

TEST(ColourBarLayout, OneShownValueScalesByOne) {
    const ColourBarLayout bar = LayOutColourBar(table({{100, 100}}), 1, {10, 40, 266, 60});
    EXPECT_EQ(bar.k, 1);
    ASSERT_EQ(bar.cells.size(), 1u);
    EXPECT_EQ(bar.cells[0].end, 0);
}

TEST(ColourBarLayout, BoundsOutsideTheClassRangeAreErrors) {
    struct Case {
        std::vector<std::pair<float, float>> bounds;
        float imageMin, imageMax;
    } cases[] = {
        {{{0, 300}}, 0, 255},    // a class bound past 255
        {{{-1, 10}}, 0, 255},    // below 0
        {{{0, 100}}, 200, 255},  // the shown minimum above every class
        {{{100, 200}}, 0, 50},   // the shown maximum below every class
        {{{0, 100}}, 0, 256},    // a limit past 255
    };
    for (const Case &c : cases) {
        ColourBarBox box{10, 40, 266, 60};
        box.imageMin = c.imageMin;
        box.imageMax = c.imageMax;
        EXPECT_THROW(LayOutColourBar(table(c.bounds), int(c.bounds.size()), box), std::runtime_error)
            << c.bounds.front().first << " " << c.imageMin;
    }
    // Only the classes counted are looked at.
    engine::ClassTable t = table({{0, 100}, {0, 999}});
    EXPECT_NO_THROW(LayOutColourBar(t, 1, {10, 40, 266, 60}));
}

}  // namespace VELDRA_TEST_FILE
