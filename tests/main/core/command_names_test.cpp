/*
 * Tests the command vocabulary and its translation between English, French and Spanish against
 * names transcribed in a tab-separated fixture. startIn sets LanguageOffset and runs
 * LoadFunctionNames, which fills FunctionNamesEnglish and FunctionNamesTranslated in step; each
 * translated id is the English id plus the offset. Failures pass through languageFailureReporter,
 * which SetUp replaces with a seam that gathers "label: message" lines. TearDown resets the seam,
 * restores English and empties both lists, because they are shared state that the next test would
 * otherwise inherit. TranslateFunctionName maps English to the current language, and
 * TranslateFunctionNameFromAnyLanguage maps a name in any of the three back to English.
 */
#include "core/command_names.h"

#include "core/language.h"
#include "qt_print.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// One command of the vocabulary as the user sees it, from the fixture
// command_names_expected.tsv (an independent transcription of the names).
struct Expected {
    // nr is the row's one-based number in the fixture, and the first test checks it against the
    // row's position.
    int nr = 0;
    qint16 id = 0;
    QString name[3];  // English, French, Spanish
};

// Empty lines and lines starting with '#' are skipped. A file that cannot be opened, or any row
// without exactly five tab-separated fields, gives an empty list, which SetUp then fails on.
QList<Expected> expectedNames() {
    QList<Expected> rows;
    QFile file(QStringLiteral(VELDRA_TEST_DATA_DIR "/command_names_expected.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return rows;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        if (f.size() != 5) return {};
        rows.append({f[0].toInt(), qint16(f[1].toInt()), {f[2], f[3], f[4]}});
    }
    return rows;
}

// Indexed by language number in the same order as Expected::name, so kOffsets[lang] pairs with
// name[lang].
constexpr qint16 kOffsets[3] = {kOffsetEnglish, kOffsetFrench, kOffsetSpanish};

class CommandNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        expected = expectedNames();
        ASSERT_FALSE(expected.isEmpty()) << "fixture command_names_expected.tsv unreadable";
        // The lambda captures this, so it must not outlive the fixture; TearDown's seams.reset()
        // puts the original reporter back first.
        seams.replace(languageFailureReporter, [this](const QString &message, const QString &label) {
            reports << label + QLatin1String(": ") + message;
        });
    }
    void TearDown() override {
        seams.reset();
        LanguageOffset = kOffsetEnglish;
        FunctionNamesEnglish.clear();
        FunctionNamesTranslated.clear();
    }
    // Builds the lists as at start-up in the language of offset.
    void startIn(qint16 offset) {
        LanguageOffset = offset;
        LoadFunctionNames();
    }

    QList<Expected> expected;
    QStringList reports;
    SeamScope seams;
};

TEST_F(CommandNamesTest, VocabularyMatchesTranscription) {
    // kFunctionNameIds must hold the same ids, in the same order, as the fixture's rows.
    ASSERT_EQ(qsizetype(kFunctionNameIds.size()), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].nr, i + 1);
        EXPECT_EQ(kFunctionNameIds[i], expected[i].id) << "entry " << i + 1;
    }
}

TEST_F(CommandNamesTest, ListsHoldTheNamesOfTheStartUpLanguage) {
    for (int lang = 0; lang < 3; ++lang) {
        startIn(kOffsets[lang]);
        EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_EQ(FunctionNamesEnglish.size(), expected.size());
        ASSERT_EQ(FunctionNamesTranslated.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(FunctionNamesEnglish[i].id, expected[i].id);
            EXPECT_EQ(FunctionNamesEnglish[i].text, expected[i].name[0]);
            // For example, id 3006 at the French offset becomes 13006, as
            // AddFunctionNameKeepsListsInStep shows.
            EXPECT_EQ(FunctionNamesTranslated[i].id, expected[i].id + kOffsets[lang]);
            EXPECT_EQ(FunctionNamesTranslated[i].text, expected[i].name[lang]) << "entry " << i + 1;
        }
    }
}

TEST_F(CommandNamesTest, NoTwoNamesOfOneLanguageAlikeIgnoringCase) {
    for (int lang = 0; lang < 3; ++lang) {
        QSet<QString> seen;
        for (const Expected &row : expected) {
            // Upper-casing both names makes the comparison ignore letter case, so "File" and
            // "FILE" would collide.
            const QString key = row.name[lang].toUpper();
            EXPECT_FALSE(seen.contains(key)) << row.name[lang].toStdString();
            seen.insert(key);
        }
    }
}

