/*
 * Tests how the display bridge reads CSV data, images, maps and colour tables, colours data maps
 * and selects features, judged only by the messages it shows and what it hands to the engine. Most
 * tests install a FakeEngine, which swaps the library's export resolver for one that returns the
 * fake functions below. Those fakes write into the EngineCalls record through the shared calls
 * pointer, which is set only while a FakeEngine is alive. The Bridge fixture owns the picture box
 * the calls draw into and a collector whose list gathers every message shown, cleared between
 * cases. The other tests draw with the engine of the build.
 */
#include "display/mvd_dll.h"

#include "display/class_table.h"

#include "display/mvd5_calls.h"
#include "display/picture_box.h"
#include "display_fixture.h"

#include "core/language.h"
#include "vector/vector_formats.h"

#include "../../engine/shape_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

namespace VELDRA_TEST_FILE {

namespace {

// Stand-ins for single engine exports, bound by a resolver of the test.
struct EngineCalls {
    // The type word passed to each load call, in call order, so constLast() is the most recent
    // load.
    QStringList types;
    // Names of filled features, kept in step with colours so index i of each list describes the
    // same fill.
    QStringList filled;
    QList<int32_t> colours;
    // Each mark call's feature name and colour, in call order; -1 appears where an old selection
    // is unmarked.
    QList<std::pair<QString, int32_t>> marks;
    // At -1 a stop is never reported; otherwise one is reported once that many features have been
    // filled.
    int stopAfter = -1;
    // Text the fake select call copies into the caller's buffer as the names under the pointer.
    const char *selection = "";
};
// Shared by every fake below; they dereference it without a check, so the library may reach them
// only while a FakeEngine exists.
EngineCalls *calls = nullptr;

// Records only the type word and reports success with 1, so a test can see which format word
// MapLoad chose.
int16_t fakeLoadFeatures(const Mvd5Surface *, const Mvd5Surface *, const char *, int32_t, int16_t, int32_t, int16_t,
                         int16_t, const char *type) {
    calls->types.append(QString::fromLatin1(type));
    return 1;
}
// Appends name and colour together, keeping filled and colours the same length.
int16_t fakeFillFeature(const Mvd5Surface *, const char *name, int16_t, int32_t colour) {
    calls->filled.append(QString::fromLatin1(name));
    calls->colours.append(colour);
    return 1;
}
// With stopAfter 2, this returns 0 while zero or one feature is filled and 1 from the second fill
// onward.
int32_t fakeRunAwayCalled() { return calls->stopAfter >= 0 && calls->filled.size() >= calls->stopAfter ? 1 : 0; }
// Records each mark with its colour so the order of unmarking and marking can be compared.
int16_t fakeMarkFeature(const Mvd5Surface *, const char *name, int32_t colour) {
    calls->marks.append({QString::fromLatin1(name), colour});
    return 1;
}
// Always reports that the last engine call succeeded.
int16_t fakeErrorOK() { return 1; }
// Copies at most size - 1 bytes of the selection, so the buffer's last byte is never written here.
int16_t fakeSelectFeature(int16_t, int16_t, char *names, size_t size) {
    std::strncpy(names, calls->selection, size - 1);
    return 1;
}

// Installs the fake exports for its lifetime and records what the bridge sends through them.
class FakeEngine {
public:
    // The resolver is replaced before calls is pointed at record; previous_ keeps what
    // ReplaceExports returned.
    FakeEngine() : previous_(DisplayLibrary().ReplaceExports(standIn)) { calls = &record; }
    // The guard is reset first, then calls is cleared, so a fake reached later would meet a null
    // record.
    ~FakeEngine() {
        previous_.reset();
        calls = nullptr;
    }
    EngineCalls record;

private:
    // Only the six names in the table resolve; any other name yields nullptr, so the library finds
    // that export absent.
    static QFunctionPointer standIn(const char *name) {
        static const std::map<std::string, QFunctionPointer> exports = {
            {"DisplayWindowLoadFeatures", reinterpret_cast<QFunctionPointer>(&fakeLoadFeatures)},
            {"DisplayWindowFillFeature", reinterpret_cast<QFunctionPointer>(&fakeFillFeature)},
            {"DisplayRunAwayCalled", reinterpret_cast<QFunctionPointer>(&fakeRunAwayCalled)},
            {"DisplayWindowMarkFeature", reinterpret_cast<QFunctionPointer>(&fakeMarkFeature)},
            {"DisplayWindowSelectFeature", reinterpret_cast<QFunctionPointer>(&fakeSelectFeature)},
            {"mvdErrorOK", reinterpret_cast<QFunctionPointer>(&fakeErrorOK)},
        };
        const auto it = exports.find(name);
        return it == exports.end() ? nullptr : it->second;
    }
    // Holds what ReplaceExports returned until the destructor resets it.
    SeamGuard previous_;
};

// Each test gets a fresh picture box and message collector from this fixture.
class Bridge : public DisplayFixture {
protected:
    PictureBox picture;
    ShownMessages shown;
};

}  // namespace

// --- DataLoad -----------------------------------------------------------------

TEST_F(Bridge, DataLoadReadsOneFieldWithMissingValues) {
    // The header names the fields; b has an empty POP, c's name is quoted, d has too few items,
    // and e holds -9999 as a real value.
    const QString file = writeFile(QStringLiteral("pop.csv"),
                                   "NAME,POP,AREA\r\n"
                                   "a,10,1\r\n"
                                   "b,,2\r\n"
                                   "\"c\",30,3\r\n"
                                   "d\r\n"
                                   "e,-9999,4\r\n");
    QStringList names;
    QList<float> values;
    qint32 count = 0;
    ASSERT_TRUE(DataLoad(file, QStringLiteral("pop"), names, values, count));
    EXPECT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(count, 4);  // the row "d" has too few items and does not count
    // Names come back upper-cased with the quotes of "c" removed.
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "E"}));
    // The empty field becomes kEmptyDataValue, while -9999 is kept as written.
    EXPECT_EQ(values, (QList<float>{10.0f, kEmptyDataValue, 30.0f, -9999.0f}));
    EXPECT_TRUE(DataValueMissing);
    // Min 10 rather than -9999 shows that neither the empty cell nor -9999 takes part in the
    // range.
    EXPECT_FLOAT_EQ(DataValueMin, 10.0f);
    EXPECT_FLOAT_EQ(DataValueMax, 30.0f);
    // The interval expected from the range 10 to 30 is 4.
    EXPECT_FLOAT_EQ(DataValueInterval, 4.0f);
}

