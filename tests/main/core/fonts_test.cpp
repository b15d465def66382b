#include "core/fonts.h"

#include "qt_print.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

const QStringList kFamilies = {text("DejaVu Sans"), text("Courier New"), text("Arial")};

struct Font {
    QString name = text("unset");
    qint16 size = -1;
    bool strikeThru = false, underline = false, italic = false, bold = false;
};

TEST(Fonts, FontFromTextReadsTheDescription) {
    const struct {
        const char *description;
        Font start;
        Font expected;
    } cases[] = {
        {"Courier New/12/NoStrikeThru/NoUnderline/Italic/Bold/",
         {},
         {text("Courier New"), 12, false, false, true, true}},
        {"Arial/8/StrikeThru/Underline/NoItalic/NoBold/", {}, {text("Arial"), 8, true, true, false, false}},
        {"Wingdings/10/Bold/", {}, {text("DejaVu Sans"), 10, false, false, false, true}},
        {"arial/10/", {}, {text("DejaVu Sans"), 10, false, false, false, false}},
        {"", {text("x"), 3, true, true, true, true}, {text("DejaVu Sans"), 8, true, true, true, true}},
        {"Arial", {}, {text("DejaVu Sans"), 8, false, false, false, false}},
        {"/12/Bold/", {}, {text("DejaVu Sans"), 8, false, false, false, true}},
        {"Arial//Bold/", {}, {text("Arial"), 8, false, false, false, true}},
        {"Arial/12.5/", {}, {text("Arial"), 12, false, false, false, false}},
        {"Arial/13.5/", {}, {text("Arial"), 14, false, false, false, false}},
        {"Arial/big/", {}, {text("Arial"), 0, false, false, false, false}},
        {"Arial/12/Bold", {}, {text("Arial"), 12, false, false, false, false}},
        {"Arial/12/bold/Heavy/Italic/", {}, {text("Arial"), 12, false, false, true, false}},
        {"Arial/12/NoBold/", {text("x"), 3, true, true, true, true}, {text("Arial"), 12, true, true, true, false}},
        {"Arial/99999/Bold/", {}, {text("DejaVu Sans"), 8, false, false, false, false}},
    };
    for (const auto &c : cases) {
        Font f = c.start;
        FontFromText(text(c.description), f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold, kFamilies);
        EXPECT_EQ(f.name, c.expected.name) << c.description;
        EXPECT_EQ(f.size, c.expected.size) << c.description;
        EXPECT_EQ(f.strikeThru, c.expected.strikeThru) << c.description;
        EXPECT_EQ(f.underline, c.expected.underline) << c.description;
        EXPECT_EQ(f.italic, c.expected.italic) << c.description;
        EXPECT_EQ(f.bold, c.expected.bold) << c.description;
    }
}

TEST(Fonts, FontToTextWritesAllSixParts) {
    EXPECT_EQ(FontToText(text("Arial"), 8, false, false, false, false),
              text("Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/"));
    EXPECT_EQ(FontToText(text("Courier New"), 12, true, true, true, true),
              text("Courier New/12/StrikeThru/Underline/Italic/Bold/"));
}

TEST(Fonts, DescriptionsSurviveARoundTrip) {
    const QString description = text("Courier New/14/StrikeThru/NoUnderline/Italic/NoBold/");
    Font f;
    FontFromText(description, f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold, kFamilies);
    EXPECT_EQ(FontToText(f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold), description);
}

TEST(Fonts, TheScreenFontsServeAsTheList) {
    const QStringList families = QFontDatabase::families();
    Font f;
    FontFromText(QString(), f.name, f.size, f.strikeThru, f.underline, f.italic, f.bold);
    EXPECT_EQ(f.name, families.value(0));
    EXPECT_EQ(f.size, 8);
}

}  // namespace
