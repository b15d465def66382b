// Bitmap, text and table windows run through their commands as the main
// window hands them over: pictures opened whole with their georeference,
// saved as BMP or GIF, texts that open and save back byte for byte, the
// retrieve that replaces a selection, and tables with and without a header.
#include "display/form_sub.h"

#include "display/mvd5_calls.h"
#include "display/table_lines.h"
#include "display/text_document.h"
#include "display_fixture.h"

#include "commands/close_question.h"
#include "core/status_panels.h"
#include "pixel_colours.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// Reads a whole file for byte comparisons. A file that cannot be opened reads as the marker
// "(missing)", so an expected empty file still fails when the save wrote nothing at all.
QByteArray bytesOf(const QString &file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
}

// Each test gets a shown 900 by 700 MDI area, fixed margins and a 200 by 100 picture saved as
// scene.bmp. Windows made by newWindow are tracked in forms_ and deleted in TearDown.
class FileWindows : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Preferences.ShowLegends = QStringLiteral("N");
        // The margins are 10 left, 5 top, 7 right and 3 bottom. The bitmap tests place the
        // picture's first pixel at client (10, 5) and expect a client area 17 wider and 8 higher
        // than the shown window.
        Preferences.SubWinX1 = 10;
        Preferences.SubWinY1 = 5;
        Preferences.SubWinX2 = 7;
        Preferences.SubWinY2 = 3;
        // The bitmap window globals are cleared so that a window left by an earlier test cannot
        // crop this test's first load.
        BmpX1 = BmpY1 = BmpX2 = BmpY2 = 0;
        area_ = std::make_unique<QMdiArea>();
        area_->resize(900, 700);
        area_->show();
        bitmap_ = path(QStringLiteral("scene.bmp"));
        // The tests regenerate positions(200, 100) to compare shown pixels with this file's
        // pixels. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(positions(200, 100).save(bitmap_, "BMP"));
    }
    void TearDown() override {
        // Seams are restored first, then the forms, then the area. A QPointer that went null
        // because its form is already gone is skipped, so no form is deleted twice.
        seams_.reset();
        for (FormSub *f : forms_)
            if (f != nullptr) delete f;
        area_.reset();
    }

    FormSub *newWindow() {
        // Windows are numbered 1, 2, ... in creation order, so the first window's caption begins
        // "1 - ". With delete-on-close off, a closed form survives until TearDown deletes it.
        // processEvents lets the show and activation settle before any command runs.
        auto *form = new FormSub(&host_);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form);
        form->SetClientSize(QSize(300, 200));
        form->ChangeWindowID(qint16(forms_.size() + 1));
        form->show();
        area_->setActiveSubWindow(form);
        QCoreApplication::processEvents();
        forms_.append(form);
        return form;
    }

    static void run(FormSub *form, const QString &name, const QString &parameters = QString()) {
        // A command reaches the window as from the main window: the globals CurrentFunction and
        // CurrentParameters are set, then LabelBox receives the call built from them.
        // processEvents lets queued work finish before the test checks anything.
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->LabelBox(CommandCallOf(name, parameters));
        QCoreApplication::processEvents();
    }

    FormSub *openBitmap(const QString &window) {
        FormSub *form = newWindow();
        // The parameters are the file, then the window values, comma-separated. "0,0,0,0" shows
        // the whole picture, and four values after those give the georeference.
        run(form, QStringLiteral("File Open Bitmap"), bitmap_ + u',' + window);
        return form;
    }

    FormSub *openText(const QString &file) {
        FormSub *form = newWindow();
        run(form, QStringLiteral("File Open Text"), file);
        return form;
    }

    QString errors() const {
        // Joins the texts of all shown messages with " | " for failure output.
        QStringList texts;
        for (const Shown &m : shown_.list) texts.append(m.text);
        return texts.join(QStringLiteral(" | "));
    }

    // Records what the windows ask of their host, such as the IDs of killed windows.
    RecordingHost host_;
    // Collects every message shown during the test; most tests expect it to stay empty.
    ShownMessages shown_;
    std::unique_ptr<QMdiArea> area_;
    // QPointer lets TearDown tell forms already destroyed from live ones.
    QList<QPointer<FormSub>> forms_;
    QString bitmap_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The text and table lines themselves

