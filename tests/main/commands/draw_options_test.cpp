// The option sets of the Draw group: their rows, saved keys and first-row
// rule, the parameter texts they build, the fixed four classes of the
// quartiles and the answer letters of the map-drawing sets.
#include "display/draw_options.h"

#include "command_fixture.h"

#include "commands/options_form.h"
#include "commands/picker_choices.h"
#include "core/language.h"
#include "core/parameters.h"
#include "named_command.h"

#include <QStringList>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

class DrawSets : public CommandBench {};

// Every key that any Draw set in the table below saves. The key loop of the first test checks each
// one both ways, so a set that stored another set's key fails as surely as one that missed its
// own.
const char *const kEveryDrawKey[] = {"PointColor",
                                     "PointSize",
                                     "PointStyle",
                                     "LineColor",
                                     "LineStyle",
                                     "FloodColor",
                                     "FloodStyle",
                                     "TextColor",
                                     "NrOfCategories",
                                     "ColorTableImageMin",
                                     "ColorTableImageMax",
                                     "DrawCoords",
                                     "TextFont",
                                     "TextString",
                                     "MapName",
                                     "DatName",
                                     "DatField",
                                     "DatColors",
                                     "BmpName",
                                     "ClrName",
                                     "LegDataMin",
                                     "LegDataMax",
                                     "ClrScheme",
                                     "LegRange",
                                     "MapPriFeature",
                                     "MapSecFeature",
                                     "MapAppend"};

