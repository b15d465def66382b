/*
 * Checks the per-type rules that judge and colour a parameter row's text, the action OK takes on a
 * failing row, the language of the comma and wildcard refusals, and which types show a browse
 * button or a drop-down. Every check runs against a FieldCheckContext built here, whose file test
 * answers yes only for "have.img" or an empty name, so no real files are read.
 */
#include "commands/field_types.h"
#include "core/language.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// A file system of one existing file, "have.img".
FieldCheckContext context() {
    FieldCheckContext c;
    // Because this treats an empty name as existing, an empty text passes FileType but fails
    // NoExistFileType.
    c.fileExistsOrEmpty = [](const QString &name) { return name.isEmpty() || name == "have.img"; };
    // These two items are the only texts ListType accepts, compared exactly, so "1 red" fails.
    c.listItems = {"1 Red", "2 Green"};
    return c;
}

}  // namespace

// Apart from commas, which turn string and existing-file rows magenta, a failure's colour follows
// the type: IntegerType and the colour, point, line and fill types go green; RealType, YesNoType
// and FileType go magenta; ExistFileType and ListFileType go red; files to create, fonts and list
// items go blue. Types that accept anything here report Unchanged. Bounds seen: colour "15" passes
// and "16" fails, point fails at "8", line at "10" and fill at "8".
TEST(FieldTypes, EachTypeChecksAndColoursItsText) {
    using C = FieldColour;
    struct Case {
        OptionTypeCode type;
        const char *text;
        bool ok;
        FieldColour colour;
    } cases[] = {
        {FileType, "have.img", true, C::Black},
        {FileType, "", true, C::Black},
        {FileType, "gone.img", false, C::Magenta},
        {StringType, "anything at all", true, C::Black},
        {IntegerType, "-3", true, C::Black},
        {IntegerType, "1.0", false, C::Green},
        {IntegerType, "", false, C::Green},
        {IntegerType, "12x", false, C::Green},
        {RealType, "2.50", true, C::Black},
        {RealType, "x", false, C::Magenta},
        {AnyFileType, "gone.img", true, C::Unchanged},
        {ExistFileType, "have.img", true, C::Black},
        {ExistFileType, "gone.img", false, C::Red},
        {NoExistFileType, "gone.img", true, C::Black},
        {NoExistFileType, "have.img", false, C::Blue},
        {NoExistFileType, "", false, C::Blue},
        {NewFileType, "gone.img", true, C::Black},
        {NewFileType, "have.img", false, C::Blue},
        {EGAtype, "15", true, C::Black},
        {EGAtype, "16", false, C::Green},
        {EGAtype, "-1", false, C::Green},
        {EGAtype, "1.0", false, C::Green},
        {EGAtype, "", false, C::Green},
        {FontType, "Arial/8/", true, C::Black},
        {FontType, "", false, C::Blue},
        {PointType, "7", true, C::Black},
        {PointType, "8", false, C::Green},
        {LineType, "9", true, C::Black},
        {LineType, "10", false, C::Green},
        {FillType, "0", true, C::Black},
        {FillType, "8", false, C::Green},
        {CropType, "NDVI", true, C::Unchanged},
        {YesNoType, "Y", true, C::Black},
        {YesNoType, "n", true, C::Black},
        {YesNoType, "X", false, C::Magenta},
        {YesNoType, "", false, C::Magenta},
        {MultiFileType, "LIST, A, 1, /d/a.img", true, C::Unchanged},
        {ListFileType, "have.img", true, C::Black},
        {ListFileType, "gone.img", false, C::Red},
        {ColorTableType, "gone.clr", true, C::Unchanged},
        {ColorSchemeType, "x", true, C::Unchanged},
        {DataMinType, "x", true, C::Unchanged},
        {DataMaxType, "", true, C::Unchanged},
        {ListType, "1 Red", true, C::Black},
        {ListType, "1 red", false, C::Blue},
        {ListType, "3 Blue", false, C::Blue},
        // A batch variable reference passes every check.
        {IntegerType, "%N%", true, C::Black},
        {ExistFileType, "%DIR%/a.img", true, C::Black},
        {EGAtype, "%C%", true, C::Black},
        {NoExistFileType, "%OUT%", true, C::Black},
        {IntegerType, "%N", false, C::Green},
        // A comma in a row that holds one value is refused, reference or not.
        {StringType, "a,b", false, C::Magenta},
        {ExistFileType, "%A%,%B%", false, C::Magenta},
        {ListType, "1 Red,2 Green", false, C::Blue},
        // A wildcard left in a file to create is refused, whether or not a
        // file matches it; files to read may still hold one.
        {NoExistFileType, "*.img", false, C::Blue},
        {NoExistFileType, "out?.img", false, C::Blue},
        {NewFileType, "/d/*.*", false, C::Blue},
        {ExistFileType, "*.img", false, C::Red},
        {AnyFileType, "*.sta", true, C::Unchanged},
    };
    const FieldCheckContext c = context();
    // A %name% reference passes even the file and range checks, but "%N" without its closing sign
    // is judged as a plain number.
    for (const auto &k : cases) {
        const FieldCheck check = checkField(k.type, QString::fromLatin1(k.text), c);
        EXPECT_EQ(check.ok, k.ok) << "type " << int(k.type) << " '" << k.text << "'";
        // Colours are compared as ints so that a mismatch prints as a number.
        EXPECT_EQ(int(check.colour), int(k.colour)) << "type " << int(k.type) << " '" << k.text << "'";
    }
}