TEST(TextDocument, DecodesUtf8WhereValidElseLatin1) {
    // Each case pairs file bytes with the expected text and Latin-1 flag. CR LF and a lone CR both
    // become LF, and valid UTF-8 decodes as UTF-8. Bytes that are not valid UTF-8 fall back to
    // Latin-1, so a lone 0xE9 gives U+00E9, and a lead byte 0xC3 with nothing after it gives
    // U+00C3.
    const struct {
        QByteArray bytes;
        QString text;
        bool latin1;
    } cases[] = {
        {"plain\r\n", QStringLiteral("plain\n"), false},
        {"\xc3\xa9\r\n", QString(QChar(0xE9)) + u'\n', false},
        {"\xe9\r\n", QString(QChar(0xE9)) + u'\n', true},
        {"\xc3", QString(QChar(0xC3)), true},  // a sequence cut off at the end
        {"a\rb\nc\r\n", QStringLiteral("a\nb\nc\n"), false},
    };
    for (const auto &c : cases) {
        const DecodedText decoded = DecodeTextFile(c.bytes);
        // The bytes print in hex on failure, since some cases are not printable text.
        EXPECT_EQ(decoded.text, c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(decoded.latin1, c.latin1) << c.bytes.toHex().constData();
    }
}

TEST(TextDocument, EncodesCrLfLinesInTheEncodingThatFits) {
    // Empty text encodes to no bytes. Otherwise every line ends in CR LF, the last one included. A
    // final LF ends its line without adding another, so "a\n\n" gives two line ends, not three.
    EXPECT_EQ(EncodeTextFile(QString(), false), QByteArray());
    EXPECT_EQ(EncodeTextFile(QStringLiteral("a\nb"), false), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(EncodeTextFile(QStringLiteral("a\n\n"), false), QByteArray("a\r\n\r\n"));
    const QString cafe = QStringLiteral("caf") + QChar(0xE9);
    // With the flag set, U+00E9 is written as the single byte E9; without it, as the two UTF-8
    // bytes C3 A9.
    EXPECT_EQ(EncodeTextFile(cafe, true), QByteArray("caf\xe9\r\n"));
    EXPECT_EQ(EncodeTextFile(cafe, false), QByteArray("caf\xc3\xa9\r\n"));
    // A character Latin-1 cannot hold: the whole text as UTF-8.
    EXPECT_EQ(EncodeTextFile(cafe + QChar(0x20AC), true), QByteArray("caf\xc3\xa9\xe2\x82\xac\r\n"));
}

TEST(TableLines, SplitsAndNormalisesItems) {
    // A line whose items are all quoted is a header, and one with an unquoted item is not, even
    // when its first item is quoted. Items lose their quotes and surrounding blanks and become
    // upper case. Empty items are kept, a trailing comma's included, and an empty line gives no
    // items.
    const struct {
        const char *line;
        bool header;
        QStringList items;
    } cases[] = {
        {"A,B,C", false, {"A", "B", "C"}},
        {"\"name\",\"area\",\"rain\"", true, {"NAME", "AREA", "RAIN"}},
        {"\"one\",\"two\"", true, {"ONE", "TWO"}},
        {"\"only\",x", false, {"ONLY", "X"}},
        {" north , 12 ,3.5", false, {"NORTH", "12", "3.5"}},
        {"a,,b,", false, {"A", "", "B", ""}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsTableHeaderLine(QString::fromLatin1(c.line)), c.header) << c.line;
        EXPECT_EQ(TableLineItems(QString::fromLatin1(c.line)), c.items) << c.line;
    }
}

// ---------------------------------------------------------------------------
// Bitmaps

TEST_F(FileWindows, ABitmapOpensWholeWithItsGeoreference) {
    // The georeference puts longitude 300, latitude 60 at the picture's top-left and 500, 40 at
    // its bottom-right.
    FormSub *form = openBitmap(QStringLiteral("0,0,0,0,300,60,500,40"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Bitmap"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - scene"));
    // The open is recorded as the window's single command.
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
    // The window as stored: the last column and row.
    EXPECT_EQ(BmpX1, 0);
    EXPECT_EQ(BmpY1, 0);
    EXPECT_EQ(BmpX2, 199);
    EXPECT_EQ(BmpY2, 99);
    // The zoom state starts from the same stored window.
    EXPECT_EQ(form->zoomState().PreviousZoom, (std::array<qint16, 4>{0, 0, 199, 99}));
    // The client area holds the whole picture and the margins.
    EXPECT_EQ(form->MapBox()->size(), QSize(200 + 10 + 7, 100 + 5 + 3));
    const QImage picture = positions(200, 100);
    const QImage shown = form->MapBox()->Picture();
    // The picture's first pixel sits at the margins' corner and its last at (209, 104).
    EXPECT_EQ(shown.pixel(10, 5), picture.pixel(0, 0));
    EXPECT_EQ(shown.pixel(10 + 199, 5 + 99), picture.pixel(199, 99));
    // To the right of the picture, below it and in the left margin, the area is white.
    EXPECT_EQ(shown.pixel(10 + 200, 5 + 50), kWhite);
    EXPECT_EQ(shown.pixel(10 + 50, 5 + 100), kWhite);
    EXPECT_EQ(shown.pixel(9, 5), kWhite);
    // The corners of the picture's box are the georeference's corners.
    float latitude = 0, longitude = 0;
    // A result of 1 means a position was answered. Client (10, 5) gives the top-left georeference
    // and (210, 105), one past the last pixel, gives the bottom-right, so the georeference spans
    // the picture box's outer edges.
    ASSERT_EQ(MVD5(GetImageLatLong)(10, 5, &latitude, &longitude), 1);
    EXPECT_FLOAT_EQ(longitude, 300);
    EXPECT_FLOAT_EQ(latitude, 60);
    ASSERT_EQ(MVD5(GetImageLatLong)(10 + 200, 5 + 100, &latitude, &longitude), 1);
    EXPECT_FLOAT_EQ(longitude, 500);
    EXPECT_FLOAT_EQ(latitude, 40);
}

TEST_F(FileWindows, AReversedBitmapWindowIsOrdered) {
    // Corners given as 150,80 then 50,20 are stored in order as 50,20 to 150,80. Both ends are
    // inclusive, so 101 by 61 pixels are shown and the client area is 118 by 69.
    FormSub *form = openBitmap(QStringLiteral("150,80,50,20"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ((std::array<qint16, 4>{BmpX1, BmpY1, BmpX2, BmpY2}), (std::array<qint16, 4>{50, 20, 150, 80}));
    EXPECT_EQ(form->MapBox()->size(), QSize(101 + 10 + 7, 61 + 5 + 3));
    const QImage picture = positions(200, 100);
    const QImage shown = form->MapBox()->Picture();
    // Picture pixel (50, 20) lands at (10, 5), and (150, 80) lands at (110, 65).
    EXPECT_EQ(shown.pixel(10, 5), picture.pixel(50, 20));
    EXPECT_EQ(shown.pixel(10 + 100, 5 + 60), picture.pixel(150, 80));
    // Without a georeference the window answers no position.
    float latitude = 0, longitude = 0;
    EXPECT_EQ(MVD5(GetImageLatLong)(20, 20, &latitude, &longitude), 0);
}

TEST_F(FileWindows, ABitmapThatCannotBeReadIsReportedAndNothingIsPainted) {
    // One file does not exist; the other has a BMP signature with no picture after it. Each must
    // give exactly one message naming FormSub.BitmapLoad, a failed last run and a white client
    // centre.
    const QString missing = path(QStringLiteral("missing.bmp"));
    const QString garbage = writeFile(QStringLiteral("garbage.bmp"), "BM not a picture");
    for (const QString &file : {missing, garbage}) {
        // Messages are cleared per file so each pass counts its own single report.
        shown_.list.clear();
        FormSub *form = newWindow();
        BmpName = file;
        run(form, QStringLiteral("File Open Bitmap"), file + QStringLiteral(",0,0,0,0"));
        ASSERT_EQ(shown_.list.size(), 1) << qPrintable(file);
        EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("FormSub.BitmapLoad"))) << qPrintable(errors());
        EXPECT_TRUE(form->LastRunFailed());
        const QImage &shown = form->MapBox()->Picture();
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), kWhite);
    }
}