// Only the first line is skipped as a header, even when the next row's field is not a number.
TEST_F(Bridge, DataLoadTakesOnlyTheFirstLineAsHeader) {
    // A first data row whose field is text is a row like any other.
    const QString file = writeFile(QStringLiteral("text.csv"), "NAME,CLASS\nriver,wet\nhill,20\n");
    QStringList names;
    QList<float> values;
    qint32 count = 0;
    // wet reads as 0 and does not set DataValueMissing, so text is not a missing value.
    ASSERT_TRUE(DataLoad(file, QStringLiteral("CLASS"), names, values, count));
    EXPECT_EQ(names, (QStringList{"RIVER", "HILL"}));
    EXPECT_EQ(values, (QList<float>{0.0f, 20.0f}));
    EXPECT_FALSE(DataValueMissing);
}

// 33000 rows exceed the 32767 an int16 can hold, so the count must be kept in 32 bits.
TEST_F(Bridge, DataLoadCountsRowsBeyondSixteenBits) {
    QByteArray table = "NAME,V\n";
    // i % 7 keeps every value in 0 to 6, so the maximum is 6.
    for (int i = 0; i < 33000; ++i) table += "f" + QByteArray::number(i) + "," + QByteArray::number(i % 7) + "\n";
    const QString file = writeFile(QStringLiteral("big.csv"), table);
    QStringList names;
    QList<float> values;
    qint32 count = 0;
    ASSERT_TRUE(DataLoad(file, QStringLiteral("V"), names, values, count));
    EXPECT_EQ(count, 33000);
    EXPECT_EQ(values.size(), 33000);
    EXPECT_FLOAT_EQ(DataValueMax, 6.0f);
}