TEST(FieldTypes, YesNoFollowsTheLanguageLetters) {
    FieldCheckContext french = context();
    // With the French letter "O", lowercase "o" passes and "Y" is refused, so only the set letter
    // counts.
    french.yesLetter = "O";
    EXPECT_TRUE(checkField(YesNoType, "o", french).ok);
    EXPECT_FALSE(checkField(YesNoType, "Y", french).ok);
    // yesNoCut keeps only the first letter, and an empty text stays empty.
    EXPECT_EQ(yesNoCut("Yes"), "Y");
    EXPECT_EQ(yesNoCut(""), "");
}

TEST(FieldTypes, MultiValueRowsMayHoldCommas) {
    FieldCheckContext c = context();
    // With multiValue set, the comma refusal seen for "a,b" in a one-value StringType row no
    // longer applies, and OK passes the row.
    c.multiValue = true;
    EXPECT_TRUE(checkField(StringType, "100.5,200", c).ok);
    EXPECT_EQ(okActionFor(StringType, "100.5,200", c).kind, OkAction::Pass);
}

// message is 0 wherever the action shows none. NewFileType and NoExistFileType answer an existing
// file differently, with a message then browse or an overwrite question, but both browse on an
// empty text. YesNoType "X" fails checkField yet OK passes it.
TEST(FieldTypes, OkActionOfAFailingRow) {
    struct Case {
        OptionTypeCode type;
        const char *text;
        OkAction::Kind kind;
        int message;
    } cases[] = {
        {ExistFileType, "gone.img", OkAction::Browse, 0},
        {ListFileType, "gone.lst", OkAction::Browse, 0},
        {EGAtype, "16", OkAction::MessageThenBrowse, 8621},
        {FileType, "gone.img", OkAction::MessageThenBrowse, 8622},
        {NewFileType, "have.img", OkAction::MessageThenBrowse, 8628},
        {NewFileType, "", OkAction::Browse, 0},
        {RealType, "x", OkAction::Message, 8623},
        {IntegerType, "1.0", OkAction::Message, 8624},
        {LineType, "10", OkAction::Message, 8625},
        {FillType, "8", OkAction::Message, 8626},
        {PointType, "8", OkAction::Message, 8627},
        {FontType, "", OkAction::Message, 8629},
        {NoExistFileType, "have.img", OkAction::AskOverwrite, 0},
        {NoExistFileType, "", OkAction::Browse, 0},
        {YesNoType, "X", OkAction::Pass, 0},
        {ListType, "9", OkAction::Pass, 0},
    };
    const FieldCheckContext c = context();
    for (const auto &k : cases) {
        const OkAction action = okActionFor(k.type, QString::fromLatin1(k.text), c);
        EXPECT_EQ(action.kind, k.kind) << "type " << int(k.type) << " '" << k.text << "'";
        EXPECT_EQ(action.message, k.message) << "type " << int(k.type);
    }
    // A comma refusal carries its own text in literal instead of a message number.
    const OkAction comma = okActionFor(ExistFileType, "a,b.img", c);
    EXPECT_EQ(comma.kind, OkAction::Refuse);
    EXPECT_TRUE(comma.literal.contains("comma"));
    // Both create-file types refuse a wildcard with the very text that wildcardRefusedMessage
    // gives.
    for (auto type : {NoExistFileType, NewFileType}) {
        const OkAction wildcard = okActionFor(type, "*.img", c);
        EXPECT_EQ(wildcard.kind, OkAction::Refuse);
        EXPECT_EQ(wildcard.literal, wildcardRefusedMessage());
    }
}

// The refusals of a comma and of a wildcard speak the interface language.
TEST(FieldTypes, RefusalsInTheInterfaceLanguage) {
    const struct {
        const char *language;
        const char *comma;
        const char *wildcard;
    } cases[] = {
        {"English", "A comma is not allowed", "may not hold the wildcards \"*\" or \"?\""},
        {"French", "Une virgule n'est pas admise", "ne peut pas contenir les caractères génériques \"*\" ou \"?\""},
        {"Spanish", "No se admite una coma", "no puede contener los comodines \"*\" o \"?\""},
    };
    // The comma text is checked as a prefix, and the wildcard text only as a part of its message.
    for (const auto &c : cases) {
        SetLanguageOffset(QString::fromLatin1(c.language));
        EXPECT_TRUE(commaRefusedMessage().startsWith(QString::fromUtf8(c.comma))) << c.language;
        EXPECT_TRUE(wildcardRefusedMessage().contains(QString::fromUtf8(c.wildcard))) << c.language;
    }
    // English is restored so that tests run after this one see it.
    SetLanguageOffset(QStringLiteral("English"));
}

TEST(FieldTypes, BrowseAndDropDownByType) {
    // The drop-down types, YesNoType and ListType, get no browse button; EGAtype, DataMaxType and
    // CropType do.
    for (auto t : {StringType, IntegerType, RealType, YesNoType, ListType}) EXPECT_FALSE(hasBrowse(t));
    for (auto t : {FileType, EGAtype, CropType, MultiFileType, DataMaxType}) EXPECT_TRUE(hasBrowse(t));
    EXPECT_TRUE(hasDropDown(YesNoType));
    EXPECT_TRUE(hasDropDown(ListType));
    EXPECT_FALSE(hasDropDown(StringType));
    // Green is RGB 0,127,0, not full green.
    EXPECT_EQ(fieldColourRgb(FieldColour::Green), QColor(0, 127, 0));
}

}  // namespace VELDRA_TEST_FILE