TEST_F(FileWindows, ARetrievedBitmapIsPaintedOverTheWindowWithoutResizingIt) {
    // A retrieve paints the 20 by 10 red picture at the margins' corner over the shown one. The
    // client size and the caption stay those of scene, and the pixel at column 20, just past the
    // red, still shows scene. The retrieve becomes the window's second command.
    FormSub *form = openBitmap(QStringLiteral("0,0,0,0"));
    const QSize size = form->MapBox()->size();
    const QString small = path(QStringLiteral("small.bmp"));
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(small, "BMP"));
    run(form, QStringLiteral("File Retrieve Bitmap"), small + QStringLiteral(",0,0,0,0"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->MapBox()->size(), size);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - scene"));
    EXPECT_EQ(form->MapBox()->Picture().pixel(10 + 19, 5 + 9), qRgb(255, 0, 0));
    EXPECT_EQ(form->MapBox()->Picture().pixel(10 + 20, 5 + 9), positions(200, 100).pixel(20, 9));
    EXPECT_EQ(form->commandList().ListFunctions.size(), 2);
}

TEST_F(FileWindows, DrawBitmapPaintsAtItsPositionOrWaitsForAClick) {
    // With a position, Draw Bitmap paints the whole 4 by 3 picture with its top-left at client
    // (30, 40), covering columns 30 to 33 and rows 40 to 42.
    FormSub *form = openBitmap(QStringLiteral("0,0,0,0"));
    const QString small = path(QStringLiteral("small.bmp"));
    QImage blue(4, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(small, "BMP"));
    // A window left over from the last load does not cut the picture.
    BmpX1 = 1;
    // A 2 by 2 window is left behind, yet PlaceWidth and PlaceHeight below report the full 4 by 3.
    BmpY1 = 1;
    BmpX2 = 2;
    BmpY2 = 2;
    run(form, QStringLiteral("Draw Bitmap"), small + QStringLiteral(",30,40"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->drawing().PlaceWidth, 4);
    EXPECT_EQ(form->drawing().PlaceHeight, 3);
    EXPECT_EQ(form->MapBox()->Picture().pixel(30, 40), qRgb(0, 0, 255));
    EXPECT_EQ(form->MapBox()->Picture().pixel(33, 42), qRgb(0, 0, 255));
    EXPECT_NE(form->MapBox()->Picture().pixel(34, 42), qRgb(0, 0, 255));
    EXPECT_EQ(form->commandList().ListFunctions.size(), 2);

    QString notify;
    // The notify panel's text is captured; the other panel call is ignored.
    seams_.replace(statusPanels,
                   {[&notify](const QString &key, const QString &text) {
                        if (key == kPanelNotify) notify = text;
                    },
                    [](const QString &, bool) {}});
    // Without a position nothing is painted yet. The window is expected to wait for a click, in
    // mouse mode 29, with GetText(8807) on the notify panel.
    run(form, QStringLiteral("Draw Bitmap"), small);
    EXPECT_EQ(form->drawing().MouseMode, 29);
    EXPECT_EQ(notify, GetText(8807));
}

TEST_F(FileWindows, SaveBitmapWritesGifOrBmpByTheName) {
    FormSub *form = openBitmap(QStringLiteral("0,0,0,0"));
    // Saves take the whole client picture, margins included, and drawn holds that picture.
    const QImage drawn = form->MapBox()->Picture().convertToFormat(QImage::Format_RGB32);
    const struct {
        const char *name;
        const char *magic;
    } cases[] = {{"out.bmp", "BM"}, {"out.gif", "GIF8"}, {"OUT2.GIF", "GIF8"}, {"out.png", "BM"}, {"gif", "BM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        run(form, QStringLiteral("File Save Bitmap"), file);
        EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
        EXPECT_TRUE(bytesOf(file).startsWith(c.magic));
        // Each save renames the caption to the saved file's complete base name.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - ") + QFileInfo(file).completeBaseName());
    }
    // The bitmap holds the picture pixel for pixel.
    QImage back;
    ASSERT_TRUE(back.load(path(QStringLiteral("out.bmp")), "BMP"));
    // Both sides are compared in RGB32, so only the colours count, not the image formats.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), drawn);
}

TEST_F(FileWindows, ARedrawDoesNotSaveAgain) {
    // The save is recorded as a command, yet replaying the list on redraw must not write the
    // removed file again; the list stays at two.
    FormSub *form = openBitmap(QStringLiteral("0,0,0,0"));
    const QString out = path(QStringLiteral("kept.bmp"));
    run(form, QStringLiteral("File Save Bitmap"), out);
    ASSERT_TRUE(QFile::exists(out));
    ASSERT_TRUE(QFile::remove(out));
    run(form, QStringLiteral("View Redraw"));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(form->commandList().ListFunctions.size(), 2);
}

TEST_F(FileWindows, SavesOfWhatTheWindowDoesNotShowAreRefused) {
    const QString notes = writeFile(QStringLiteral("notes.txt"), "notes\r\n");
    // A text window refuses Save Bitmap and a bitmap window refuses Save Text, with GetText(8663)
    // and GetText(8664) respectively. No file is written, and neither refusal joins the command
    // list, which keeps only its open.
    FormSub *text = openText(notes);
    run(text, QStringLiteral("File Save Bitmap"), path(QStringLiteral("no.bmp")));
    FormSub *picture = openBitmap(QStringLiteral("0,0,0,0"));
    run(picture, QStringLiteral("File Save Text"), path(QStringLiteral("no.txt")));
    ASSERT_EQ(shown_.list.size(), 2) << qPrintable(errors());
    EXPECT_EQ(shown_.list[0].text, GetText(8663));
    EXPECT_EQ(shown_.list[1].text, GetText(8664));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no.bmp"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no.txt"))));
    EXPECT_EQ(text->commandList().ListFunctions.size(), 1);
    EXPECT_EQ(picture->commandList().ListFunctions.size(), 1);
}

