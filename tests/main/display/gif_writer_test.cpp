// The GIF writer: the file's exact bytes for the smallest picture, the
// palette of true-colour and indexed pictures, the code table filling up,
// progress, and saves that must leave an existing file whole.
#include "display/gif_writer.h"

#include "message_recorder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The picture Qt's own GIF reader makes of the bytes, as 32-bit colours.
QImage decoded(const QByteArray &bytes) {
    // Qt's reader may hand back an indexed picture, so converting to RGB32 lets every test compare
    // the result with pixel() of its source directly.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Entry i of the colour table is (i, 255 - i, i * 7 mod 256). Each entry has its own red value, so
// no two entries share a colour. The value pixel returns is written as a raw byte into the 8-bit
// scan line, so it should stay below colours to point inside the table.
QImage indexedPicture(int width, int height, const std::function<int(int, int)> &pixel, int colours = 256) {
    QImage pic(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i) table.append(qRgb(i, 255 - i, (i * 7) % 256));
    pic.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pic.scanLine(y)[x] = uchar(pixel(x, y));
    return pic;
}

TEST(GifWriter, OneBlackPixelIsTheSmallestFile) {
    QImage pic(1, 1, QImage::Format_RGB32);
    pic.fill(Qt::black);
    const auto bytes = clsGIF().Encode(pic);
    ASSERT_TRUE(bytes);
    // The header is 13 bytes, and a 256-entry global colour table of 3 bytes per entry follows it.
    // The file's last byte, 0x3B, is the GIF trailer.
    ASSERT_EQ(bytes->size(), 799);
    EXPECT_EQ(bytes->left(13), QByteArray("GIF87a\x01\x00\x01\x00\xF7\x00\x00", 13));
    EXPECT_EQ(bytes->right(9), QByteArray("\x07\x08\x04\x00\x01\x04\x04\x00\x3B", 9));
    // The image descriptor follows the colour table at 13 + 3 * 256 = 781. It holds a ','
    // separator, left and top 0, and width and height 1 as little-endian 16-bit values.
    EXPECT_EQ(bytes->mid(781, 9), QByteArray(",\0\0\0\0\x01\0\x01\0", 9));
}

// The checked entries fit a cube with index r + 5g + 25b over the levels 0, 64, 128, 192 and 255.
// In it, 4 is red, 100 is blue, 124 is white and 1 + 10 + 75 is (64, 128, 192). Entries 125 to 255
// are black.
TEST(GifWriter, FixedPaletteAndNearestColours) {
    const auto &palette = GifFixedPalette();
    EXPECT_EQ(palette[4], qRgb(255, 0, 0));
    EXPECT_EQ(palette[124], qRgb(255, 255, 255));
    EXPECT_EQ(palette[1 + 5 * 2 + 25 * 3], qRgb(64, 128, 192));
    EXPECT_EQ(palette[125], qRgb(0, 0, 0));
    EXPECT_EQ(palette[255], qRgb(0, 0, 0));
    struct Case {
        QRgb colour;
        int index;
    } cases[] = {
        {qRgb(255, 0, 0), 4},
        {qRgb(0, 0, 255), 100},
        {qRgb(31, 33, 0), 5},
        {qRgb(223, 224, 0), 23},
        {qRgb(100, 150, 200), 2 + 10 + 75},
    };
    // Each channel goes to its nearest level. In (223, 224, 0), 223 is 31 from 192 and 32 from
    // 255, so level 3, while 224 is 31 from 255, so level 4, giving 3 + 5 * 4 = 23. (100, 150,
    // 200) gives levels 2, 2 and 3, so 2 + 10 + 75.
    for (const Case &c : cases) EXPECT_EQ(GifNearestFixedIndex(c.colour), c.index) << std::hex << c.colour;
}

TEST(GifWriter, TrueColourGoesToTheFixedPalette) {
    QImage pic(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {
        qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(10, 70, 130), qRgb(250, 250, 250), qRgb(0, 0, 0), qRgb(190, 60, 200)};
    for (int i = 0; i < 6; ++i) pic.setPixel(i % 3, i / 3, colours[i]);
    // A true-colour picture is indexed into the fixed palette, so its first pixel, pure red,
    // becomes index 4.
    const GifPixels p = GifPixelsOf(pic);
    EXPECT_EQ(quint8(p.rows[0]), 4);
    const auto bytes = clsGIF().Encode(pic);
    ASSERT_TRUE(bytes);
    const QImage back = decoded(*bytes);
    ASSERT_EQ(back.size(), pic.size());
    // A decoded pixel equals the nearest fixed colour, not the original colour, since colours such
    // as (10, 70, 130) lie between the cube's levels.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.pixel(i % 3, i / 3), GifFixedPalette()[size_t(GifNearestFixedIndex(colours[i]))]) << i;
}

TEST(GifWriter, IndexedPictureKeepsItsPaletteAndValues) {
    const QImage pic = indexedPicture(
        37, 5, [](int x, int y) { return (x * 3 + y) % 16; }, 16);
    // An indexed picture keeps its own table, and the entries past its 16 colours are black.
    const GifPixels p = GifPixelsOf(pic);
    EXPECT_EQ(p.palette[15], pic.colorTable()[15]);
    EXPECT_EQ(p.palette[16], qRgb(0, 0, 0));
    const auto bytes = clsGIF().Encode(pic);
    ASSERT_TRUE(bytes);
    // The global colour table starts right after the 13-byte header, with red, green and blue
    // bytes for each entry.
    for (int i = 0; i < 16; ++i) {
        const QRgb c = pic.colorTable()[i];
        const QByteArray entry = bytes->mid(13 + 3 * i, 3);
        EXPECT_EQ(qRgb(quint8(entry[0]), quint8(entry[1]), quint8(entry[2])), c) << i;
    }
    const QImage back = decoded(*bytes);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(back.pixel(x, y), pic.pixel(x, y)) << x << "," << y;
}

// Long rows: runs that grow, and varied pixels that fill the table (a clear
// after 253 entries), in rows long enough to span several sub-blocks.
TEST(GifWriter, LongRowsDecodeToTheSamePixels) {
    const std::pair<const char *, std::function<int(int, int)>> cases[] = {
        {"equal", [](int, int) { return 9; }},
        {"alternating", [](int x, int) { return x % 2 ? 200 : 3; }},
        {"varied", [](int x, int y) { return (x * 31 + y * 17 + (x * x) % 13) % 256; }},
    };
    for (const auto &[name, pixel] : cases) {
        const QImage pic = indexedPicture(600, 3, pixel);
        const auto bytes = clsGIF().Encode(pic);
        ASSERT_TRUE(bytes) << name;
        const QImage back = decoded(*bytes);
        ASSERT_EQ(back.size(), pic.size()) << name;
        // ASSERT stops at the first wrong pixel, so a broken stream reports one place instead of
        // hundreds.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 600; ++x) ASSERT_EQ(back.pixel(x, y), pic.pixel(x, y)) << name << " " << x << "," << y;
    }
}

TEST(GifWriter, ProgressEveryTenthRow) {
    // Progress is the percent of rows done, rounded, reported after every tenth row. For 30 rows,
    // 10/30 is 33.3, giving 33, and 20/30 is 66.7, giving 67. Nine rows never reach a tenth row
    // and report nothing.
    const std::pair<int, QList<int>> cases[] = {{20, {50, 100}}, {9, {}}, {30, {33, 67, 100}}, {40, {25, 50, 75, 100}}};
    for (const auto &[rows, expected] : cases) {
        clsGIF writer;
        QList<int> seen;
        writer.Progress = [&](int percents) { seen.append(percents); };
        ASSERT_TRUE(writer.Encode(indexedPicture(4, rows, [](int x, int) { return x; })));
        EXPECT_EQ(seen, expected) << rows;
    }
}

TEST(GifWriter, SaveReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pic.gif"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new one, so an equal read-back shows the file was
        // replaced. It was not overwritten at the start with the old tail left behind.
        old.write(QByteArray(5000, 'x'));
    }
    QImage pic(1, 1, QImage::Format_RGB32);
    pic.fill(Qt::black);
    clsGIF writer;
    ASSERT_TRUE(writer.SaveGIF(pic, name));
    QFile saved(name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), *clsGIF().Encode(pic));
    EXPECT_TRUE(writer.SaveGIF(pic, name)) << "the writer is free again after a save";
}

