/*
 * Checks FontFromText and FontToText, which read and write a font description of six slash-ended
 * parts: family, size and four flags. FontFromText checks the family against a list,
 * QFontDatabase::families() when none is given, and falls back to the list's first entry. Each
 * case starts from a known Font, so the test sees which fields FontFromText writes and which it
 * leaves.
 */
#include "core/fonts.h"

#include "qt_print.h"
#include "text_literals.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The first family is the fallback for a name not on the list.
const QStringList kFamilies = {latin1("DejaVu Sans"), latin1("Courier New"), latin1("Arial")};

struct Font {
    QString name = latin1("unset");
    qint16 size = -1;
    bool strikeThru = false, underline = false, italic = false, bold = false;
};

TEST(Fonts, FontFromTextReadsTheDescription) {
    // Family names match only in their exact case, so "arial" falls back. An empty family or size
    // gives size 8, even with 12 written ("/12/Bold/"). 12.5 rounds to 12 and 13.5 to 14, halves
    // going to even, and text that is no number gives 0. A part counts only when a slash ends it;
    // flags count only in their exact spelling, unknown words are skipped, and a flag not named
    // keeps its start value. A size beyond qint16, 99999, gives the fallback family, size 8 and no
    // flag.
    const struct {
        const char *description;
        Font start;
        Font expected;
    } cases[] = {
        {"Courier New/12/NoStrikeThru/NoUnderline/Italic/Bold/",
         {},
         {latin1("Courier New"), 12, false, false, true, true}},
        {"Arial/8/StrikeThru/Underline/NoItalic/NoBold/", {}, {latin1("Arial"), 8, true, true, false, false}},
        {"Wingdings/10/Bold/", {}, {latin1("DejaVu Sans"), 10, false, false, false, true}},
        {"arial/10/", {}, {latin1("DejaVu Sans"), 10, false, false, false, false}},
        {"", {latin1("x"), 3, true, true, true, true}, {latin1("DejaVu Sans"), 8, true, true, true, true}},
        {"Arial", {}, {latin1("DejaVu Sans"), 8, false, false, false, false}},
        {"/12/Bold/", {}, {latin1("DejaVu Sans"), 8, false, false, false, true}},
        {"Arial//Bold/", {}, {latin1("Arial"), 8, false, false, false, true}},
        {"Arial/12.5/", {}, {latin1("Arial"), 12, false, false, false, false}},
        {"Arial/13.5/", {}, {latin1("Arial"), 14, false, false, false, false}},
        {"Arial/big/", {}, {latin1("Arial"), 0, false, false, false, false}},
        {"Arial/12/Bold", {}, {latin1("Arial"), 12, false, false, false, false}},
        {"Arial/12/bold/Heavy/Italic/", {}, {latin1("Arial"), 12, false, false, true, false}},
        {"Arial/12/NoBold/", {latin1("x"), 3, true, true, true, true}, {latin1("Arial"), 12, true, true, true, false}},
        {"Arial/99999/Bold/", {}, {latin1("DejaVu Sans"), 8, false, false, false, false}},
    };
    for (const auto &c : cases) {
        Font f = c.start;
        FontFromText(latin1(c.description), f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold, kFamilies);
        EXPECT_EQ(f.name, c.expected.name) << c.description;
        EXPECT_EQ(f.size, c.expected.size) << c.description;
        EXPECT_EQ(f.strikeThru, c.expected.strikeThru) << c.description;
        EXPECT_EQ(f.underline, c.expected.underline) << c.description;
        EXPECT_EQ(f.italic, c.expected.italic) << c.description;
        EXPECT_EQ(f.bold, c.expected.bold) << c.description;
    }
}

TEST(Fonts, FontToTextWritesAllSixParts) {
    // Each flag is written as its word, or as its word with "No", and every part ends with a
    // slash.
    EXPECT_EQ(FontToText(latin1("Arial"), 8, false, false, false, false),
              latin1("Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/"));
    EXPECT_EQ(FontToText(latin1("Courier New"), 12, true, true, true, true),
              latin1("Courier New/12/StrikeThru/Underline/Italic/Bold/"));
}

TEST(Fonts, DescriptionsSurviveARoundTrip) {
    const QString description = latin1("Courier New/14/StrikeThru/NoUnderline/Italic/NoBold/");
    Font f;
    FontFromText(description, f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold, kFamilies);
    EXPECT_EQ(FontToText(f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold), description);
}

TEST(Fonts, TheScreenFontsServeAsTheList) {
    // value(0) gives an empty name on a system without fonts, so the test holds there too.
    const QStringList families = QFontDatabase::families();
    Font f;
    FontFromText(QString(), f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold);
    EXPECT_EQ(f.name, families.value(0));
    EXPECT_EQ(f.size, 8);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