// ---------------------------------------------------------------------------
// Texts

TEST_F(FileWindows, TextsOpenAndSaveBackByteForByte) {
    // Each content must survive an open and a save unchanged: UTF-8 with multi-byte characters,
    // Latin-1 bytes that are not valid UTF-8, a leading byte-order mark, empty lines, and an empty
    // file.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("first line\r\nsecond \xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n\tindented\r\n")},
        {"Latin-1", QByteArray("caf\xe9\xa0with a no-break space\r\n\xff\r\n")},
        {"byte order mark", QByteArray("\xef\xbb\xbfmarked\r\n")},
        {"empty lines", QByteArray("\r\n\r\nthird\r\n\r\n")},
        {"empty file", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // writeFile overwrites in.txt on each pass. Each pass opens a new window, so the caption's
        // number is the count of windows made so far.
        const QString in = writeFile(QStringLiteral("in.txt"), c.bytes);
        FormSub *form = openText(in);
        EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
        EXPECT_EQ(form->SubWinType(), QStringLiteral("Text"));
        // A freshly opened text counts as unchanged, and only the text box, not the map box, is
        // visible.
        EXPECT_FALSE(form->files().textChanged());
        EXPECT_TRUE(form->TextBox()->isVisible());
        EXPECT_FALSE(form->MapBox()->isVisible());
        const QString out = path(QStringLiteral("out.txt"));
        run(form, QStringLiteral("File Save Text"), out);
        EXPECT_EQ(bytesOf(out), c.bytes);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("%1 - out").arg(forms_.size()));
    }
}