TEST_F(Bridge, DataLoadFailures) {
    // Each file here fails differently: all values empty, no rows, a field that is not there, and
    // 1E39, which is beyond the range of a float.
    const QString allEmpty = writeFile(QStringLiteral("empty.csv"), "NAME,V\na,\nb,\n");
    const QString onlyHeader = writeFile(QStringLiteral("header.csv"), "NAME,V\n");
    const QString plain = writeFile(QStringLiteral("plain.csv"), "NAME,V\na,1\n");
    const QString huge = writeFile(QStringLiteral("huge.csv"), "NAME,V\na,1\nb,1E39\n");
    const struct {
        QString file;
        QString field;
        QString shown;  // empty: no message
    } cases[] = {
        {QString(), QStringLiteral("V"), QString()},
        {allEmpty, QStringLiteral("V"), GetText(8731)},
        {onlyHeader, QStringLiteral("V"), GetText(8729)},
        {plain, QStringLiteral("W"), GetText(8727) + QStringLiteral("W") + GetText(8728) + plain},
        {huge, QStringLiteral("V"), errorBox(QStringLiteral("Overflow"), QStringLiteral("mvd_dll.DataLoad"))},
    };
    // The collector is cleared per case so each case's count of one message is its own.
    for (const auto &c : cases) {
        shown.list.clear();
        QStringList names;
        QList<float> values;
        qint32 count = 0;
        // The file name is printed so a failing case can be told apart.
        EXPECT_FALSE(DataLoad(c.file, c.field, names, values, count)) << qPrintable(c.file);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(shown.list.isEmpty());
        } else {
            ASSERT_EQ(shown.list.size(), 1) << qPrintable(c.file);
            EXPECT_EQ(shown.list[0].text, c.shown);
        }
    }
}

// --- Image loads ---------------------------------------------------------------

TEST_F(Bridge, ImgLoadChecksNamesBeforeDrawing) {
    // Every case shows exactly one error, and ImgX1 stays "0010", so the names are checked before
    // the window values are rewritten.
    const QString missingTable = path(QStringLiteral("none.clr"));
    const struct {
        QString image;
        QString table;
        QString message;
    } cases[] = {
        {QString(), table_, GetText(8720)},
        {image_, QString(), GetText(8721)},
        {path(QStringLiteral("none.img")), table_, path(QStringLiteral("none.img")) + GetText(8722)},
        {image_, missingTable, missingTable + QStringLiteral(" color table does not exist")},
    };
    for (const auto &c : cases) {
        shown.list.clear();
        ImgName = c.image;
        ClrName = c.table;
        // A value not written in plain form, so any rewrite of the window values would be visible.
        ImgX1 = QStringLiteral("0010");
        ImgLoad(picture, 0);
        ASSERT_EQ(shown.list.size(), 1);
        EXPECT_EQ(shown.list[0].text, errorBox(c.message, QStringLiteral("mvd_dll.ImgLoad")));
        EXPECT_EQ(ImgX1, QStringLiteral("0010"));
    }
}

// A missing IDRISI file shows nothing, yet the window values are still rewritten: "0010" comes
// back as 10 and "2.5" as 2.
TEST_F(Bridge, IdrisiLoadOfMissingFileOnlyRewritesTheWindow) {
    ImgX1 = QStringLiteral("0010");
    ImgY1 = QStringLiteral("2.5");
    IdrisiLoad(picture, path(QStringLiteral("none.img")), 0);
    EXPECT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(ImgX1, QStringLiteral("10"));
    EXPECT_EQ(ImgY1, QStringLiteral("2"));
}

// A window value that is not a number is reported as a type mismatch under mvd_dll.ErdasLoad.
TEST_F(Bridge, ErdasLoadWantsWholeNumbers) {
    ImgX1 = QStringLiteral("left");
    ErdasLoad(picture, path(QStringLiteral("none.lan")), 1, 2, 3, 0);
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_EQ(shown.list[0].text, errorBox(QStringLiteral("Type mismatch"), QStringLiteral("mvd_dll.ErdasLoad")));
}

// --- Maps ------------------------------------------------------------------------

