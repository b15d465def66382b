// The eight colour schemes that colour classes: their names, the choice
// lists of the parameter dialog, the pattern and levels of the mixed palette
// and the clamping of colour components.
//
// Two places colour with these schemes by rules of their own: the legend of
// a data map colours classes 1..N, the colour-table editor colours the
// selected grid rows 0..n. Each keeps its own arithmetic; what they share
// stands here.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The schemes by their choice number (the first character of ClrScheme).
enum class ColourScheme {
    BlackToWhite = 1,
    WhiteToBlack = 2,
    RedToGreen = 3,
    RedToBlue = 4,
    RedAndBlue = 5,
    BrightRedAndBlue = 6,
    BlueToGreenToRed = 7,
    MixedPalette = 8,
};

constexpr int kColourSchemeCount = 8;

// Text ids of the scheme names in choice order 1..8. Blue to Green to Red
// (choice 7) is text 6508 and Mixed Palette (choice 8) text 6507.
constexpr std::array<qint16, kColourSchemeCount> kColourSchemeTextIds = {
    6501, 6502, 6503, 6504, 6505, 6506, 6508, 6507};

// The name of a scheme in the interface language. May throw LanguageError.
QString ColourSchemeName(ColourScheme scheme);

// The scheme that a ClrScheme value selects: its first character "1" to
// "8"; any other value (empty too) selects Red to Green.
ColourScheme ColourSchemeFromChoice(const QString &clrScheme);

// "1 Black to White,2 White to Black,...,7 Blue to Green to Red,8 Mixed
// Palette" in the interface language: the choices of the colour-scheme
// field. May throw LanguageError.
QString ColorSchemeChoices();

// "1 FULL,2 UPPER" in the interface language (texts 4363 and 4364): the
// choices of the legend-range field. May throw LanguageError.
QString LegendRangeChoices();

// Text ids of the legend ranges in choice order 1..2: FULL, UPPER.
constexpr std::array<qint16, 2> kLegendRangeTextIds = {4363, 4364};

// Whether a LegRange value selects the UPPER labels ("< upper bound"): its
// first character is "2". Anything else is the FULL style.
bool IsUpperLegendRange(const QString &legRange);

// One colour as three components 0..255.
struct SchemeColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const SchemeColour &, const SchemeColour &) = default;
};

// The mixed palette: seven triples of on/off flags for red, green and blue,
// read three digits at a time, and three intensity levels.
inline constexpr char kMixedPalettePattern[] = "001010100101110011111";
constexpr int kMixedPaletteTriples = 7;
constexpr std::array<int, 3> kMixedPaletteLevels = {128, 192, 255};

// The colour at `position` (0 for the first coloured class or row): triple
// number position mod 7 at level number position mod 3, each component its
// flag times the level. The sequence repeats every 21 positions.
SchemeColour MixedPaletteColour(int position);

// A colour component kept within 0..255: above 255 gives 255, below 0 gives
// 0, anything else stays as it is (fractions too).
template <typename Number>
constexpr Number ClampColourComponent(Number value) {
    if (value > Number(255)) return Number(255);
    if (value < Number(0)) return Number(0);
    return value;
}