TEST_F(FileWindows, SavedTextsEndTheirLinesInCrLfOnce) {
    // Lone LF or CR line ends become CR LF, and a last line without an end gains one. The second
    // save writes the same bytes, so repeated saves add no further line end.
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray saved;
    } cases[] = {
        {"LF lines", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"CR lines", "one\rtwo\r", "one\r\ntwo\r\n"},
        {"no line end at the end", "one\r\ntwo", "one\r\ntwo\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeFile(QStringLiteral("lines.txt"), c.bytes);
        FormSub *form = openText(file);
        run(form, QStringLiteral("File Save Text"), file);
        EXPECT_EQ(bytesOf(file), c.saved);
        // Saving again does not grow the file.
        run(form, QStringLiteral("File Save Text"), file);
        EXPECT_EQ(bytesOf(file), c.saved);
    }
}

TEST_F(FileWindows, AnEditedTextIsSavedAndCountsAsSaved) {
    const QString file = writeFile(QStringLiteral("edit.txt"), "alpha\r\ngamma\r\n");
    FormSub *form = openText(file);
    QTextCursor cursor = form->TextBox()->textCursor();
    // Position 6 is the start of "gamma", just after "alpha" and its line end, so the insert
    // yields three lines.
    cursor.setPosition(6);
    cursor.insertText(QStringLiteral("beta\n"));
    EXPECT_TRUE(form->files().textChanged());
    run(form, QStringLiteral("File Save Text"), file);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    // A successful save clears the changed mark that the edit set.
    EXPECT_FALSE(form->files().textChanged());
    EXPECT_EQ(bytesOf(file), QByteArray("alpha\r\nbeta\r\ngamma\r\n"));
    // A save that fails leaves the text changed and the old file whole.
    form->TextBox()->appendPlainText(QStringLiteral("delta"));
    // The directory does not exist, so the save fails with one message naming FormSub.TextSave.
    // The text stays marked changed and no file is created.
    const QString nowhere = path(QStringLiteral("no/such/dir/edit.txt"));
    run(form, QStringLiteral("File Save Text"), nowhere);
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("FormSub.TextSave")));
    EXPECT_TRUE(form->files().textChanged());
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(FileWindows, RetrieveTextReplacesTheSelection) {
    const QString first = writeFile(QStringLiteral("first.txt"), "hello world\r\n");
    // second.txt has no line end, so nothing but "there" is inserted.
    const QString second = writeFile(QStringLiteral("second.txt"), "there");
    FormSub *form = openText(first);
    QTextCursor cursor = form->TextBox()->textCursor();
    cursor.setPosition(6);
    // Positions 6 to 11 select "world". The retrieve replaces only the selection, keeping the
    // original line end, and marks the text changed.
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    form->TextBox()->setTextCursor(cursor);
    run(form, QStringLiteral("File Retrieve Text"), second);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->TextBox()->toPlainText(), QStringLiteral("hello there\n"));
    EXPECT_TRUE(form->files().textChanged());
    // A retrieve keeps the caption of the window's text.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - first"));
    EXPECT_EQ(form->commandList().ListFunctions.size(), 2);

    // Into an empty text window the file is the text, unchanged.
    FormSub *empty = newWindow();
    // File New Text gives an empty window. The retrieved file becomes its whole text, and the text
    // stays unchanged.
    run(empty, QStringLiteral("File New Text"));
    run(empty, QStringLiteral("File Retrieve Text"), second);
    EXPECT_EQ(empty->TextBox()->toPlainText(), QStringLiteral("there"));
    EXPECT_FALSE(empty->files().textChanged());
}