// A picture a GIF cannot hold, or a file that cannot be written, is
// reported under the writer's routine, leaves the existing file whole and
// keeps the writer busy.
TEST(GifWriter, FailedSaveLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pic.gif"));
    const QByteArray oldBytes(321, 'o');
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldBytes);
    }
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::white);
    QImage wide(65536, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // A width of 65536 does not fit a GIF's 16-bit size fields. The other two cases are a null
    // picture and a directory that does not exist.
    const std::pair<QImage, QString> cases[] = {
        {wide, name},
        {QImage(), name},
        {small, dir.filePath(QStringLiteral("missing/pic.gif"))},
    };
    for (const auto &[pic, target] : cases) {
        MessageRecorder messages;
        clsGIF writer;
        EXPECT_FALSE(writer.SaveGIF(pic, target));
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("clsGIF.SaveGIF")))
            << messages.messages[0].text.toStdString();
        EXPECT_FALSE(writer.SaveGIF(small, name)) << "busy";
        EXPECT_EQ(messages.messages.size(), 1);
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), oldBytes);
    }
    // After the three failures the directory holds only the original file, with no partial or
    // extra file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pic.gif")});
}

TEST(GifWriter, WidestPictureIsAccepted) {
    QImage pic(65535, 1, QImage::Format_RGB32);
    pic.fill(Qt::red);
    const auto bytes = clsGIF().Encode(pic);
    ASSERT_TRUE(bytes);
    // 65535 is the largest value of the 16-bit width field, written at bytes 6 and 7.
    EXPECT_EQ(bytes->mid(6, 2), QByteArray("\xFF\xFF", 2));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
