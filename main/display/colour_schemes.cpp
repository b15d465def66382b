/*
 * Maps colour-scheme choice numbers to their names and choice lists, reads the scheme and
 * legend-range choices from stored values, and computes mixed-palette colours from the flag
 * pattern and levels.
 */
#include "display/colour_schemes.h"

#include "core/language.h"

QString ColourSchemeName(ColourScheme scheme) {
    // Choice 1 is index 0, so choice 7 takes text 6508.
    return GetText(kColourSchemeTextIds[static_cast<std::size_t>(static_cast<int>(scheme) - 1)]);
}

ColourScheme ColourSchemeFromChoice(const QString &clrScheme) {
    if (clrScheme.isEmpty()) return ColourScheme::RedToGreen;
    const QChar first = clrScheme.front();
    if (first < u'1' || first > u'8') return ColourScheme::RedToGreen;
    // The digit's value is the scheme number: "5..." gives RedAndBlue.
    return static_cast<ColourScheme>(first.unicode() - u'0');
}

QString ColorSchemeChoices() {
    QString choices;
    for (int number = 1; number <= kColourSchemeCount; ++number) {
        if (number > 1) choices += u',';
        choices += QString::number(number) + u' ' + ColourSchemeName(static_cast<ColourScheme>(number));
    }
    return choices;
}

QString LegendRangeChoices() {
    return QStringLiteral("1 ") + GetText(kLegendRangeTextIds[0]) + QStringLiteral(",2 ") +
           GetText(kLegendRangeTextIds[1]);
}

bool IsUpperLegendRange(const QString &legRange) { return legRange.startsWith(u'2'); }

SchemeColour MixedPaletteColour(int position) {
    const int triple = position % kMixedPaletteTriples;
    // Position 4 takes triple 4 ("110") at level 4 mod 3 = 1, which is 192, giving (192, 192, 0).
    const int level = kMixedPaletteLevels[static_cast<std::size_t>(position % 3)];
    const char *flags = kMixedPalettePattern + 3 * triple;
    return {(flags[0] - '0') * level, (flags[1] - '0') * level, (flags[2] - '0') * level};
}