TEST_F(FileWindows, AMissingTextFileIsReportedAndChangesNothing) {
    const QString first = writeFile(QStringLiteral("first.txt"), "kept\r\n");
    FormSub *form = openText(first);
    // A retrieve of a missing file reports once, naming FormSub.TextLoad, and leaves both the text
    // and its changed mark as they were.
    run(form, QStringLiteral("File Retrieve Text"), path(QStringLiteral("missing.txt")));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("FormSub.TextLoad")));
    EXPECT_EQ(form->TextBox()->toPlainText(), QStringLiteral("kept\n"));
    EXPECT_FALSE(form->files().textChanged());
}

TEST_F(FileWindows, BatchEditOpensTheBatchFileAndSavesItOnClosing) {
    const QString batch = writeFile(QStringLiteral("run.bat"), "File Open Image \"a.img\"\r\n");
    // The close question is answered Yes without a dialog, so closing the edited window saves it.
    seams_.replace(veldra::commands::closeAsker,
                   [](const QString &, const QString &) { return veldra::commands::CloseAnswer::Yes; });
    FormSub *form = newWindow();
    run(form, QStringLiteral("Batch Edit"), batch);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Text"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - run"));
    EXPECT_TRUE(form->TextBox()->isVisible());
    QTextCursor cursor = form->TextBox()->textCursor();
    cursor.movePosition(QTextCursor::End);
    // The appended line has no line end; the save on closing adds CR LF after it.
    cursor.insertText(QStringLiteral("View Redraw"));
    form->close();
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    // Closing asks the host to kill window 1 and reports nothing.
    EXPECT_EQ(host_.killed, QList<qint16>{1});
    EXPECT_EQ(bytesOf(batch), QByteArray("File Open Image \"a.img\"\r\nView Redraw\r\n"));
}

