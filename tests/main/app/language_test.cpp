/*
 * Checks the language layer. A global LanguageOffset chosen from a language name selects a block
 * of text ids. GetText looks up id plus offset and throws LanguageError when the sum is absent or
 * leaves qint16. The yes/no helpers translate between a shown answer and a stored Y or N letter,
 * and the failure reporter is a replaceable callback.
 */
#include "app/language.h"

#include "qt_print.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    // LanguageOffset is shared global state, so it is reset to English around every test to keep
    // cases independent.
    void SetUp() override { LanguageOffset = kOffsetEnglish; }
    void TearDown() override { LanguageOffset = kOffsetEnglish; }
};

TEST_F(LanguageTest, OffsetFromLanguageName)
{
    const struct {
        const char *name;
        qint16 offset;
    } cases[] = {
        {"english", 0},   {"English", 0},     {"french", 10000},  {"FRENCH", 10000},
        {"French", 10000}, {"Spanish", 20000}, {"sPaNiSh", 20000}, {" French", 0},
        {"French ", 0},   {"Deutsch", 0},     {"Français", 0},    {"", 0},
    };
    for (const auto &c : cases) {
        // Preset to a non-language value so each case proves that an unmatched name resets to 0
        // instead of keeping the previous offset; matching ignores case but not surrounding blanks
        // or accents.
        LanguageOffset = 12345;
        SetLanguageOffset(QString::fromUtf8(c.name));
        EXPECT_EQ(LanguageOffset, c.offset) << '"' << c.name << '"';
    }
}

TEST_F(LanguageTest, TextsPerLanguage)
{
    const struct {
        qint16 offset;
        qint16 id;
        const char *text;
    } cases[] = {
        {kOffsetEnglish, kTextYes, "Y"},  {kOffsetFrench, kTextYes, "O"},  {kOffsetSpanish, kTextYes, "S"},
        {kOffsetEnglish, kTextNo, "N"},   {kOffsetFrench, kTextNo, "N"},   {kOffsetSpanish, kTextNo, "N"},
        {kOffsetEnglish, 3550, "Preferences"},
        // Pieces joined with values keep their blanks.
        {kOffsetEnglish, 8202, " not found in file"},
        {kOffsetEnglish, 7701, " to "},   {kOffsetFrench, 7701, " à "},    {kOffsetSpanish, 7701, " a "},
        {kOffsetEnglish, 8400, "Error = "}, {kOffsetEnglish, 8401, "Routine = "},
        {kOffsetEnglish, 8406, "Number = "}, {kOffsetEnglish, 8402, "ERROR"},
        {kOffsetEnglish, 8860, "MVD5HELP.HLP"}, {kOffsetFrench, 8860, "MVD5AIDE.HLP"},
        {kOffsetSpanish, 8860, "MVD5AYUDA.HLP"},
    };
    for (const auto &c : cases) {
        // The same id yields a different text per block: kTextYes gives O at the French offset,
        // and 7701 gives a different connector in each language.
        LanguageOffset = c.offset;
        EXPECT_EQ(GetText(c.id), QString::fromUtf8(c.text)) << c.id << " + " << c.offset;
    }
}

TEST_F(LanguageTest, AbsentTextsFail)
{
    // The preferences dialog, the image information box and the colour-table
    // entry dialog exist only in English.
    for (qint16 offset : {kOffsetFrench, kOffsetSpanish}) {
        // These ids resolve under English but throw once shifted into the French or Spanish block,
        // since no entry exists there.
        LanguageOffset = offset;
        for (qint16 id : {3550, 3598, 4508, 4509, 4533, 4536, 8960, 8966, 8980, 8984})
            EXPECT_THROW(GetText(id), LanguageError) << id << " + " << offset;
    }
    // Ids outside every block.
    LanguageOffset = kOffsetEnglish;
    // Zero, negatives and gaps between blocks all throw even under English.
    for (qint16 id : {0, -1, 999, 8985, 9999, 32767})
        EXPECT_THROW(GetText(id), LanguageError) << id;
}

