/*
 * Tests the language layer, where a language name sets the shared LanguageOffset and GetText looks
 * up a text id at that offset. Each test sets the offset, either directly or through
 * SetLanguageOffset, before calling the lookups that read it. The fixture puts English back before
 * and after every test, because the offset is shared state that would otherwise carry from one
 * test into the next. The tests cover matching language names, text lookups per language, lookups
 * that throw LanguageError, language names as shown and as stored, yes/no letters, the toolkit's
 * own translated texts and a replaceable failure reporter.
 */
#include "core/language.h"

#include "qt_print.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class LanguageTest : public ::testing::Test {
protected:
    // Assigning the offset directly starts each test in English. TearDown goes through
    // SetLanguageOffset instead, so that what that call also switches, such as the toolkit texts
    // checked below, is put back as well.
    void SetUp() override { LanguageOffset = kOffsetEnglish; }
    void TearDown() override { SetLanguageOffset(QStringLiteral("English")); }
};

// Names match without regard to case but otherwise exactly, so surrounding blanks, other names,
// native spellings and the empty name all give English's 0. The offsets are 10000 apart: English
// 0, French 10000, Spanish 20000.
TEST_F(LanguageTest, OffsetFromLanguageName) {
    const struct {
        const char *name;
        qint16 offset;
    } cases[] = {
        {"english", 0},
        {"English", 0},
        {"french", 10000},
        {"FRENCH", 10000},
        {"French", 10000},
        {"Spanish", 20000},
        {"sPaNiSh", 20000},
        {" French", 0},
        {"French ", 0},
        {"Deutsch", 0},
        {"Français", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        // Starting from 12345 shows that every call writes the offset, even for an unknown name,
        // which falls back to 0 instead of keeping the previous value.
        LanguageOffset = 12345;
        SetLanguageOffset(QString::fromUtf8(c.name));
        // The name is quoted in the failure message so that leading and trailing blanks can be
        // seen.
        EXPECT_EQ(LanguageOffset, c.offset) << '"' << c.name << '"';
    }
}

// The Yes and No of a question box and the file dialog's labels come from
// the toolkit; they follow the interface language and go back to English.
TEST_F(LanguageTest, ToolkitTextsFollowTheLanguage) {
    // The test needs the toolkit's French and Spanish translation files, so it is skipped where
    // they are not installed.
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(translations + QStringLiteral("/qtbase_fr.qm")) ||
        !QFileInfo::exists(translations + QStringLiteral("/qtbase_es.qm")))
        GTEST_SKIP() << "the toolkit's translations are not installed";
    int argc = 1;
    char name[] = "app_tests";
    char *argv[] = {name, nullptr};
    // An application object is made only when the runner has none, and the optional destroys the
    // one made here when the test ends.
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    // These are the toolkit's own texts in its own context; they are not the program's blocks, so
    // they show whether SetLanguageOffset also switches the toolkit.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto no = [] { return QCoreApplication::translate("QPlatformTheme", "&No"); };
    EXPECT_EQ(yes(), "&Yes");
    SetLanguageOffset(QStringLiteral("French"));
    EXPECT_EQ(yes(), "&Oui");
    EXPECT_EQ(no(), "&Non");
    SetLanguageOffset(QStringLiteral("Spanish"));
    // The Spanish No is spelled as in English, so Yes is checked only to differ from both the
    // English and the French.
    EXPECT_EQ(no(), "&No");
    EXPECT_NE(yes(), "&Yes");
    EXPECT_NE(yes(), "&Oui");
    SetLanguageOffset(QStringLiteral("English"));
    EXPECT_EQ(yes(), "&Yes");
}