// ---------------------------------------------------------------------------
// Tables

TEST_F(FileWindows, AQuotedFirstLineIsTheHeaderRow) {
    // The quoted first line gives upper-case column headers. The empty line is skipped, leaving
    // three data rows, and the column count follows the longest line, four items.
    const QString table = writeFile(QStringLiteral("t.csv"),
                                    "\"Name\",\"Area\",\"Rain\"\r\n"
                                    "north, 12,3.5\r\n"
                                    "\r\n"
                                    "\"south\",7\r\n"
                                    "east,1,2,extra\r\n");
    FormSub *form = newWindow();
    run(form, QStringLiteral("File Open Table"), table);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Data"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - t"));
    QTableWidget *grid = form->GridBox();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(form->MapBox()->isVisible());
    EXPECT_FALSE(form->TextBox()->isVisible());
    EXPECT_FALSE(grid->horizontalHeader()->isHidden());
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 4);  // the longest line
    const QStringList header = {QStringLiteral("NAME"), QStringLiteral("AREA"), QStringLiteral("RAIN")};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(grid->horizontalHeaderItem(j)->text(), header[j]);
    // Items a line lacks have no cell at all, so item() returns null there. Present items are
    // trimmed and upper-cased, so " 12" reads "12".
    const char *cells[3][4] = {
        {"NORTH", "12", "3.5", nullptr}, {"SOUTH", "7", nullptr, nullptr}, {"EAST", "1", "2", "EXTRA"}};
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 4; ++j) {
            const QTableWidgetItem *item = grid->item(r, j);
            if (cells[r][j] == nullptr)
                EXPECT_EQ(item, nullptr) << r << "," << j;
            else
                EXPECT_EQ(item ? item->text() : QString(), QLatin1String(cells[r][j])) << r << "," << j;
        }
    // The current cell starts at the first row and column.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 0);
}

TEST_F(FileWindows, AnUnquotedFirstLineIsData) {
    const QString wide = QStringLiteral("A VERY LONG ITEM THAT NEEDS A WIDE COLUMN INDEED");
    // "A,B,C" has no quoted item, so it is the first data row and the headers stay hidden. The
    // column count is three, from the longest line.
    const QString table = writeFile(QStringLiteral("plain.csv"), "A,B,C\r\n1,2\r\n" + wide.toLatin1() + "\r\n");
    FormSub *form = newWindow();
    run(form, QStringLiteral("File Open Table"), table);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(errors());
    QTableWidget *grid = form->GridBox();
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("A"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(grid->item(2, 0)->text(), wide);
    // The first column is at least as wide as a blank followed by its widest item.
    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(u' ' + wide));
}

TEST_F(FileWindows, AMissingTableIsReported) {
    FormSub *form = newWindow();
    // A missing table reports once, naming Routines.FileOpen, and the grid gets no rows.
    run(form, QStringLiteral("File Open Table"), path(QStringLiteral("missing.csv")));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("Routines.FileOpen"))) << qPrintable(errors());
    EXPECT_EQ(form->GridBox()->rowCount(), 0);
}

}  // namespace VELDRA_TEST_FILE