TEST_F(Bridge, MapLoadSendsTheTypeOfTheFileEnding) {
    // A known ending sets the type word sent (GEN matches the ending Gen in any case), .dat keeps
    // the type given, and .bna leaves the given type VEC as sent.
    FakeEngine engine;
    const struct {
        const char *file;
        const char *type;
        const char *sent;
    } cases[] = {
        {"roads.shp", "BNA", "SHP"},
        {"roads.dat", "BNA", "BNA"},
        {"roads.Gen", "BNA", "GEN"},
        {"roads.vec", "BNA", "VEC"},
        {"roads.bna", "VEC", "VEC"},
    };
    for (const auto &c : cases) {
        // The content is one byte because the fake engine never reads the file; only its ending
        // matters.
        const QString file = writeFile(QString::fromLatin1(c.file), "x");
        EXPECT_TRUE(MapLoad(picture, file, 0, 0, 12, -1, 0, QString::fromLatin1(c.type)));
        EXPECT_EQ(engine.record.types.constLast(), QString::fromLatin1(c.sent)) << c.file;
    }
    // Every format of the engine's table whose names have an ending is sent
    // as its type word.
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        if (!f.ending) continue;
        const QString file = writeFile(QStringLiteral("table.") + QString::fromLatin1(f.ending).toLower(), "x");
        EXPECT_TRUE(MapLoad(picture, file, 0, 0, 12, -1, 0, QStringLiteral("BNA")));
        EXPECT_EQ(engine.record.types.constLast(), QString::fromLatin1(f.kind)) << f.kind;
    }
    EXPECT_TRUE(shown.list.isEmpty());
    // After every load the picture box must still be enabled and no message shown.
    EXPECT_TRUE(picture.isEnabled());
}

// The program's map loading, with the display engine of the build, reads
// each format of the engine's table by its ending, and every format draws
// over the image the pixels its BNA map draws. A new format of the table
// needs its square here.
TEST_F(Bridge, MapLoadDrawsEveryFormatOfTheTableAsItsBnaMap) {
    // A square around the centre of the 4 x 3 image (longitudes 18 to 22,
    // latitudes 8.5 to 11.5).
    const std::vector<engine::MapPoint> ring = {{19.5, 9.5}, {20.5, 9.5}, {20.5, 10.5}, {19.5, 10.5}, {19.5, 9.5}};
    // One square per format kind; a kind missing here fails the ASSERT below by name.
    const std::map<std::string, std::string> squares = {
        {"BNA", "\"Sq\",\"\",5\r\n19.5,9.5\r\n20.5,9.5\r\n20.5,10.5\r\n19.5,10.5\r\n19.5,9.5\r\n"},
        {"SHP", shape_bytes::main_file(5, {shape_bytes::parts_record(5, {0}, ring)})},
        {"GEN", "1\n19.5,9.5\n20.5,9.5\n20.5,10.5\n19.5,10.5\n19.5,9.5\nEND\nEND\n"},
        {"VEC",
         "         1         5\n  19.50000   9.50000\n  20.50000   9.50000\n  20.50000  10.50000\n"
         "  19.50000  10.50000\n  19.50000   9.50000\n         0         0\n"},
    };
    // WindowInit must return a positive window for the drawing to go anywhere.
    picture.resize(120, 90);
    const qint16 window = WindowInit(picture, 1, 0, 0, 0, 0);
    ASSERT_GT(window, 0);
    ImgName = image_;
    ClrName = table_;
    QImage imageOnly, bnaPicture;
    for (const engine::VectorFormat &f : engine::vector_formats()) {
        SCOPED_TRACE(f.kind);
        const auto square = squares.find(f.kind);
        ASSERT_NE(square, squares.end()) << "no square is written for " << f.kind;
        // The window values are cleared before each image load so every format starts from the
        // same image.
        ImgX1 = ImgY1 = ImgX2 = ImgY2 = QString();
        ImgLoad(picture, 0);
        ASSERT_TRUE(shown.list.isEmpty()) << shown.list.constFirst().text.toStdString();
        // The picture after the first image load becomes the reference that each map must change.
        if (imageOnly.isNull()) imageOnly = picture.Picture().copy();
        // A format without an ending is written as .bna.
        const QString file = writeFile(QStringLiteral("square.") + QString::fromLatin1(f.ending ? f.ending : "bna"),
                                       QByteArray::fromStdString(square->second));
        ASSERT_TRUE(MapLoad(picture, file, 12, 0, 9, 0, 0, QStringLiteral("BNA")));
        ASSERT_TRUE(shown.list.isEmpty()) << shown.list.constFirst().text.toStdString();
        const QImage drawn = picture.Picture().copy();
        // Each map must draw something over the image.
        EXPECT_NE(drawn, imageOnly);
        // The first format's drawing becomes the reference, and every later format must give the
        // identical picture.
        if (bnaPicture.isNull())
            bnaPicture = drawn;
        else
            EXPECT_EQ(drawn, bnaPicture);
    }
    MVD5(DisplayWindowDump)(window);
}