// Each case sets the offset and checks the exact text of one id, including blanks, ampersands and
// punctuation. For example, id 7701 at offset 10000 must give " à ".
TEST_F(LanguageTest, TextsPerLanguage) {
    const struct {
        qint16 offset;
        qint16 id;
        const char *text;
    } cases[] = {
        {kOffsetEnglish, kTextYes, "Y"},
        {kOffsetFrench, kTextYes, "O"},
        {kOffsetSpanish, kTextYes, "S"},
        {kOffsetEnglish, kTextNo, "N"},
        {kOffsetFrench, kTextNo, "N"},
        {kOffsetSpanish, kTextNo, "N"},
        {kOffsetEnglish, 3550, "Preferences"},
        // Texts joined with values keep their blanks.
        {kOffsetEnglish, 8202, " not found in file"},
        {kOffsetEnglish, 7701, " to "},
        {kOffsetFrench, 7701, " à "},
        {kOffsetSpanish, 7701, " a "},
        {kOffsetEnglish, 8400, "Error = "},
        {kOffsetEnglish, 8401, "Routine = "},
        {kOffsetEnglish, 8406, "Number = "},
        {kOffsetEnglish, 8402, "ERROR"},
        {kOffsetEnglish, 8860, "MVD5HELP.HLP"},
        {kOffsetFrench, 8860, "MVD5AIDE.HLP"},
        {kOffsetSpanish, 8860, "MVD5AYUDA.HLP"},
        // Grid headings written into colour-table files in the user's language.
        {kOffsetFrench, 7600, "De"},
        {kOffsetFrench, 7601, "A"},
        {kOffsetFrench, 7602, "Rouge"},
        {kOffsetFrench, 7603, "Vert"},
        {kOffsetFrench, 7604, "Bleu"},
        {kOffsetFrench, 7606, "Légende"},
        {kOffsetSpanish, 7600, "Desde"},
        {kOffsetSpanish, 7601, "A"},
        {kOffsetSpanish, 7602, "Rojo"},
        {kOffsetSpanish, 7603, "Verde"},
        {kOffsetSpanish, 7604, "Azul"},
        {kOffsetSpanish, 7606, "Leyenda"},
        {kOffsetEnglish, 7607, "Files"},
        {kOffsetFrench, 7607, "Fichiers"},
        {kOffsetSpanish, 7607, "Archivos"},
        // Delimiter words compared with what the user picked.
        {kOffsetEnglish, 4926, "COMMA"},
        {kOffsetFrench, 4926, "Virgule"},
        {kOffsetSpanish, 4926, "COMA"},
        {kOffsetEnglish, 4927, "SPACE"},
        {kOffsetFrench, 4927, "Espace"},
        {kOffsetSpanish, 4927, "ESPACIO"},
        // Film window keys: quit, faster, slower, manual, next, previous, automatic.
        {kOffsetEnglish, 8900, "Q"},
        {kOffsetFrench, 8900, "Q"},
        {kOffsetSpanish, 8900, "T"},
        {kOffsetEnglish, 8901, "F"},
        {kOffsetFrench, 8901, "A"},
        {kOffsetSpanish, 8901, "R"},
        {kOffsetEnglish, 8902, "S"},
        {kOffsetFrench, 8902, "R"},
        {kOffsetSpanish, 8902, "L"},
        {kOffsetEnglish, 8903, "M"},
        {kOffsetFrench, 8903, "M"},
        {kOffsetSpanish, 8903, "M"},
        {kOffsetEnglish, 8904, "N"},
        {kOffsetFrench, 8904, "S"},
        {kOffsetSpanish, 8904, "S"},
        {kOffsetEnglish, 8905, "P"},
        {kOffsetFrench, 8905, "P"},
        {kOffsetSpanish, 8905, "P"},
        {kOffsetEnglish, 8906, "A"},
        {kOffsetFrench, 8906, "U"},
        {kOffsetSpanish, 8906, "A"},
        // Texts kept exactly as they stand: access keys, blanks, odd spellings.
        {kOffsetEnglish, 1000, "&File"},
        {kOffsetEnglish, 1110, "Cu&t"},
        {kOffsetEnglish, 1029, "&Tex"},
        {kOffsetEnglish, 1683, "Arc&View Shape"},
        {kOffsetEnglish, 8363, "Function not found -"},
        {kOffsetFrench, 8363, "Fonction introuvable - "},
        {kOffsetEnglish, 6401, " - [new]"},
        {kOffsetEnglish, 7406, "List Builder - [new] "},
        {kOffsetEnglish, 5300, " Save Legend File As..."},
        {kOffsetEnglish, 8340, "Delete item from list?'"},
        {kOffsetEnglish, 8801, "(Q)uit  (F)aster (S)lower (M)anual"},
        {kOffsetEnglish, 8583, "Unable to load libmvd5.so.  Error # "},
        {kOffsetEnglish, 8710, "File "},
        {kOffsetEnglish, 8711, " not found"},
        {kOffsetEnglish, 8920, "Process has been aborted by user"},
        {kOffsetEnglish, 8944, "Unknown TORVA Error"},
        {kOffsetEnglish, 8960, "Image Information"},
        {kOffsetEnglish, 8984, "Legend:"},
        {kOffsetEnglish, 4536, "Show Toolbars"},
        // The preferences dialog, the toolbar dialog, the image information
        // box and the colour-table entry dialog in all three languages.
        {kOffsetFrench, 3550, "Préférences"},
        {kOffsetSpanish, 3598, "Intervalo (milisegundos)"},
        {kOffsetFrench, 4536, "Afficher les barres d'outils"},
        {kOffsetSpanish, 8960, "Información de la imagen"},
        {kOffsetFrench, 8984, "Légende :"},
    };
    for (const auto &c : cases) {
        LanguageOffset = c.offset;
        // The expected text is read as UTF-8 because several cases hold accented letters.
        EXPECT_EQ(GetText(c.id), QString::fromUtf8(c.text)) << c.id << " + " << c.offset;
    }
}