TEST_F(DrawSets, EverySetHasItsRowsKeysAndFirstRowRule) {
    const QString coords = QStringLiteral("Coordinates (or use cursor)");
    const QString font = QStringLiteral("Text font");
    const QString colour = QStringLiteral("Text color");
    // The legend sets built on a class count share these prompts. Percentiles differs only in the
    // range of its first prompt, and Quartiles drops the first row entirely.
    const QStringList byCount = {"Number of categories [2-255]",
                                 "Min value (optional)",
                                 "Max value (optional)",
                                 "Color Scheme",
                                 "Legend Range (1 FULL or 2 UPPER)",
                                 font,
                                 colour,
                                 coords};
    QStringList percentiles = byCount;
    percentiles[0] = "Number of categories [2-100]";
    // Keys are compared with contains, so their order need not follow the prompts: LegRange is
    // listed last although its row is fifth.
    const QStringList byCountKeys = {
        "NrOfCategories", "LegDataMin", "LegDataMax", "ClrScheme", "TextFont", "TextColor", "DrawCoords", "LegRange"};
    // Map Line and Map Region share these rows and keys; Map Point has point colour, size and
    // symbol rows where these have line colour and style.
    const QStringList mapLine = {"Map file",
                                 "Line color",
                                 "Line style",
                                 "Primary feature name",
                                 "Secondary feature name",
                                 "Append if file exists (y/n)?",
                                 coords};
    const QStringList mapLineKeys = {
        "MapName", "LineColor", "LineStyle", "MapPriFeature", "MapSecFeature", "MapAppend", "DrawCoords"};
    // Draw Region repeats Draw Line's rows exactly. The sets whose first row is a file are the
    // legend from a file, the colour bar and the bitmap.
    const struct {
        const char *name;
        QStringList prompts;
        std::vector<OptionTypeCode> types;
        QStringList savedKeys;
        bool firstRowIsFile;
        bool fields;
    } cases[] = {
        {"Draw Point",
         {"Point color", "Point size", "Point symbol", coords},
         {EGAtype, IntegerType, PointType, StringType},
         {"PointColor", "PointSize", "PointStyle", "DrawCoords"},
         false,
         false},
        {"Draw Line",
         {"Line color", "Line style", coords},
         {EGAtype, LineType, StringType},
         {"LineColor", "LineStyle", "DrawCoords"},
         false,
         false},
        {"Draw Region",
         {"Line color", "Line style", coords},
         {EGAtype, LineType, StringType},
         {"LineColor", "LineStyle", "DrawCoords"},
         false,
         false},
        {"Draw Box",
         {"Line color", "Line style", "Fill color", "Fill style", coords},
         {EGAtype, LineType, EGAtype, FillType, StringType},
         {"LineColor", "LineStyle", "FloodColor", "FloodStyle", "DrawCoords"},
         false,
         false},
        {"Draw Text",
         {font, colour, "Text String", coords},
         {FontType, EGAtype, StringType, StringType},
         {"TextFont", "TextColor", "TextString", "DrawCoords"},
         false,
         false},
        {"Draw Fill",
         {"Line color to fill to", "Fill color", "Fill style", coords},
         {EGAtype, EGAtype, FillType, StringType},
         {"LineColor", "FloodColor", "FloodStyle", "DrawCoords"},
         false,
         false},
        {"Draw Labels",
         {"Map file", "Data File (optional)", "Data field (optional)", font, colour},
         {ExistFileType, ExistFileType, CropType, FontType, EGAtype},
         {"MapName", "DatName", "DatField", "TextFont", "TextColor"},
         false,
         true},
        {"Draw Legend From Existing File",
         {"Data color table or legend file (optional)", font, colour, coords},
         {ExistFileType, FontType, EGAtype, StringType},
         {"DatColors", "TextFont", "TextColor", "DrawCoords"},
         true,
         false},
        {"Draw Legend Equal Intervals",
         byCount,
         {IntegerType, DataMinType, DataMaxType, ListType, ListType, FontType, EGAtype, StringType},
         byCountKeys,
         false,
         false},
        {"Draw Legend Logarithmic",
         byCount,
         {IntegerType, DataMinType, DataMaxType, ListType, ListType, FontType, EGAtype, StringType},
         byCountKeys,
         false,
         false},
        {"Draw Legend Percentiles",
         percentiles,
         {IntegerType, DataMinType, DataMaxType, ListType, ListType, FontType, EGAtype, StringType},
         byCountKeys,
         false,
         false},
        {"Draw Legend Quartiles",
         byCount.mid(1),
         {DataMinType, DataMaxType, ListType, ListType, FontType, EGAtype, StringType},
         {"LegDataMin", "LegDataMax", "ClrScheme", "TextFont", "TextColor", "DrawCoords", "LegRange"},
         false,
         false},
        {"Draw Legend Unique Values",
         {"Color Scheme", font, colour, coords},
         {ListType, FontType, EGAtype, StringType},
         {"ClrScheme", "TextFont", "TextColor", "DrawCoords"},
         false,
         false},
        {"Draw Colorbar",
         {"Color table", font, colour, "Minimum value (0-255)", "Maximum value (0-255)", coords},
         {ExistFileType, FontType, EGAtype, IntegerType, IntegerType, StringType},
         {"ClrName", "TextFont", "TextColor", "ColorTableImageMin", "ColorTableImageMax", "DrawCoords"},
         true,
         false},
        {"Draw Bitmap", {"Bitmap file", coords}, {ExistFileType, StringType}, {"BmpName", "DrawCoords"}, true, false},
        {"Draw Map Point",
         {"Map file",
          "Point color",
          "Point size",
          "Point symbol",
          "Primary feature name",
          "Secondary feature name",
          "Append if file exists (y/n)?",
          coords},
         {AnyFileType, EGAtype, IntegerType, PointType, StringType, StringType, YesNoType, StringType},
         {"MapName",
          "PointColor",
          "PointSize",
          "PointStyle",
          "MapPriFeature",
          "MapSecFeature",
          "MapAppend",
          "DrawCoords"},
         false,
         false},
        {"Draw Map Line",
         mapLine,
         {AnyFileType, EGAtype, LineType, StringType, StringType, YesNoType, StringType},
         mapLineKeys,
         false,
         false},
        {"Draw Map Region",
         mapLine,
         {AnyFileType, EGAtype, LineType, StringType, StringType, YesNoType, StringType},
         mapLineKeys,
         false,
         false},
    };
    // SCOPED_TRACE labels each failure with the command name, since all cases share one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenSettingsStore()->clear();
        // Starting from the opposite value means the field1isFile check passes only if
        // SelectOptions sets the rule.
        SetField1isFile(!c.firstRowIsFile);  // each set decides the rule itself
        // FieldListKind starts as "Rows"; only Draw Labels is expected to turn it into "Fields".
        FieldListKind = QStringLiteral("Rows");
        // With pressOk false and pressSave true the form ends cancelled, and SelectOptions is
        // expected to give no value.
        pressOk = false;
        pressSave = true;
        // No user edits: each row keeps the text the set filled in.
        user = nullptr;
        EXPECT_FALSE(SelectOptions(NamedCall(QString::fromLatin1(c.name))));
        EXPECT_EQ(prompts(), c.prompts);
        // Row types are checked by index for as many rows as the case lists; the prompt comparison
        // above already fixes the row count.
        for (std::size_t k = 0; k < c.types.size(); ++k) EXPECT_EQ(FormOpts().rows[k].type, c.types[k]) << k;
        EXPECT_EQ(FormOpts().field1isFile, c.firstRowIsFile);
        EXPECT_EQ(FieldListKind == u"Fields", c.fields);
        // Saved although cancelled, exactly the set's keys.
        for (const char *key : kEveryDrawKey)
            EXPECT_EQ(stored(key) != u"<none>", c.savedKeys.contains(QLatin1String(key))) << key;
    }
}

TEST_F(DrawSets, SchemeAndRangeRowsOfferTheirChoices) {
    pressOk = false;
    EXPECT_FALSE(SelectOptions(NamedCall(QStringLiteral("Draw Legend Equal Intervals"))));
    // Equal Intervals uses the byCount rows, so rows 3 and 4 are the Color Scheme and Legend Range
    // lists.
    EXPECT_EQ(FormOpts().rows[3].listItems,
              QStringList({"1 Black to White",
                           "2 White to Black",
                           "3 Red to Green",
                           "4 Red to Blue",
                           "5 Red and Blue",
                           "6 Bright Red and Blue",
                           "7 Blue to Green to Red",
                           "8 Mixed Palette"}));
    EXPECT_EQ(FormOpts().rows[4].listItems, QStringList({"1 FULL", "2 UPPER"}));
}

