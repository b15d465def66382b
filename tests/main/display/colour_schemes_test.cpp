// The colour schemes' names, choice lists, mixed palette and clamping.
#include "display/colour_schemes.h"
#include "core/language.h"

#include <QScopedValueRollback>
#include <QStringList>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

TEST(ColourSchemes, NamesStandInChoiceOrderWithSevenAndEightCrossed) {
    const QStringList expected = {"Black to White",
                                  "White to Black",
                                  "Red to Green",
                                  "Red to Blue",
                                  "Red and Blue",
                                  "Bright Red and Blue",
                                  "Blue to Green to Red",
                                  "Mixed Palette"};
    // Scheme numbers start at 1, hence the index number - 1 into the expected names.
    for (int number = 1; number <= kColourSchemeCount; ++number)
        EXPECT_EQ(ColourSchemeName(static_cast<ColourScheme>(number)), expected[number - 1]) << number;
    // The text ids of schemes 7 and 8 are crossed, 6508 before 6507, yet the names above still
    // come out in choice order.
    EXPECT_EQ(kColourSchemeTextIds[6], 6508);
    EXPECT_EQ(kColourSchemeTextIds[7], 6507);
}

TEST(ColourSchemes, ChoiceListsInEnglishAndFrench) {
    EXPECT_EQ(ColorSchemeChoices(),
              "1 Black to White,2 White to Black,3 Red to Green,4 Red to Blue,5 Red and Blue,"
              "6 Bright Red and Blue,7 Blue to Green to Red,8 Mixed Palette");
    EXPECT_EQ(LegendRangeChoices(), "1 FULL,2 UPPER");
    // Switches the language offset to French and restores it when the test ends, so later tests
    // see English.
    QScopedValueRollback<qint16> french(LanguageOffset, kOffsetFrench);
    EXPECT_EQ(LegendRangeChoices(), "1 COMPLETE,2 SUPERIEURE");
    EXPECT_TRUE(ColorSchemeChoices().startsWith(QString::fromUtf8("1 Noir à blanc,2 Blanc à noir")));
}

TEST(ColourSchemes, ChoiceSelectsByFirstCharacterElseRedToGreen) {
    const struct {
        const char *value;
        ColourScheme scheme;
    } cases[] = {
        {"1 Black to White", ColourScheme::BlackToWhite},
        {"2", ColourScheme::WhiteToBlack},
        {"7 Blue to Green to Red", ColourScheme::BlueToGreenToRed},
        {"8", ColourScheme::MixedPalette},
        {"Red to Green", ColourScheme::RedToGreen},
        {"Mixed Palette", ColourScheme::RedToGreen},
        {"", ColourScheme::RedToGreen},
        {"0", ColourScheme::RedToGreen},
        {"9", ColourScheme::RedToGreen},
        {" 1", ColourScheme::RedToGreen},
    };
    // Only a leading digit 1 to 8 selects a scheme. A name alone, an empty string, 0, 9 or a
    // leading space all fall back to RedToGreen.
    for (const auto &c : cases) EXPECT_EQ(ColourSchemeFromChoice(QString::fromUtf8(c.value)), c.scheme) << c.value;
}

TEST(ColourSchemes, UpperRangeOnlyWhenTheFirstCharacterIsTwo) {
    EXPECT_TRUE(IsUpperLegendRange("2 UPPER"));
    EXPECT_TRUE(IsUpperLegendRange("2"));
    EXPECT_FALSE(IsUpperLegendRange("1 FULL"));
    EXPECT_FALSE(IsUpperLegendRange("FULL"));
    EXPECT_FALSE(IsUpperLegendRange("UPPER"));
    EXPECT_FALSE(IsUpperLegendRange(""));
    // The first character must be '2' itself; a leading space makes " 2" the full range.
    EXPECT_FALSE(IsUpperLegendRange(" 2"));
}

TEST(ColourSchemes, MixedPaletteCyclesSevenTriplesOverThreeLevels) {
    // Entries seven apart keep a hue at another level, for example position 0 is {0,0,128} and
    // position 7 is {0,0,192}.
    const SchemeColour first[] = {{0, 0, 128},
                                  {0, 192, 0},
                                  {255, 0, 0},
                                  {128, 0, 128},
                                  {192, 192, 0},
                                  {0, 255, 255},
                                  {128, 128, 128},
                                  {0, 0, 192},
                                  {0, 255, 0},
                                  {128, 0, 0}};
    for (int position = 0; position < 10; ++position)
        EXPECT_EQ(MixedPaletteColour(position), first[position]) << position;
    // The palette repeats every 21 positions, so position 21 gives the colour of position 0.
    for (int position = 0; position < 21; ++position)
        EXPECT_EQ(MixedPaletteColour(position + 21), MixedPaletteColour(position)) << position;
    // Within one cycle of 21 no colour comes twice.
    for (int a = 0; a < 21; ++a)
        for (int b = a + 1; b < 21; ++b) EXPECT_NE(MixedPaletteColour(a), MixedPaletteColour(b)) << a << ' ' << b;
}

TEST(ColourSchemes, ClampingKeepsComponentsWithin0To255) {
    const struct {
        double in, out;
    } cases[] = {{-0.5, 0}, {-300, 0}, {0, 0}, {127.75, 127.75}, {255, 255}, {255.25, 255}, {1e9, 255}};
    for (const auto &c : cases) {
        EXPECT_EQ(ClampColourComponent(c.in), c.out) << c.in;
        // The float overload is held to the same cases as the double one.
        EXPECT_EQ(ClampColourComponent(float(c.in)), float(c.out)) << c.in;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