// An id fails when its language's block lacks it, as 4508 does in French and Spanish, or when it
// lies outside every block, including 0, negative ids and the largest qint16.
TEST_F(LanguageTest, AbsentTextsFail) {
    // Ids that no block holds.
    for (qint16 offset : {kOffsetFrench, kOffsetSpanish}) {
        LanguageOffset = offset;
        for (qint16 id : {999, 4508, 4509, 8985}) EXPECT_THROW(GetText(id), LanguageError) << id << " + " << offset;
    }
    // Ids outside every block.
    LanguageOffset = kOffsetEnglish;
    for (qint16 id : {0, -1, 999, 8985, 9999, 32767}) EXPECT_THROW(GetText(id), LanguageError) << id;
}

// A language is stored by its English name and shown by the interface
// language's; a name of any language reads back as the stored one.
TEST_F(LanguageTest, LanguageNamesShownAndStored) {
    // The stored names are the English ones, in this order.
    EXPECT_EQ(StoredLanguageNames(), (QStringList{"English", "French", "Spanish"}));
    // A known stored name in any case is shown in the interface language; an unknown or empty name
    // passes through unchanged. For example, with French chosen, "English" is shown as "Anglais".
    const struct {
        const char *language;
        const char *stored;
        const char *shown;
    } cases[] = {
        {"English", "French", "French"},
        {"English", "spanish", "Spanish"},
        {"French", "English", "Anglais"},
        {"French", "FRENCH", "Français"},
        {"Spanish", "Spanish", "Español"},
        {"Spanish", "Deutsch", "Deutsch"},
        {"Spanish", "", ""},
    };
    for (const auto &c : cases) {
        SetLanguageOffset(QString::fromLatin1(c.language));
        EXPECT_EQ(ShownLanguageName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    }
    // A name in any of the three languages and in any case, including non-ASCII capitals such as
    // "FRANÇAIS", reads back as its English name. Names with blanks and unknown names are returned
    // as given.
    const struct {
        const char *shown;
        const char *stored;
    } read[] = {
        {"French", "French"},
        {"french", "French"},
        {"Français", "French"},
        {"FRANÇAIS", "French"},
        {"Francés", "French"},
        {"anglais", "English"},
        {"Inglés", "English"},
        {"Espagnol", "Spanish"},
        {"español", "Spanish"},
        {"Deutsch", "Deutsch"},
        {" French", " French"},
        {"", ""},
    };
    // Every read is repeated under each interface language, showing that the result does not
    // depend on the current offset.
    for (const char *language : {"English", "French", "Spanish"}) {
        SetLanguageOffset(QString::fromLatin1(language));
        for (const auto &r : read)
            EXPECT_EQ(StoredLanguageName(QString::fromUtf8(r.shown)), QString::fromUtf8(r.stored))
                << r.shown << " in " << language;
    }
}

// At Spanish, 20000 plus 12768 is 32768, one past the qint16 maximum of 32767, so the lookup must
// throw rather than reach a wrapped negative id. At English, -32768 plus 0 stays in range and
// fails only because it is absent.
TEST_F(LanguageTest, OffsetOverflowFails) {
    LanguageOffset = kOffsetSpanish;
    EXPECT_THROW(GetText(12768), LanguageError);  // 32768 does not fit
    EXPECT_THROW(GetText(32767), LanguageError);
    LanguageOffset = kOffsetEnglish;
    EXPECT_THROW(GetText(-32768), LanguageError);  // absent, no wrap
}

// English Y and yes count in every language, and the current language's own yes also counts: "Oui"
// and "o" in French, "si" and "Sí" in Spanish. The same words in another language, the empty
// answer and a leading blank all give "N".
TEST_F(LanguageTest, YesNoToLetter) {
    const struct {
        qint16 offset;
        const char *answer;
        const char *letter;
    } cases[] = {
        {kOffsetEnglish, "Yes", "Y"},
        {kOffsetFrench, "yes", "Y"},
        {kOffsetSpanish, "Y", "Y"},
        {kOffsetFrench, "Oui", "Y"},
        {kOffsetFrench, "o", "Y"},
        {kOffsetEnglish, "Oui", "N"},
        {kOffsetSpanish, "Oui", "N"},
        {kOffsetSpanish, "si", "Y"},
        {kOffsetSpanish, "Sí", "Y"},
        {kOffsetEnglish, "si", "N"},
        {kOffsetFrench, "Si", "N"},
        {kOffsetEnglish, "", "N"},
        {kOffsetFrench, "", "N"},
        {kOffsetSpanish, "", "N"},
        {kOffsetEnglish, "no", "N"},
        {kOffsetFrench, "Non", "N"},
        {kOffsetSpanish, "N", "N"},
        {kOffsetEnglish, " Y", "N"},
    };
    for (const auto &c : cases) {
        LanguageOffset = c.offset;
        EXPECT_EQ(YesNoToLetter(QString::fromUtf8(c.answer)), QString::fromLatin1(c.letter))
            << '"' << c.answer << "\" at offset " << c.offset;
    }
}

// The input is read as an English letter: "Y", "y" or "yes" gives the current language's yes
// letter (Y, O or S). Anything else, including French "O" and Spanish "S", gives "N", which is the
// same in all three languages.
TEST_F(LanguageTest, LetterToYesNo) {
    const struct {
        qint16 offset;
        const char *letter;
        const char *shown;
    } cases[] = {
        {kOffsetEnglish, "Y", "Y"},
        {kOffsetFrench, "Y", "O"},
        {kOffsetSpanish, "y", "S"},
        {kOffsetSpanish, "yes", "S"},
        {kOffsetEnglish, "N", "N"},
        {kOffsetFrench, "N", "N"},
        {kOffsetFrench, "O", "N"},
        {kOffsetSpanish, "S", "N"},
        {kOffsetEnglish, "", "N"},
        {kOffsetFrench, "", "N"},
        {kOffsetSpanish, "", "N"},
    };
    for (const auto &c : cases) {
        LanguageOffset = c.offset;
        EXPECT_EQ(LetterToYesNo(QString::fromLatin1(c.letter)), QString::fromLatin1(c.shown))
            << '"' << c.letter << "\" at offset " << c.offset;
    }
}

// The block confines the guard, and with it the replacement reporter, to the one report made
// inside it.
TEST_F(LanguageTest, FailureReporterCanBeReplaced) {
    QStringList seen;
    {
        const SeamGuard reporter = languageFailureReporter.replace(
            [&seen](const QString &message, const QString &label) { seen << label + QLatin1Char('|') + message; });
        ReportLanguageFailure(QStringLiteral("boom"), QStringLiteral("Language.Test"));
    }
    // Exactly one entry shows that the report reached the replacement once.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front(), QStringLiteral("Language.Test|boom"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