// Point colour, size and style are read as whole numbers, while DrawCoords keeps the coordinate
// text as typed.
TEST_F(DrawSets, PointCoordinatesRunOnAsTheLastValues) {
    // Row 3 is the coordinates row, and its text "100,200" holds a comma. The parameter text joins
    // the rows with commas, so the coordinates come out as its fourth and fifth values.
    type({{0, "4"}, {1, "10"}, {2, "1"}, {3, "100,200"}});
    EXPECT_TRUE(SelectOptions(NamedCall(QStringLiteral("Draw Point"))));
    EXPECT_EQ(CurrentParameters, QStringLiteral("4,10,1,100,200"));
    EXPECT_EQ(PointColor, 4);
    EXPECT_EQ(PointSize, 10);
    EXPECT_EQ(PointStyle, 1);
    EXPECT_EQ(DrawCoords, QStringLiteral("100,200"));
}

TEST_F(DrawSets, QuartilesAlwaysHaveFourClasses) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // NrOfCategories starts at 9 each time, so ending at 4 after both OK and cancel shows that
        // the set forces it rather than keeping the old value.
        NrOfCategories = 9;
        pressOk = ok;
        EXPECT_EQ(SelectOptions(NamedCall(QStringLiteral("Draw Legend Quartiles"))).has_value(), ok);
        EXPECT_EQ(NrOfCategories, 4);
        // Seven rows: the class count row of the other legend sets is absent.
        EXPECT_EQ(prompts().size(), 7);
    }
    // Not a value of its parameter text.
    pressOk = true;
    // Rows 0 and 1 are the min and max values here, so a parameter text opening with "1,9," shows
    // that no class count stands before them.
    type({{0, "1"}, {1, "9"}});
    EXPECT_TRUE(SelectOptions(NamedCall(QStringLiteral("Draw Legend Quartiles"))));
    EXPECT_TRUE(CurrentParameters.startsWith(QStringLiteral("1,9,"))) << CurrentParameters.toStdString();
}

// The append row shows the language's letter and MapAppend ends as "Y" or
// "N"; the parameter text keeps the answer as given.
TEST_F(DrawSets, AppendAnswerBecomesALetter) {
    struct English {
        // The destructor restores English however the test ends, so later tests do not inherit the
        // last case's language.
        ~English() { SetLanguageOffset(QStringLiteral("English")); }
    } english;
    // The same answer can give different letters: "o" is yes in French but no in English, "y" is
    // yes in French too, and answers such as "x" become "N".
    const struct {
        const char *language;
        const char *answer;
        const char *letter;
    } cases[] = {
        {"English", "N", "N"},
        {"English", "y", "Y"},
        {"English", "yes", "Y"},
        {"English", "o", "N"},
        {"French", "o", "Y"},
        {"French", "Oui", "Y"},
        {"French", "y", "Y"},
        {"French", "n", "N"},
        {"Spanish", "s", "Y"},
        {"Spanish", "x", "N"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.answer);
        SetLanguageOffset(QString::fromLatin1(c.language));
        // MapAppend is reset to "Y" before each case, so the text the row shows does not depend on
        // the previous case's letter.
        MapAppend = QStringLiteral("Y");
        QString shown;
        user = [&shown, &c](OptionsForm &form) {
            // Row 6 is the append row, the seventh prompt of Draw Map Point.
            shown = form.rows[6].text;
            form.rows[6].text = QString::fromLatin1(c.answer);
        };
        EXPECT_TRUE(SelectOptions(NamedCall(QStringLiteral("Draw Map Point"))));
        EXPECT_EQ(shown, GetText(8870));
        EXPECT_EQ(MapAppend, QString::fromLatin1(c.letter));
        // Each row before the append row holds one value, so the answer is the seventh value of
        // the parameter text and is read back exactly as typed.
        EXPECT_EQ(GetOptionValue(7), QString::fromLatin1(c.answer));
    }
}

TEST_F(DrawSets, OtherNamesAreReported) {
    // A name that differs only in letter case, or a bare group prefix, matches no set.
    for (const char *name : {"Draw point", "Draw Map line", "Draw Legend"}) {
        SCOPED_TRACE(name);
        reports().clear();
        dialogShown = 0;
        // SelectResult starts true so the later check proves SelectOptions clears it for an
        // unknown name; dialogShown starts at 0 to prove that no form opened.
        SelectResult = true;
        EXPECT_FALSE(SelectOptions(NamedCall(QString::fromLatin1(name))));
        EXPECT_FALSE(SelectResult);
        EXPECT_EQ(dialogShown, 0);
        ASSERT_EQ(reports().size(), 1u);
        // The single report is text 8363 followed directly by the name as given.
        EXPECT_EQ(reports()[0].message, GetText(8363) + name);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