TEST_F(LanguageTest, OffsetOverflowFails)
{
    LanguageOffset = kOffsetSpanish;
    // With the Spanish offset of 20000, 12768 sums to 32768, one past qint16's maximum, so the
    // lookup must throw rather than wrap to a negative id.
    EXPECT_THROW(GetText(12768), LanguageError);   // 32768 does not fit
    EXPECT_THROW(GetText(32767), LanguageError);
    LanguageOffset = kOffsetEnglish;
    EXPECT_THROW(GetText(-32768), LanguageError);  // absent, no wrap
}

TEST_F(LanguageTest, YesNoToLetter)
{
    const struct {
        qint16 offset;
        const char *answer;
        const char *letter;
    } cases[] = {
        {kOffsetEnglish, "Yes", "Y"}, {kOffsetFrench, "yes", "Y"},  {kOffsetSpanish, "Y", "Y"},
        {kOffsetFrench, "Oui", "Y"},  {kOffsetFrench, "o", "Y"},    {kOffsetEnglish, "Oui", "N"},
        {kOffsetSpanish, "Oui", "N"}, {kOffsetSpanish, "si", "Y"},  {kOffsetSpanish, "Sí", "Y"},
        {kOffsetEnglish, "si", "N"},  {kOffsetFrench, "Si", "N"},   {kOffsetEnglish, "", "N"},
        {kOffsetFrench, "", "N"},     {kOffsetSpanish, "", "N"},    {kOffsetEnglish, "no", "N"},
        {kOffsetFrench, "Non", "N"},  {kOffsetSpanish, "N", "N"},   {kOffsetEnglish, " Y", "N"},
    };
    for (const auto &c : cases) {
        // An answer counts as yes when its first character, in any case, is Y or the current
        // language's yes letter: O only in French, S only in Spanish. Empty input or a leading
        // blank gives N.
        LanguageOffset = c.offset;
        EXPECT_EQ(YesNoToLetter(QString::fromUtf8(c.answer)), QString::fromLatin1(c.letter))
            << '"' << c.answer << "\" at offset " << c.offset;
    }
}

TEST_F(LanguageTest, LetterToYesNo)
{
    const struct {
        qint16 offset;
        const char *letter;
        const char *shown;
    } cases[] = {
        {kOffsetEnglish, "Y", "Y"}, {kOffsetFrench, "Y", "O"},  {kOffsetSpanish, "y", "S"},
        {kOffsetSpanish, "yes", "S"}, {kOffsetEnglish, "N", "N"}, {kOffsetFrench, "N", "N"},
        {kOffsetFrench, "O", "N"},  {kOffsetSpanish, "S", "N"}, {kOffsetEnglish, "", "N"},
        {kOffsetFrench, "", "N"},   {kOffsetSpanish, "", "N"},
    };
    for (const auto &c : cases) {
        // Only a leading Y in any case becomes the language's yes letter. That language's own
        // letter, such as O in French, is not accepted and yields N, as does empty input.
        LanguageOffset = c.offset;
        EXPECT_EQ(LetterToYesNo(QString::fromLatin1(c.letter)), QString::fromLatin1(c.shown))
            << '"' << c.letter << "\" at offset " << c.offset;
    }
}

TEST_F(LanguageTest, FailureReporterCanBeReplaced)
{
    QStringList seen;
    SetLanguageFailureReporter([&seen](const QString &message, const QString &label) {
        seen << label + QLatin1Char('|') + message;
    });
    ReportLanguageFailure(QStringLiteral("boom"), QStringLiteral("Language.Test"));
    // The reporter is cleared before the assertions so a failing ASSERT cannot return early and
    // leave a callback that refers to the destroyed local list.
    SetLanguageFailureReporter({});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front(), QStringLiteral("Language.Test|boom"));
}

}  // namespace
