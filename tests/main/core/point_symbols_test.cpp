/*
 * Checks `DrawPointSymbol` by painting each symbol onto a white image and collecting the pixels it
 * changed, as offsets from the symbol's centre. The tests compare those pixel sets with the shape
 * expected for each style and size. They also check that size one collapses every style to the
 * centre, that figures reach exactly half the size, and that the caller's pen and brush come back
 * unchanged.
 */
#include "core/point_symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace VELDRA_TEST_FILE {

namespace {

using Pixels = std::set<std::pair<int, int>>;

// 41 pixels per side, centred at 20, leaves room for offsets from -20 to 20, wide enough for every
// size used here.
constexpr int kSide = 41;
constexpr int kCentre = 20;

// The pixels a symbol inks, relative to its centre.
Pixels draw(qint16 style, qint16 size) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The painter is scoped so that it ends, and its drawing is finished, before the pixels
        // are read.
        DrawPointSymbol(painter, kCentre, kCentre, Qt::red, style, size);
    }
    Pixels inked;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // Every changed pixel must be pure red, so any blended or antialiased edge pixel
                // fails the test.
                EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0));
                inked.insert({x - kCentre, y - kCentre});
            }
    return inked;
}

// The largest horizontal or vertical offset of any inked pixel, so a figure of size 12 that
// reaches 6 fits a 13-pixel square.
int reach(const Pixels &pixels) {
    int r = 0;
    for (const auto &[x, y] : pixels) r = std::max({r, std::abs(x), std::abs(y)});
    return r;
}

// Sizes 10 and 11 both give arms of 5, so half the size is rounded down. Styles 9 and -1 fall back
// to the plus.
TEST(PointSymbols, PlusReachesHalfTheSizeOnEachSide) {
    Pixels expected;
    for (int i = -5; i <= 5; ++i) {
        expected.insert({i, 0});
        expected.insert({0, i});
    }
    EXPECT_EQ(draw(kPointPlus, 10), expected);
    EXPECT_EQ(draw(kPointPlus, 11), expected);
    EXPECT_EQ(draw(9, 10), expected);
    EXPECT_EQ(draw(-1, 10), expected);
}

TEST(PointSymbols, SizeOneShrinksEveryFigureToTheCentrePixel) {
    for (qint16 style = 0; style <= 7; ++style) EXPECT_EQ(draw(style, 1), (Pixels{{0, 0}})) << style;
}

TEST(PointSymbols, FiguresKeepWithinHalfTheSize) {
    for (qint16 style = 0; style <= 7; ++style) {
        const Pixels pixels = draw(style, 12);
        EXPECT_EQ(reach(pixels), 6) << style;
    }
}

// At size 10 each figure spans 11 pixels. The square outline is 121 minus the 81 pixels inside,
// which gives 40. The cross is two 11-pixel diagonals sharing the centre, which gives 21.
TEST(PointSymbols, ShapesByStyle) {
    const Pixels square = draw(kPointSquare, 10);
    EXPECT_TRUE(square.count({-5, -5}) && square.count({5, 5}) && square.count({5, -5}) && square.count({0, 5}));
    EXPECT_FALSE(square.count({0, 0}));
    EXPECT_EQ(square.size(), 40u);

    const Pixels filled = draw(kPointFilledSquare, 10);
    EXPECT_EQ(filled.size(), 121u);

    const Pixels circle = draw(kPointCircle, 10);
    EXPECT_TRUE(circle.count({5, 0}) && circle.count({-5, 0}) && circle.count({0, 5}) && circle.count({0, -5}));
    EXPECT_FALSE(circle.count({0, 0}));
    const Pixels disc = draw(kPointFilledCircle, 10);
    EXPECT_TRUE(disc.count({0, 0}) && disc.count({3, 3}));
    EXPECT_GT(disc.size(), circle.size());

    const Pixels triangle = draw(kPointTriangle, 10);
    EXPECT_TRUE(triangle.count({0, -5}) && triangle.count({-5, 5}) && triangle.count({5, 5}) && triangle.count({0, 5}));
    EXPECT_FALSE(triangle.count({0, 0}));

    const Pixels cross = draw(kPointCross, 10);
    for (int i = -5; i <= 5; ++i) EXPECT_TRUE(cross.count({i, i}) && cross.count({i, -i})) << i;
    EXPECT_EQ(cross.size(), 21u);

    const Pixels diamond = draw(kPointDiamond, 10);
    EXPECT_TRUE(diamond.count({0, -5}) && diamond.count({5, 0}) && diamond.count({0, 5}) && diamond.count({-5, 0}));
    EXPECT_FALSE(diamond.count({0, 0}) || diamond.count({5, 5}));
}

// A 3-wide blue pen and a patterned green brush differ from anything the symbol would set, so a
// leftover change would show.
TEST(PointSymbols, PainterStateIsLeftAsItWas) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 3));
    painter.setBrush(QBrush(Qt::green, Qt::DiagCrossPattern));
    DrawPointSymbol(painter, 5, 5, Qt::red, kPointFilledCircle, 4);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    EXPECT_EQ(painter.pen().width(), 3);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
    EXPECT_EQ(painter.brush().style(), Qt::DiagCrossPattern);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
