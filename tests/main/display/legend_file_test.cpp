// Legend definition files as written and read back: the entries' lines, the
// whole-or-nothing write, and what the reader makes of hand-made files
// (Type first, keys in any case, unknown types, quoted items, blanks).
#include "display/legend_file.h"

#include "core/language.h"
#include "core/parameters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class LegendFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QString write(const char *name, const QByteArray &bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray read(const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
    // The legend parameters a read sets, put back after each test.
    QScopedValueRollback<QString> legType{LegType}, clrScheme{ClrScheme}, legRange{LegRange}, legTitle{LegTitle};
    QScopedValueRollback<QString> dataMin{LegDataMin}, dataMax{LegDataMax}, textFont{TextFont};
    QScopedValueRollback<qint16> categories{NrOfCategories}, textColor{TextColor};
};

const LegendFileValues kPercentiles = {"3 Percentiles",
                                       "10",
                                       "3 Red to Green",
                                       "1 FULL",
                                       "Rain",
                                       "",
                                       "100",
                                       "Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/",
                                       "12"};

TEST(LegendFileLines, ValuesWithCommasAreQuotedAndLineBreaksBecomeBlanks) {
    struct Case {
        const char *key;
        const char *value;
        const char *line;
    } cases[] = {
        {"Type", "3 Percentiles", "Type=3 Percentiles"},
        {"NrOfCategories", "", "NrOfCategories="},
        {"LegTitle", "Rain, in mm", "\"LegTitle=Rain, in mm\""},
        {"LegTitle", "two\r\nlines", "LegTitle=two lines"},
        {"LegTitle", "a\nb\rc", "LegTitle=a b c"},
        {"LegTitle", "a,\nb", "\"LegTitle=a, b\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LegendFileLine(c.key, QString::fromUtf8(c.value)), QString::fromUtf8(c.line)) << c.value;
}

TEST_F(LegendFile, WritesTheNineEntriesInOrderWithCrLf) {
    const QString name = path("rain.leg");
    QString error;
    ASSERT_TRUE(WriteLegendFile(name, kPercentiles, error)) << error.toStdString();
    EXPECT_EQ(read(name),
              "Type=3 Percentiles\r\nNrOfCategories=10\r\nColorScheme=3 Red to Green\r\nLegRange=1 FULL\r\n"
              "LegTitle=Rain\r\nDataMin=\r\nDataMax=100\r\n"
              "Font=Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/\r\nTextColor=12\r\n");
    // Empty boxes still give the nine keys.
    ASSERT_TRUE(WriteLegendFile(name, LegendFileValues{}, error));
    EXPECT_EQ(read(name),
              "Type=\r\nNrOfCategories=\r\nColorScheme=\r\nLegRange=\r\nLegTitle=\r\nDataMin=\r\nDataMax=\r\n"
              "Font=\r\nTextColor=\r\n");
}

TEST_F(LegendFile, AValueWithADoubleQuoteIsRefusedAndTheFileKept) {
    const QString name = write("kept.leg", "Type=1 Equal Intervals\r\n");
    LegendFileValues values = kPercentiles;
    values[4] = QStringLiteral("The \"best\" rain");
    EXPECT_EQ(LegendFileQuotedValue(values), 4);
    EXPECT_EQ(LegendFileQuotedValue(kPercentiles), -1);
    QString error;
    EXPECT_FALSE(WriteLegendFile(name, values, error));
    EXPECT_EQ(error, "A legend file value cannot hold a double quote: LegTitle.");
    EXPECT_EQ(read(name), "Type=1 Equal Intervals\r\n");
}

TEST_F(LegendFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    QString error;
    EXPECT_FALSE(WriteLegendFile(path("no such folder/x.leg"), kPercentiles, error));
    EXPECT_TRUE(error.startsWith("Unable to write legend file ")) << error.toStdString();
    EXPECT_FALSE(WriteLegendFile(QString(), kPercentiles, error));
    EXPECT_FALSE(error.isEmpty());
    // A name taken by a folder: the write fails at its end and leaves no
    // temporary file beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.leg"));
    EXPECT_FALSE(WriteLegendFile(path("folder.leg"), kPercentiles, error));
    EXPECT_TRUE(QFileInfo(path("folder.leg")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(LegendFile, ATitleWithACommaReadsBackWhole) {
    const QString name = path("comma.leg");
    LegendFileValues values = kPercentiles;
    values[4] = QStringLiteral("Rain, in mm");
    QString error;
    ASSERT_TRUE(WriteLegendFile(name, values, error));
    EXPECT_TRUE(ThisIsALegendFile(name));
    ASSERT_TRUE(LoadLegendFile(name));
    EXPECT_EQ(LegTitle, "Rain, in mm");
    EXPECT_EQ(LegType, "3");
    EXPECT_EQ(NrOfCategories, 10);
    EXPECT_EQ(LegDataMax, "100");
    EXPECT_TRUE(LegDataMin.isEmpty());
    EXPECT_EQ(TextColor, 12);
    // Even a Type value with a comma keeps the file recognised.
    values[0] = QStringLiteral("3 Percentiles, by hand");
    ASSERT_TRUE(WriteLegendFile(name, values, error));
    EXPECT_TRUE(ThisIsALegendFile(name));
}

// A legend file of an older tool in Latin-1 reads as such, and writing its
// values again gives UTF-8.
TEST_F(LegendFile, ALatin1FileIsWrittenBackAsUtf8) {
    ASSERT_TRUE(LoadLegendFile(write("latin.leg", "Type=1\r\nLegTitle=Pluie de f\xe9vrier\r\n")));
    EXPECT_EQ(LegTitle, QStringLiteral("Pluie de f\u00e9vrier"));
    LegendFileValues values = kPercentiles;
    values[4] = LegTitle;
    QString error;
    ASSERT_TRUE(WriteLegendFile(path("utf8.leg"), values, error)) << error.toStdString();
    EXPECT_TRUE(read(path("utf8.leg")).contains("LegTitle=Pluie de f\xc3\xa9vrier\r\n"));
}

TEST_F(LegendFile, HandMadeFilesAreReadByKeyInAnyCaseAndOrder) {
    struct Case {
        const char *name;
        QByteArray bytes;
        bool recognised;
        const char *type;
        const char *title;
    } cases[] = {
        {"lower.leg", "type=3 Percentiles\nlegtitle=Rain\n", true, "3", "Rain"},
        {"seven.leg", "Type=7\r\n", true, "7", ""},
        {"later.leg", "Type=1\r\nTYPE=5 Logarithmic\r\n", true, "5", ""},
        {"second.leg", "LegTitle=Rain\r\nType=2 Unique Values\r\n", false, "2", "Rain"},
        {"tabs.leg", "Type=4\r\n\t LegTitle=Rain  \r\n", true, "4", "Rain"},
        {"blank.leg", "Type=4\r\nLegTitle =Rain\r\n", true, "4", ""},
        {"quoted.leg", "Type=4\r\n\"LegTitle=Rain, in mm\"\r\n", true, "4", "Rain, in mm"},
        {"bare.leg", "Type=4\r\nLegTitle=Rain, in mm\r\n", true, "4", "Rain"},
    };
    for (const Case &c : cases) {
        const QString name = write(c.name, c.bytes);
        EXPECT_EQ(ThisIsALegendFile(name), c.recognised) << c.name;
        ASSERT_TRUE(LoadLegendFile(name)) << c.name;
        EXPECT_EQ(LegType, c.type) << c.name;
        EXPECT_EQ(LegTitle, c.title) << c.name;
    }
}

TEST_F(LegendFile, FontAndTextColourStayWhenTheFileNamesNeither) {
    TextFont = QStringLiteral("Courier/10/NoStrikeThru/NoUnderline/NoItalic/Bold/");
    TextColor = 4;
    LegTitle = QStringLiteral("old");
    ASSERT_TRUE(LoadLegendFile(write("plain.leg", "Type=1\r\nNrOfCategories=\r\n")));
    EXPECT_EQ(TextFont, "Courier/10/NoStrikeThru/NoUnderline/NoItalic/Bold/");
    EXPECT_EQ(TextColor, 4);
    EXPECT_TRUE(LegTitle.isEmpty());  // set to its default before reading
    EXPECT_EQ(NrOfCategories, 10);    // an empty value keeps the default
    EXPECT_EQ(LegRange, "1 Full");
    EXPECT_EQ(ClrScheme, "3 Red to Green");
}

// A file saved in one language reads the same in every language: the scheme
// and the range by their number, named in the interface language; a text
// of the user's own stays as written. The file itself keeps the names it
// was saved with.
TEST_F(LegendFile, AFileSavedInOneLanguageReadsTheSameInEvery) {
    struct English {
        ~English() { SetLanguageOffset(QStringLiteral("English")); }
    } english;
    const struct {
        const char *language;
        const char *scheme;
        const char *range;
    } saved[] = {
        {"English", "3 Red to Green", "2 UPPER"},
        {"French", "3 Rouge \u00e0 vert", "2 SUPERIEURE"},
        {"Spanish", "3 rojo a verde", "2 Superior"},
    };
    const struct {
        const char *language;
        const char *scheme;
        const char *range;
        const char *fullDefault;
    } shown[] = {
        {"English", "3 Red to Green", "2 UPPER", "1 Full"},
        {"French", "3 Rouge \u00e0 vert", "2 SUPERIEURE", "1 COMPLETE"},
        {"Spanish", "3 Rojo a verde", "2 SUPERIOR", "1 COMPLETO"},
    };
    for (const auto &s : saved) {
        LegendFileValues values = kPercentiles;
        values[2] = QString::fromUtf8(s.scheme);
        values[3] = QString::fromUtf8(s.range);
        QString error;
        const QString name = path("saved.leg");
        ASSERT_TRUE(WriteLegendFile(name, values, error)) << error.toStdString();
        const QByteArray bytes = read(name);
        for (const auto &w : shown) {
            SCOPED_TRACE(std::string(s.language) + " read in " + w.language);
            SetLanguageOffset(QString::fromLatin1(w.language));
            ASSERT_TRUE(LoadLegendFile(name));
            EXPECT_EQ(LegType, "3");
            // The interface language's own name stays as it was written.
            const bool same = QLatin1String(s.language) == QLatin1String(w.language);
            EXPECT_EQ(ClrScheme, QString::fromUtf8(same ? s.scheme : w.scheme));
            EXPECT_EQ(LegRange, QString::fromUtf8(same ? s.range : w.range));
            EXPECT_EQ(read(name), bytes);
            // A file that names neither gets the defaults, named alike.
            ASSERT_TRUE(LoadLegendFile(write("bare.leg", "Type=1\r\n")));
            EXPECT_EQ(ClrScheme, QString::fromUtf8(w.scheme));
            EXPECT_EQ(LegRange, QString::fromUtf8(w.fullDefault));
        }
    }
    // A text of the user's, or a number the lists do not have, is kept.
    SetLanguageOffset(QStringLiteral("French"));
    for (const char *scheme : {"3 my greens", "9 Red to Green", "3Red to Green", "Red to Green", "3"}) {
        ASSERT_TRUE(LoadLegendFile(write("own.leg", QByteArray("Type=1\r\nColorScheme=") + scheme + "\r\n")));
        EXPECT_EQ(ClrScheme, QString::fromUtf8(scheme));
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