// A name of one language must not be another command's name in another
// language, or a reader that accepts all three languages could confuse them.
TEST_F(CommandNamesTest, NamesAcrossLanguagesNameOneCommand) {
    // Each upper-cased name maps to the row that first used it. A name that repeats within one
    // row, such as a command left untranslated, passes; only a match with a different row fails.
    QHash<QString, int> commandOf;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        for (const QString &name : expected[i].name) {
            const QString key = name.toUpper();
            const auto it = commandOf.constFind(key);
            if (it != commandOf.constEnd()) {
                EXPECT_EQ(*it, i) << name.toStdString();
            }
            commandOf.insert(key, int(i));
        }
    }
}

TEST_F(CommandNamesTest, EveryNameTranslatesBothWays) {
    for (int lang = 0; lang < 3; ++lang) {
        startIn(kOffsets[lang]);
        for (const Expected &row : expected) {
            const QString &english = row.name[0];
            const QString &shown = row.name[lang];
            EXPECT_EQ(TranslateFunctionName(english), shown);
            EXPECT_EQ(TranslateFunctionName(english.toLower()), shown);
            EXPECT_EQ(TranslateFunctionName(english.toUpper()), shown);
            // The entry whose English text is not its command's name reads
            // as the command's name.
            const QString command =
                english == u"Process TORVA Image Caption" ? QStringLiteral("Process TORVA Image") : english;
            for (int from = 0; from < 3; ++from) {
                const QString &name = row.name[from];
                EXPECT_EQ(TranslateFunctionNameFromAnyLanguage(name), command) << name.toStdString();
                EXPECT_EQ(TranslateFunctionNameFromAnyLanguage(name.toUpper()), command) << name.toStdString();
                EXPECT_EQ(TranslateFunctionNameFromAnyLanguage(name.toLower()), command) << name.toStdString();
            }
        }
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(CommandNamesTest, TranslateKnownAndUnknownNames) {
    const struct {
        qint16 offset;
        const char *name;
        const char *result;
    } cases[] = {
        {kOffsetEnglish, "file open image", "File Open Image"},
        {kOffsetFrench, "file open image", "Fichier Ouvrir Image"},
        {kOffsetSpanish, "file open image", "Abrir Archivo de Imagen"},
        {kOffsetEnglish, "process import orb luts", "Process Import ORB Luts"},
        // The names stand without blanks or commas around them.
        {kOffsetEnglish, "batch pause", "Batch Pause"},
        {kOffsetFrench, "Batch Pause", "Macro Pause"},
        {kOffsetSpanish, "Batch Pause", "Comando Pause"},
        {kOffsetFrench, "Process Export Surfer Grid", "Analyses Exporter Grid Surfer"},
        // The menu's TORVA image command shows as its entry, whose English
        // text reads otherwise.
        {kOffsetEnglish, "Process TORVA Image", "Process TORVA Image Caption"},
        {kOffsetFrench, "Process TORVA Image", "Analyses TOVRA Image"},
        {kOffsetSpanish, "process torva image", "Procesar Imagen de TORVA"},
        {kOffsetFrench, "File New Map", "Fichier Nouvelle Carte"},
        {kOffsetFrench, "Process Import ArcView Shape", "Analyses Importer ArcView Shp"},
        {kOffsetSpanish, "Process Export ArcView Shape", "Procesar Exportación Forma ArcView"},
        // Names the table does not know pass unchanged in every language.
        {kOffsetSpanish, "View Pan Dynamic", "View Pan Dynamic"},
        // Blanks count, nothing is trimmed.
        {kOffsetFrench, "File Open Image ", "File Open Image "},
        {kOffsetFrench, " File Open Image", " File Open Image"},
        // A French name is not an English one.
        {kOffsetFrench, "Fichier Ouvrir Image", "Fichier Ouvrir Image"},
        {kOffsetEnglish, "Fichier Ouvrir Image", "Fichier Ouvrir Image"},
        {kOffsetFrench, "Options Language", "Options Langue"},
        {kOffsetSpanish, "Options Language", "Opciones Idioma"},
        {kOffsetFrench, "", ""},
    };
    // The lists are reloaded for every case, so the cases do not depend on each other's offset.
    for (const auto &c : cases) {
        startIn(c.offset);
        EXPECT_EQ(TranslateFunctionName(QString::fromUtf8(c.name)), QString::fromUtf8(c.result))
            << '"' << c.name << "\" at offset " << c.offset;
    }
}

// A name read from a batch or project file is read in whichever language it
// was written, whatever the interface language: compared whole, ignoring
// letter case only.
TEST_F(CommandNamesTest, ReadNamesOfAnyLanguageKnownAndUnknown) {
    const struct {
        const char *name;
        const char *result;
    } cases[] = {
        {"FICHIER OUVRIR IMAGE", "File Open Image"},
        {"File Open Image", "File Open Image"},
        {"Fichier Ouvrir Image", "File Open Image"},
        {"Analyses Exporter Grid Surfer", "Process Export Surfer Grid"},
        {"Analyses Exporter Grid Surfer ", "Analyses Exporter Grid Surfer "},
        {"process series max", "Process Series Max"},
        {"abrir archivo de imagen", "File Open Image"},
        {"macro pause", "Batch Pause"},
        {"Comando Pause", "Batch Pause"},
        {",Macro Pause", ",Macro Pause"},
        {"opciones idioma", "Options Language"},
        {"Analyses TOVRA Image", "Process TORVA Image"},
        {"Procesar Imagen de TORVA", "Process TORVA Image"},
        {"Fichier Nouvelle Carte", "File New Map"},
        {"Analyses Images Algèbre", "Process Images Algebra"},
        {"ANALYSES IMAGES ALGÈBRE", "Process Images Algebra"},
        {"Procesar Pegado de Imágenes", "Process Images Paste"},
        {"No Such Command", "No Such Command"},
        {"", ""},
    };
    // Every case is run under all three interface languages and must give the same result each
    // time.
    for (const qint16 offset : kOffsets) {
        startIn(offset);
        for (const auto &c : cases)
            EXPECT_EQ(TranslateFunctionNameFromAnyLanguage(QString::fromUtf8(c.name)), QString::fromUtf8(c.result))
                << '"' << c.name << "\" at offset " << offset;
    }
}

TEST_F(CommandNamesTest, LanguageChangeAfterStartUp) {
    startIn(kOffsetEnglish);
    // SetLanguageOffset changes what TranslateFunctionName gives but leaves both loaded lists as
    // they were.
    SetLanguageOffset(QStringLiteral("French"));
    EXPECT_EQ(TranslateFunctionName(QStringLiteral("File Open Image")), QStringLiteral("Fichier Ouvrir Image"));
    // The lists keep the start-up language.
    EXPECT_EQ(FunctionNamesTranslated.front().text, QStringLiteral("File Open Image"));
    // A name written in the new language still reads back in English.
    EXPECT_EQ(TranslateFunctionNameFromAnyLanguage(QStringLiteral("Fichier Ouvrir Image")),
              QStringLiteral("File Open Image"));
}

// A second load replaces the lists rather than appending: the size stays at one row per command,
// and the first text is Spanish.
TEST_F(CommandNamesTest, LoadingAgainReplacesTheLists) {
    startIn(kOffsetFrench);
    startIn(kOffsetSpanish);
    ASSERT_EQ(FunctionNamesEnglish.size(), expected.size());
    EXPECT_EQ(FunctionNamesTranslated.front().text, QStringLiteral("Abrir Archivo de Imagen"));
}

TEST_F(CommandNamesTest, FailuresAreReportedWithTheRoutineName) {
    // An offset that cannot be added to the ids in 16 bits makes every lookup fail.
    startIn(30000);
    // The whole load gives a single report rather than one per entry, and it leaves both lists
    // empty.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(QLatin1String("Language.LoadFunctionNames: ")));
    EXPECT_TRUE(FunctionNamesEnglish.isEmpty());
    EXPECT_TRUE(FunctionNamesTranslated.isEmpty());

    reports.clear();
    startIn(kOffsetEnglish);
    // The lists are loaded correctly but the offset is changed afterwards, so the lookup of a
    // known name fails: it returns an empty string and is reported under
    // Language.TranslateFunctionName.
    LanguageOffset = 30000;
    EXPECT_EQ(TranslateFunctionName(QStringLiteral("File Open Image")), QString());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(QLatin1String("Language.TranslateFunctionName: ")));
    // A name that matches nothing needs no lookup and passes unchanged.
    EXPECT_EQ(TranslateFunctionName(QStringLiteral("No Such Command")), QStringLiteral("No Such Command"));
    // The count stays at one, so the unknown name added no report.
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(CommandNamesTest, AddFunctionNameKeepsListsInStep) {
    // Only the offset is set here, with no load, so the lists start empty and the test sees
    // exactly what AddFunctionName appends.
    LanguageOffset = kOffsetFrench;
    AddFunctionName(3006);
    // The throw comes before anything is appended, so both lists still hold the single entry for
    // 3006.
    EXPECT_THROW(AddFunctionName(999), LanguageError);  // no text at all
    ASSERT_EQ(FunctionNamesEnglish.size(), 1);
    ASSERT_EQ(FunctionNamesTranslated.size(), 1);
    EXPECT_EQ(FunctionNamesTranslated.front().id, 13006);
    EXPECT_EQ(FunctionNamesTranslated.front().text, QStringLiteral("Fichier Ouvrir Image"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
