// Painting pictures from files into a window's picture: the bitmap window
// (ends included, 0 for the whole picture, reversed pairs), pixel-exact
// placement with the last column and row, clipping at both pictures'
// edges, and the files that cannot be read.
#include "display/bitmap_paint.h"
#include "pixel_colours.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace VELDRA_TEST_FILE {

namespace {

QImage whiteTarget(int width, int height) {
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    return target;
}

}  // namespace

TEST(BitmapWindowTest, CompletesAndOrdersTheWindow) {
    struct Case {
        BitmapWindow given;
        BitmapWindow expected;
    };
    const QSize picture(200, 100);
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 199, 99}},         // the whole picture
        {{150, 80, 50, 20}, {50, 20, 150, 80}},  // given the wrong way round
        {{10, 5, 0, 0}, {10, 5, 199, 99}},       // the start kept, the end to the picture's
        {{10, 5, 40, 0}, {10, 5, 199, 99}},      // one end 0 is the whole picture's end
        {{0, 0, 0, 30}, {0, 0, 199, 99}},
        {{20, 90, 40, 10}, {20, 10, 40, 90}},  // only the rows reversed
        {{5, 5, 5, 6}, {5, 5, 5, 6}},          // one column
    };
    for (const Case &c : cases) {
        const BitmapWindow got = CompleteBitmapWindow(c.given, picture);
        EXPECT_EQ(got, c.expected) << c.given.x1 << "," << c.given.y1 << "," << c.given.x2 << "," << c.given.y2;
    }
    EXPECT_EQ((BitmapWindow{0, 0, 199, 99}.width()), 200);
    EXPECT_EQ((BitmapWindow{0, 0, 199, 99}.height()), 100);
}

TEST(BitmapPaintTest, PaintsTheWholeWindowWithItsLastColumnAndRow) {
    const QImage picture = positions(200, 100);
    QImage target = whiteTarget(220, 120);
    PaintPicture(target, picture, CompleteBitmapWindow({}, picture.size()), QPoint(3, 4));
    EXPECT_EQ(target.pixel(3, 4), picture.pixel(0, 0));
    EXPECT_EQ(target.pixel(3 + 199, 4 + 99), picture.pixel(199, 99));
    EXPECT_EQ(target.pixel(3 + 120, 4 + 55), picture.pixel(120, 55));
    // Nothing beyond the picture, nothing before the corner.
    EXPECT_EQ(target.pixel(3 + 200, 4 + 50), kWhite);
    EXPECT_EQ(target.pixel(3 + 50, 4 + 100), kWhite);
    EXPECT_EQ(target.pixel(2, 4), kWhite);
    EXPECT_EQ(target.pixel(3, 3), kWhite);
}

TEST(BitmapPaintTest, PaintsAPartAtTheGivenCorner) {
    const QImage picture = positions(200, 100);
    QImage target = whiteTarget(120, 80);
    PaintPicture(target, picture, {50, 20, 150, 80}, QPoint(0, 0));
    EXPECT_EQ(target.pixel(0, 0), picture.pixel(50, 20));
    EXPECT_EQ(target.pixel(100, 60), picture.pixel(150, 80));
    EXPECT_EQ(target.pixel(101, 60), kWhite);
    EXPECT_EQ(target.pixel(100, 61), kWhite);
}

TEST(BitmapPaintTest, LeavesOutWhatLiesOutsideEitherPicture) {
    const QImage picture = positions(20, 10);
    // A window reaching past the picture: only the picture's part, in its
    // place within the window.
    QImage target = whiteTarget(40, 30);
    PaintPicture(target, picture, {-5, -2, 30, 15}, QPoint(1, 1));
    EXPECT_EQ(target.pixel(1, 1), kWhite);
    EXPECT_EQ(target.pixel(6, 3), picture.pixel(0, 0));
    EXPECT_EQ(target.pixel(6 + 19, 3 + 9), picture.pixel(19, 9));
    EXPECT_EQ(target.pixel(6 + 20, 3), kWhite);
    // A corner outside the target: the rest still lands where it belongs.
    QImage small = whiteTarget(10, 10);
    PaintPicture(small, picture, {0, 0, 19, 9}, QPoint(-4, -3));
    EXPECT_EQ(small.pixel(0, 0), picture.pixel(4, 3));
    EXPECT_EQ(small.pixel(9, 6), picture.pixel(13, 9));
    EXPECT_EQ(small.pixel(9, 7), kWhite);
    // A window wholly off the picture paints nothing.
    QImage untouched = whiteTarget(10, 10);
    PaintPicture(untouched, picture, {30, 30, 40, 40}, QPoint(0, 0));
    EXPECT_EQ(untouched, whiteTarget(10, 10));
}

TEST(BitmapPaintTest, ReadsPictureFilesByTheirContent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = positions(30, 20);
    const QString bmp = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    // A PNG under a bitmap's name is read as what it is.
    const QString misnamed = dir.filePath(QStringLiteral("png.bmp"));
    ASSERT_TRUE(picture.save(misnamed, "PNG"));
    for (const QString &file : {bmp, misnamed}) {
        QString error;
        QImage target = whiteTarget(40, 30);
        const auto painted = PaintPictureFile(target, file, {}, QPoint(2, 2), &error);
        ASSERT_TRUE(painted.has_value()) << error.toStdString();
        EXPECT_EQ(*painted, (BitmapWindow{0, 0, 29, 19}));
        EXPECT_EQ(target.pixel(2 + 29, 2 + 19), picture.pixel(29, 19));
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(BitmapPaintTest, AFileThatIsNoPicturePaintsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("g.bmp"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM this is not a bitmap at all");
    }
    const QString empty = dir.filePath(QStringLiteral("empty.bmp"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QString &file : {garbage, empty, dir.filePath(QStringLiteral("missing.bmp")), dir.path()}) {
        QString error;
        QImage target = whiteTarget(10, 10);
        EXPECT_FALSE(PaintPictureFile(target, file, {}, QPoint(0, 0), &error).has_value()) << file.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(target, whiteTarget(10, 10));
    }
}

// A pipe or a folder is named as what it is, and never opened.
TEST(BitmapPaintTest, APipeOrAFolderIsNamedAsNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {pipe, pipe + QStringLiteral(" is not a regular file")},
        {dir.path(), dir.path() + QStringLiteral(" is a folder, not a file")},
        {dir.filePath(QStringLiteral("missing.bmp")),
         QStringLiteral("The picture file %1 does not exist").arg(dir.filePath(QStringLiteral("missing.bmp")))},
    };
    for (const auto &c : cases) {
        QString error;
        QImage target = whiteTarget(10, 10);
        EXPECT_FALSE(PaintPictureFile(target, c.file, {}, QPoint(0, 0), &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace VELDRA_TEST_FILE