// The program's readers of maps, colour tables and IDRISI documentation
// measure a line by the one rule of every text: what it holds counts
// against the longest line, its LF or CR LF does not. One line of each
// input is padded with blanks to exactly the limit (drawn) and to one byte
// more (refused, naming the file and the line).
TEST_F(Bridge, MapColourTableAndDocReadersTakeALineOfTheLimitWithEitherEnd) {
    // 1 << 20 is 1048576, the length named in the refusal message below.
    const qsizetype limit = qsizetype(1) << 20;
    // Twelve bytes of value 5 match the documentation's 4 columns, 3 rows, byte data and value
    // range 5 to 5.
    writeFile(QStringLiteral("i.img"), QByteArray(12, 5));
    // A map's or an image's failure is the display engine's, reported as a
    // window reports it once its command has run.
    const auto mapLoad = [&](const QString &file) {
        // A load counts only if MapLoad returns true and the engine's error check passes;
        // otherwise DisplayError shows the engine's report, as a window would.
        const bool loaded = MapLoad(picture, file, 12, 0, 9, 0, 0, QStringLiteral("BNA")) && MVD5(mvdErrorOK)() != 0;
        if (!loaded) DisplayError();
        return loaded;
    };
    const QList<QByteArray> bna = {"\"Sq\",\"\",5", "19.5,9.5", "20.5,9.5", "20.5,10.5", "19.5,10.5", "19.5,9.5"};
    const struct {
        const char *reader;
        QString file;
        QList<QByteArray> lines;
        // The line padded with blanks; its 1-based number appears in the refusal.
        int padded;  // the 0-based line padded with blanks
        std::function<bool()> load;
    } readers[] = {
        {"BNA map", path("m.bna"), bna, 1, [&] { return mapLoad(path("m.bna")); }},
        {"ArcInfo GEN map",
         path("m.gen"),
         {"1", "19.5,9.5", "20.5,9.5", "20.5,10.5", "19.5,9.5", "END", "END"},
         2,
         [&] { return mapLoad(path("m.gen")); }},
        {"IDRISI vector map",
         path("m.vec"),
         {"1 4", "19.5 9.5", "20.5 9.5", "20.5 10.5", "19.5 9.5", "0 0"},
         3,
         [&] { return mapLoad(path("m.vec")); }},
        {"colour table of an image",
         path("c.clr"),
         {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t4\t255\t0\t0\tlow"},
         1,
         [&] {
             ImgName = image_;
             ClrName = path("c.clr");
             ImgLoad(picture, 0);
             // A failed image load is turned into a shown message so the return value can be read
             // off the collector.
             if (MVD5(mvdErrorOK)() == 0) DisplayError();
             return shown.list.isEmpty();
         }},
        {"colour table of the legends",
         path("c.clr"),
         {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t4\t255\t0\t0\tlow"},
         1,
         [&] { return LoadColorTable(path("c.clr")); }},
        {"IDRISI documentation",
         path("i.doc"),
         {"file title  : four",
          "data type   : byte",
          "file type   : binary",
          "columns     : 4",
          "rows        : 3",
          "ref. system : lat/long",
          "ref. units  : deg",
          "min. X      : 18",
          "max. X      : 22",
          "min. Y      : 8.5",
          "max. Y      : 11.5",
          "min. value  : 5",
          "max. value  : 5"},
         0,
         [&] {
             IdrisiLoad(picture, path("i.img"), 0);
             return shown.list.isEmpty();
         }},
    };
    picture.resize(120, 90);
    const qint16 window = WindowInit(picture, 1, 0, 0, 0, 0);
    ASSERT_GT(window, 0);
    for (const auto &r : readers) {
        // Six readers, two line ends and two lengths give 24 runs, each named by SCOPED_TRACE.
        for (const char *end : {"\n", "\r\n"}) {
            for (const qsizetype length : {limit, limit + 1}) {
                SCOPED_TRACE(std::string(r.reader) + (end[0] == '\r' ? ", CR LF, " : ", LF, ") +
                             std::to_string(length));
                QByteArray text;
                for (int i = 0; i < r.lines.size(); ++i) {
                    QByteArray line = r.lines[i];
                    // Padding brings the line's content to exactly length bytes before its end is
                    // added; for example "19.5,9.5" takes 1048568 blanks to reach 1048576.
                    if (i == r.padded) line.append(QByteArray(length - line.size(), ' '));
                    text += line + end;
                }
                // path() places files in the fixture's folder, so only the file name is passed to
                // writeFile.
                writeFile(QFileInfo(r.file).fileName(), text);
                shown.list.clear();
                // The class table, messages and base image are reset so each run starts from the
                // same state and a failure does not leak into the next.
                ClassTable() = {};
                ImgName = image_;
                ClrName = table_;
                ImgX1 = ImgY1 = ImgX2 = ImgY2 = QString();
                ImgLoad(picture, 0);
                ASSERT_TRUE(shown.list.isEmpty()) << shown.list.constFirst().text.toStdString();
                const bool loaded = r.load();
                if (length == limit) {
                    EXPECT_TRUE(loaded);
                    EXPECT_TRUE(shown.list.isEmpty()) << shown.list.constFirst().text.toStdString();
                } else {
                    EXPECT_FALSE(loaded);
                    ASSERT_EQ(shown.list.size(), 1);
                    const QString refusal =
                        QStringLiteral("Line %1 of %2 is longer than 1048576 bytes").arg(r.padded + 1).arg(r.file);
                    EXPECT_TRUE(shown.list[0].text.contains(refusal)) << shown.list[0].text.toStdString();
                }
            }
        }
    }
    MVD5(DisplayWindowDump)(window);
}

// A missing map is reported by the bridge itself and never reaches the engine's load call.
TEST_F(Bridge, MapLoadOfMissingFileIsReported) {
    FakeEngine engine;
    const QString file = path(QStringLiteral("none.bna"));
    EXPECT_FALSE(MapLoad(picture, file, 0, 0, 0, 0, 0, QStringLiteral("BNA")));
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_EQ(shown.list[0].text,
              errorBox(file + QStringLiteral(" map file does not exist"), QStringLiteral("mvd_dll.MapLoad")));
    EXPECT_TRUE(engine.record.types.isEmpty());
}

// A shapefile whose set a replacement left half-way (its main file moved
// aside, the journal beside it) is put back before it is looked for, and
// opened. A journal that is not the set's own is left alone, and the
// report of the missing file says why.
TEST_F(Bridge, MapLoadOfAShapefileSetLeftHalfWayPutsItBackOrSaysWhy) {
    FakeEngine engine;
    // Builds a journal body: a header line, then o, the member name and the path it belongs at,
    // each ended by a NUL byte, then end.
    const auto journal = [](const QString &member, const QString &lands) {
        QByteArray text = "veldra file set 2\no";
        text += QFile::encodeName(member) + '\0' + QFile::encodeName(lands) + '\0';
        return text + "end\n";
    };
    const QString set = path(QStringLiteral("set.shp"));
    // The moved-aside main file of the set.
    writeFile(QStringLiteral(".set.shp.veldra-old"), "x");
    writeFile(QStringLiteral(".set.shp.veldra-set"), journal(QStringLiteral("set.shp"), set));
    // Made as this program makes a journal: its owner's alone.
    const auto ownersAlone = [&](const char *name) {
        ASSERT_TRUE(QFile::setPermissions(path(QString::fromLatin1(name)), QFile::ReadOwner | QFile::WriteOwner));
    };
    ownersAlone(".set.shp.veldra-set");
    // The set is put back and opened: SHP is sent once and the journal is gone afterwards.
    EXPECT_TRUE(MapLoad(picture, set, 0, 0, 0, 0, 0, QStringLiteral("BNA")));
    EXPECT_TRUE(shown.list.isEmpty());
    EXPECT_EQ(engine.record.types, QStringList{QStringLiteral("SHP")});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".set.shp.veldra-set"))));

    // This journal names elsewhere/other.shp, which is not where other.shp lies, so it is not this
    // set's.
    const QString other = path(QStringLiteral("other.shp"));
    writeFile(QStringLiteral(".other.shp.veldra-old"), "x");
    writeFile(QStringLiteral(".other.shp.veldra-set"),
              journal(QStringLiteral("other.shp"), path(QStringLiteral("elsewhere/other.shp"))));
    ownersAlone(".other.shp.veldra-set");
    EXPECT_FALSE(MapLoad(picture, other, 0, 0, 0, 0, 0, QStringLiteral("BNA")));
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_EQ(shown.list[0].text,
              errorBox(other + QStringLiteral(" map file does not exist; \".other.shp.veldra-set\" beside it is not "
                                              "this set's journal: it names files that are not the set's."),
                       QStringLiteral("mvd_dll.MapLoad")));
    // The moved-aside file is left where it is and no second load reaches the engine.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral(".other.shp.veldra-old"))));
    EXPECT_EQ(engine.record.types.size(), 1);
}

