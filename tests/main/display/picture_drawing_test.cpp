// The picture box's drawing primitives, pens, brushes and border flood
// fill, checked pixel by pixel on small pictures.
#include "core/draw_styles.h"
#include "display/flood_fill.h"
#include "display/picture_box.h"
#include "pixel_colours.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace VELDRA_TEST_FILE {

namespace {

// Opaque black as QImage::pixel returns it, with alpha in the top byte, so it compares equal to
// pixels painted with Qt::black.
constexpr QRgb kBlack = 0xFF000000;

QRgb at(const QImage &image, int x, int y) { return image.pixel(x, y); }

// Pixels of `colour` in the rectangle from (x1, y1) to (x2, y2), both included.
int count(const QImage &image, QRgb colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    // Both bounds are included, so the edge from (20,10) to (60,10) counts 60 - 20 + 1 = 41
    // pixels; callers keep the rectangle inside the image.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

int count(const QImage &image, QRgb colour) {
    // The whole picture, from (0,0) to (width-1, height-1).
    return count(image, colour, 0, 0, image.width() - 1, image.height() - 1);
}

// Each test gets a fresh 100 x 80 PictureBox; picture() returns a reference, so every read sees
// all drawing done so far.
struct Box : ::testing::Test {
    Box() { box.resize(100, 80); }
    PictureBox box;
    QImage &picture() { return box.Picture(); }
};

TEST(DrawStyles, LineStyleRule) {
    const struct {
        qint16 lineStyle, drawStyle, width;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {4, 4, 1}, {5, 0, 2}, {6, 0, 3}, {10, 0, 7}, {-2, 0, 1}};
    for (const auto &c : cases) {
        const LineStyleSettings s = LineStyleRule(c.lineStyle);
        EXPECT_EQ(s.drawStyle, c.drawStyle) << c.lineStyle;
        EXPECT_EQ(s.drawWidth, c.width) << c.lineStyle;
    }
    // Dash numbers 0 to 4 map to Qt's solid, dash, dot, dash-dot and dash-dot-dot pens; an unknown
    // number such as 9 falls back to solid.
    EXPECT_EQ(DashStyleOf(0), Qt::SolidLine);
    EXPECT_EQ(DashStyleOf(1), Qt::DashLine);
    EXPECT_EQ(DashStyleOf(2), Qt::DotLine);
    EXPECT_EQ(DashStyleOf(3), Qt::DashDotLine);
    EXPECT_EQ(DashStyleOf(4), Qt::DashDotDotLine);
    EXPECT_EQ(DashStyleOf(9), Qt::SolidLine);
}

// Each hatch style, painted over a 16 x 16 square, by which neighbours of
// a painted pixel are painted too.
TEST(DrawStyles, HatchPatternsRunTheirWay) {
    const struct {
        qint16 style;
        bool horizontal, vertical, rising, falling;
    } cases[] = {
        {kFillHorizontalLine, true, false, false, false},
        {kFillVerticalLine, false, true, false, false},
        {kFillUpwardDiagonal, false, false, true, false},
        {kFillDownwardDiagonal, false, false, false, true},
        {kFillCross, true, true, false, false},
        {kFillDiagonalCross, false, false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        // A fresh white square for each style, so one hatch cannot leave pixels behind for the
        // next.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter(&image).fillRect(image.rect(), FillBrush(c.style, Qt::blue));
        const int painted = count(image, kBlue);
        EXPECT_GT(painted, 0);
        EXPECT_LT(painted, 16 * 16);  // a hatch leaves the ground between its lines
        bool horizontal = false, vertical = false, rising = false, falling = false;
        // Only pixels 1 to 14 are tested, so every neighbour at x±1 and y±1 lies inside the 16 x
        // 16 image.
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x) {
                if (at(image, x, y) != kBlue) continue;
                // A whole run of three through the pixel in one direction.
                auto line = [&](int dx, int dy) {
                    return at(image, x + dx, y + dy) == kBlue && at(image, x - dx, y - dy) == kBlue;
                };
                horizontal |= line(1, 0);
                vertical |= line(0, 1);
                // A diagonal counts only at a pixel with neither a horizontal nor a vertical run,
                // so straight hatch lines cannot also report a diagonal.
                rising |= line(1, -1) && !line(1, 0) && !line(0, 1);
                falling |= line(1, 1) && !line(1, 0) && !line(0, 1);
            }
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(rising, c.rising);
        EXPECT_EQ(falling, c.falling);
    }
    // Unlike the hatches, solid and transparent are checked by brush style; the unknown style 8
    // also gives no brush.
    EXPECT_EQ(FillBrush(kFillSolid, Qt::red).style(), Qt::SolidPattern);
    EXPECT_EQ(FillBrush(kFillTransparent, Qt::red).style(), Qt::NoBrush);
    EXPECT_EQ(FillBrush(8, Qt::red).style(), Qt::NoBrush);
}

TEST_F(Box, WideLineCoversThreePixelsAcrossAndMovesThePrintPosition) {
    box.pen().DrawWidth = 3;
    box.Line(QPointF(10, 10), QPointF(50, 10), QColor(kDarkRed));
    // A width of 3 centred on y = 10 covers rows 9 to 11 over all 41 columns, both ends included.
    for (int x = 10; x <= 50; ++x)
        for (int y = 9; y <= 11; ++y) EXPECT_EQ(at(picture(), x, y), kDarkRed) << x << "," << y;
    EXPECT_EQ(at(picture(), 30, 8), kWhite);
    EXPECT_EQ(at(picture(), 30, 12), kWhite);
    // Line leaves the print position at its end point, (50,10).
    EXPECT_EQ(box.pen().CurrentX, 50);
    EXPECT_EQ(box.pen().CurrentY, 10);
}

TEST_F(Box, DashedLineLeavesGaps) {
    box.pen().DrawStyle = 1;
    box.Line(QPointF(0, 5), QPointF(99, 5), Qt::black);
    // Only row 5 across the full width of 100 is counted: more than 30 but fewer than 100 painted
    // shows dashes separated by gaps.
    const int painted = count(picture(), kBlack, 0, 5, 99, 5);
    EXPECT_GT(painted, 30);
    EXPECT_LT(painted, 100);
}

TEST_F(Box, BoxOutlinesAndFillsByTheFillStyle) {
    box.pen().FillColor = QColor(kBlue);
    const struct {
        qint16 fillStyle;
        bool insidePainted;
    } cases[] = {{kFillTransparent, false}, {kFillSolid, true}};
    for (const auto &c : cases) {
        // Cls clears the picture, so the transparent case cannot see the solid case's fill.
        box.Cls();
        box.pen().FillStyle = c.fillStyle;
        box.Box(QPointF(60, 50), QPointF(20, 10), Qt::black);  // corners in any order
        EXPECT_EQ(count(picture(), kBlack, 20, 10, 60, 10), 41);
        EXPECT_EQ(count(picture(), kBlack, 20, 50, 60, 50), 41);
        EXPECT_EQ(count(picture(), kBlack, 20, 10, 20, 50), 41);
        EXPECT_EQ(count(picture(), kBlack, 60, 10, 60, 50), 41);
        // The inside runs from 21 to 59, 39 pixels each way: a solid fill gives 39 * 39 = 1521
        // blue pixels, a transparent one none.
        EXPECT_EQ(count(picture(), kBlue, 21, 11, 59, 49), c.insidePainted ? 39 * 39 : 0);
        EXPECT_EQ(count(picture(), kWhite, 0, 0, 99, 9), 100 * 10);  // nothing outside
        // Columns 61 to 99 are 39 columns across all 80 rows.
        EXPECT_EQ(count(picture(), kWhite, 61, 0, 99, 79), 39 * 80);
    }
}

TEST_F(Box, FilledBoxCoversBothCorners) {
    box.FilledBox(QPointF(5, 6), QPointF(7, 9), QColor(kBlue));
    // Both corners are included: x 5 to 7 is 3 pixels and y 6 to 9 is 4, so 12; the whole-picture
    // count shows nothing was painted outside.
    EXPECT_EQ(count(picture(), kBlue), 3 * 4);
    EXPECT_EQ(count(picture(), kBlue, 5, 6, 7, 9), 12);
}

TEST_F(Box, PrintWritesAtThePrintPositionAndGoesToTheNextLine) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    box.setFont(font);
    box.pen().ForeColor = QColor(kBlue);
    box.pen().CurrentX = 30;
    box.pen().CurrentY = 20;
    // Measured before printing, with the position at (30,20).
    const double height = box.TextHeight(QStringLiteral("W"));
    const double width = box.TextWidth(QStringLiteral("WW"));
    EXPECT_GT(height, 8);
    EXPECT_GT(width, box.TextWidth(QStringLiteral("W")));
    // Two lines measure exactly twice the height of one.
    EXPECT_DOUBLE_EQ(box.TextHeight(QStringLiteral("a\nb")), 2 * height);
    box.Print(QStringLiteral("WW"));
    // After Print the position goes to the start of the next line: X back to 0 and Y down by one
    // line height.
    EXPECT_EQ(box.pen().CurrentX, 0);
    EXPECT_DOUBLE_EQ(box.pen().CurrentY, 20 + height);
    // The text lies in its cell: nothing left of it or above it.
    QImage shown = picture();
    // The bounds start inverted, so the first non-white pixel sets all four.
    int left = 100, top = 80, right = -1, bottom = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (shown.pixel(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(left, 30);
    // One pixel of slack is allowed past the measured width.
    EXPECT_LE(right, 30 + int(width) + 1);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 20 + int(height));
    EXPECT_GT(count(shown, kBlue), 0);
}

TEST_F(Box, SavedSettingsComeBack) {
    // Saved straight after construction, so the values checked below are the box's starting ones:
    // transparent fill, black fill colour, style 0 and width 1.
    const PictureBox::DrawSettings saved = box.SaveDrawSettings();
    box.pen().FillStyle = 5;
    box.pen().FillColor = Qt::red;
    box.pen().DrawStyle = 3;
    box.pen().DrawWidth = 4;
    box.RestoreDrawSettings(saved);
    EXPECT_EQ(box.pen().FillStyle, kFillTransparent);
    EXPECT_EQ(box.pen().FillColor, QColor(Qt::black));
    EXPECT_EQ(box.pen().DrawStyle, 0);
    EXPECT_EQ(box.pen().DrawWidth, 1);
}

TEST_F(Box, FloodFillStopsAtTheBorderColourOnly) {
    // A black ring with a red line across its inside: red is no border.
    box.Box(QPointF(10, 10), QPointF(40, 40), Qt::black);
    box.Line(QPointF(11, 25), QPointF(39, 25), Qt::red);
    box.pen().FillStyle = kFillSolid;
    box.pen().FillColor = QColor(kBlue);
    // Only black stops the fill, so it runs over the red line as well.
    EXPECT_TRUE(box.FloodFill(QPoint(20, 20), Qt::black));
    // The ring's inside spans 11 to 39, 29 pixels each way, so 841 blue pixels including the red
    // row; nothing outside turns blue.
    EXPECT_EQ(count(picture(), kBlue), 29 * 29);
    EXPECT_EQ(count(picture(), kBlue, 11, 11, 39, 39), 29 * 29);
    // The ring is 4 sides of 31 pixels with shared corners, 4 * 31 - 4 = 120, none painted over.
    EXPECT_EQ(count(picture(), kBlack), 4 * 30);
}

TEST_F(Box, FloodFillOnTheBorderOrOutsideFillsNothing) {
    box.Box(QPointF(10, 10), QPointF(40, 40), Qt::black);
    box.pen().FillStyle = kFillSolid;
    const QImage before = picture().copy();
    // A start on a border pixel fills nothing and returns false.
    EXPECT_FALSE(box.FloodFill(QPoint(10, 20), Qt::black));
    EXPECT_FALSE(box.FloodFill(QPoint(-1, 20), Qt::black));
    // x = 100 is one past the last column of a picture 100 wide.
    EXPECT_FALSE(box.FloodFill(QPoint(100, 20), Qt::black));
    EXPECT_EQ(picture(), before);
}

TEST_F(Box, HatchedOrTransparentFloodFill) {
    box.Box(QPointF(10, 10), QPointF(40, 40), Qt::black);
    box.pen().FillColor = QColor(kBlue);
    box.pen().FillStyle = kFillTransparent;
    const QImage before = picture().copy();
    // A transparent fill reports success but leaves the picture unchanged.
    EXPECT_TRUE(box.FloodFill(QPoint(20, 20), Qt::black));
    EXPECT_EQ(picture(), before);
    box.pen().FillStyle = kFillHorizontalLine;
    EXPECT_TRUE(box.FloodFill(QPoint(20, 20), Qt::black));
    const int painted = count(picture(), kBlue);
    // A horizontal hatch paints more than two rows of 29 but less than the whole inside, and all
    // of it lies within the ring.
    EXPECT_GT(painted, 29 * 2);
    EXPECT_LT(painted, 29 * 29);
    EXPECT_EQ(count(picture(), kBlue, 11, 11, 39, 39), painted);
}

// A serpentine corridor one pixel wide through a large picture: the area is
// millions of pixels long in one path, which a recursive fill could not
// follow.
TEST(FloodFill, FillsALargeWindingAreaWithoutDeepRecursion) {
    // An odd size puts walls on rows 1 to 1999 and leaves 1001 open rows, 0, 2 and so on up to
    // 2000.
    const int size = 2001;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // Walls on every odd row, with a gap alternately at the right and
        // the left end.
        for (int y = 1; y < size; y += 2) {
            // For y = 1, (1/2) % 2 is 0, so the wall runs from 0 to size-2 and leaves x = size-1
            // open; for y = 3 the gap moves to x = 0.
            const bool gapRight = (y / 2) % 2 == 0;
            painter.drawLine(gapRight ? 0 : 1, y, gapRight ? size - 2 : size - 1, y);
        }
    }
    const std::vector<unsigned char> area = FloodArea(image, QPoint(0, 0), Qt::black);
    ASSERT_FALSE(area.empty());
    // The mask is summed, and the check expects one for each reachable pixel.
    const auto filled = std::accumulate(area.begin(), area.end(), size_t{0});
    const size_t rows = (size + 1) / 2;
    // 1001 open rows of 2001 pixels plus 1000 gaps: 2003001 + 1000 = 2004001.
    EXPECT_EQ(filled, rows * size + (rows - 1));  // every open row and every gap

    EXPECT_TRUE(BorderFloodFill(image, QPoint(0, 0), Qt::black, QBrush(Qt::blue)));
    // (2000,2000) lies on the last open row, which is reached only through the whole serpentine.
    EXPECT_EQ(image.pixel(size - 1, size - 1), kBlue);
    // (1000,1) is a wall pixel and stays black.
    EXPECT_EQ(image.pixel(size / 2, 1), kBlack);

    // A plain large open area, filled from its middle.
    QImage open(3000, 3000, QImage::Format_ARGB32_Premultiplied);
    open.fill(Qt::white);
    // Nine million open pixels filled from the centre; both far corners must turn blue.
    EXPECT_TRUE(BorderFloodFill(open, QPoint(1500, 1500), Qt::black, QBrush(Qt::blue)));
    EXPECT_EQ(open.pixel(0, 0), kBlue);
    EXPECT_EQ(open.pixel(2999, 2999), kBlue);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