// A pipe or a folder named as a map, an image, a colour table, an IDRISI or
// an ERDAS image is there, but is no file to draw: the report says so rather
// than that it does not exist, and nothing reaches the engine.
TEST_F(Bridge, InputsThatAreNoRegularFilesAreReportedAsSuch) {
    FakeEngine engine;
    const QString pipe = path(QStringLiteral("pipe.img"));
    const QString folder = path(QStringLiteral("folder.img"));
    // A FIFO with owner read and write; it exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString notRegular = QStringLiteral(" is not a regular file");
    const QString notFile = QStringLiteral(" is a folder, not a file");
    const struct {
        const char *what;
        std::function<void()> load;
        QString message;
        const char *routine;
    } cases[] = {
        {"map", [&] { MapLoad(picture, pipe, 0, 0, 0, 0, 0, QStringLiteral("BNA")); }, pipe + notRegular, "MapLoad"},
        {"map folder",
         [&] { MapLoad(picture, folder, 0, 0, 0, 0, 0, QStringLiteral("BNA")); },
         folder + notFile,
         "MapLoad"},
        {"image",
         [&] {
             ImgName = pipe;
             ClrName = table_;
             ImgLoad(picture, 0);
         },
         pipe + notRegular,
         "ImgLoad"},
        {"colour table",
         [&] {
             ImgName = image_;
             ClrName = pipe;
             ImgLoad(picture, 0);
         },
         pipe + notRegular,
         "ImgLoad"},
        {"IDRISI", [&] { IdrisiLoad(picture, pipe, 0); }, pipe + notRegular, "IdrisiLoad"},
        {"IDRISI folder", [&] { IdrisiLoad(picture, folder, 0); }, folder + notFile, "IdrisiLoad"},
        {"ERDAS", [&] { ErdasLoad(picture, pipe, 1, 2, 3, 0); }, pipe + notRegular, "ErdasLoad"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shown.list.clear();
        // Whole-number window values keep ErdasLoad from failing on a type mismatch before the
        // file is checked.
        ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");
        c.load();
        ASSERT_EQ(shown.list.size(), 1);
        EXPECT_EQ(shown.list[0].text, errorBox(c.message, QStringLiteral("mvd_dll.") + QString::fromLatin1(c.routine)));
    }
    // No case, pipe or folder, reaches the engine's load call.
    EXPECT_TRUE(engine.record.types.isEmpty());
}

// One class covers every value, so each feature would be filled; the stop after two fills shows
// the check runs after each fill.
TEST_F(Bridge, DataMapStopsAfterTheCurrentFeatureOnAStopRequest) {
    FakeEngine engine;
    engine::ClassTable &table = ClassTable();
    table.entries = {engine::ColorTableEntry{0, 100, 255, 0, 0, "all"}};
    table.NrOfCategories = 1;
    engine.record.stopAfter = 2;
    DataMap(picture, {"A", "B", "C", "D"}, {1, 2, 3, 4}, 4, 1);
    // C and D are never filled once the stop is reported after B.
    EXPECT_EQ(engine.record.filled, (QStringList{"A", "B"}));
    EXPECT_TRUE(shown.list.isEmpty());
}

// The program's one class table: a colour table read into it by the display
// windows' reader gives the colours that the data map hands to the engine.
TEST_F(Bridge, ALoadedColourTableColoursTheDataMap) {
    FakeEngine engine;
    ClassTable() = {};
    ASSERT_TRUE(LoadColorTable(table_));
    EXPECT_EQ(ClassTable().NrOfCategories, 2);
    QString error;
    // Colours here keep red in the low byte and blue in the third, so 255 * 65536 is pure blue.
    EXPECT_EQ(DataColorSelect(6, &error), 255 * 65536);  // class "high", blue
    EXPECT_TRUE(error.isEmpty());
    // 4.5 lies in the gap between the table's classes, and -9999 has no class of its own yet.
    DataMap(picture, {"A", "B", "C", "D"}, {1, 6, 4.5f, -9999}, 4, 1);
    EXPECT_EQ(engine.record.filled, (QStringList{"A", "B", "C", "D"}));
    // Red, blue, no class (the gap between 4 and 5), and a missing value
    // unfilled: the table has no class for it, and a class of real values
    // would show it as one of them.
    EXPECT_EQ(engine.record.colours, (QList<int32_t>{255, 255 * 65536, -1, -1}));
    EXPECT_TRUE(shown.list.isEmpty());

    // A class that holds -9999 is the Missing class: empty cells take it too.
    ClassTable().entries.push_back(engine::ColorTableEntry{-9999, -9999, 0, 255, 0, "Missing"});
    engine.record.filled.clear();
    engine.record.colours.clear();
    DataMap(picture, {"A", "E", "F"}, {1, -9999, kEmptyDataValue}, 3, 1);
    EXPECT_EQ(engine.record.colours, (QList<int32_t>{255, 255 * 256, 255 * 256}));
}

TEST_F(Bridge, ColourTableFailuresAreReportedUnderTheirRoutines) {
    FakeEngine engine;
    ClassTable() = {};
    // A missing name or missing file fails without any message.
    EXPECT_FALSE(LoadColorTable(QString()));                         // no name: silent
    EXPECT_FALSE(LoadColorTable(path(QStringLiteral("none.clr"))));  // no file: silent
    EXPECT_TRUE(shown.list.isEmpty());
    const QString bad =
        writeFile(QStringLiteral("bad.clr"), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t4\t300\t0\t0\tx\r\n");
    EXPECT_FALSE(LoadColorTable(bad));
    ASSERT_EQ(shown.list.size(), 1);
    EXPECT_TRUE(shown.list[0].text.endsWith(QStringLiteral("Routine =  FormSub.LoadColorTable")))
        << shown.list[0].text.toStdString();
    // With the table cleared, DataMap finds no class and the report comes under
    // Legend.DataColorSelect as a second message.
    ClassTable() = {};
    DataMap(picture, {"A"}, {1}, 1, 1);
    ASSERT_EQ(shown.list.size(), 2);
    EXPECT_TRUE(shown.list[1].text.endsWith(QStringLiteral("Routine =  Legend.DataColorSelect")))
        << shown.list[1].text.toStdString();
}

// The old selection is unmarked with -1 first, then each new name is marked with 255 and becomes
// SelectedFeatures.
TEST_F(Bridge, SelectCurrentFeatureMovesTheMarks) {
    FakeEngine engine;
    MapName = QStringLiteral("roads.bna");
    SelectedFeatures = QStringLiteral("OLD");
    engine.record.selection = "A,B";
    EXPECT_EQ(SelectCurrentFeature(picture, 10.7f, 3.2f, {}, {}, 0), QStringLiteral("A,B"));
    const QList<std::pair<QString, int32_t>> marks = {{"OLD", -1}, {"A", 255}, {"B", 255}};
    EXPECT_EQ(engine.record.marks, marks);
    EXPECT_EQ(SelectedFeatures, QStringLiteral("A,B"));

    engine.record.marks.clear();
    // Without a map name nothing is marked and the result is empty.
    MapName.clear();
    EXPECT_EQ(SelectCurrentFeature(picture, 1, 1, {}, {}, 0), QString());
    EXPECT_TRUE(engine.record.marks.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
