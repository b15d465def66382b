// The legend model: colour schemes, class labels, the classification types
// and the legend definition files, checked against worked examples.
#include "display/class_table.h"
#include "display/colour_schemes.h"
#include "display/legend_classes.h"
#include "display/legend_colours.h"
#include "display/legend_file.h"
#include "display/mvd_dll.h"
#include "display_fixture.h"

#include "core/language.h"
#include "core/parameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

using Rgb = std::array<int, 3>;

// Builds N + 1 default entries, lets PopulateColorTable colour them for the scheme and returns
// every entry's RGB in order, so the last triple is the closing entry after the N classes.
std::vector<Rgb> coloured(int N, ColourScheme scheme) {
    engine::ClassTable table;
    table.entries.assign(std::size_t(N + 1), engine::ColorTableEntry{});
    PopulateColorTable(table, N, scheme);
    std::vector<Rgb> colours;
    for (const auto &e : table.entries) colours.push_back({e.Red, e.Green, e.Blue});
    return colours;
}

// The data of a load, as DataLoad leaves it.
void loaded(const QList<float> &values, bool missing = false) {
    DataValues = values;
    DataValueMissing = missing;
    // Starting from the extremes lets the first kept value set both; with no kept value they stay
    // at 1e30 and -1e30.
    DataValueMin = 1e30f;
    DataValueMax = -1e30f;
    for (float v : values) {
        // Values at or below -9999 are missing, as in the unique-values case where -9999 stays out
        // of the range.
        if (v <= -9999) continue;
        DataValueMin = std::min(DataValueMin, v);
        DataValueMax = std::max(DataValueMax, v);
    }
    // A fifth of the range: {0, 25, 50, 100} gives 20 here, which CreateColorTableFrom replaces
    // with 25 for four classes.
    DataValueInterval = (DataValueMax - DataValueMin) / 5;
}

// The defaulted equality lets whole vectors of class bounds be compared in one EXPECT_EQ.
struct Bounds {
    float from, to;
    bool operator==(const Bounds &) const = default;
};

// Reads the shared table after a call, closing entry included.
std::vector<Bounds> bounds() {
    std::vector<Bounds> b;
    for (const auto &e : ClassTable().entries) b.push_back({e.From, e.To});
    return b;
}

QStringList labels() {
    QStringList l;
    for (const auto &e : ClassTable().entries) l.append(QString::fromStdString(e.Legend));
    return l;
}

// SetUp empties the shared class table and sets the range and scheme texts, so each test starts
// from the same legend settings; the tests read shown_.list for the messages shown.
class Legend : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        ClassTable() = {};
        LegRange = QStringLiteral("1 FULL");
        ClrScheme = QStringLiteral("3");
    }
    ShownMessages shown_;
};

}  // namespace

TEST(LegendColours, ColourTheClassesAsTheWorkedExamples) {
    struct Case {
        ColourScheme scheme;
        int N;
        // In these cases the closing entry is (255, 0, 0) for the two grey schemes and white for
        // the rest.
        std::vector<Rgb> colours;  // classes 1..N and the closing entry
    } cases[] = {
        {ColourScheme::BlackToWhite,
         5,
         {{49, 49, 49}, {99, 99, 99}, {149, 149, 149}, {199, 199, 199}, {250, 250, 250}, {255, 0, 0}}},
        {ColourScheme::BlackToWhite, 1, {{254, 254, 254}, {255, 0, 0}}},
        {ColourScheme::WhiteToBlack,
         5,
         {{255, 255, 255}, {204, 204, 204}, {153, 153, 153}, {102, 102, 102}, {51, 51, 51}, {255, 0, 0}}},
        {ColourScheme::RedToGreen,
         5,
         {{127, 0, 0}, {191, 128, 0}, {255, 255, 0}, {127, 191, 0}, {0, 127, 0}, {255, 255, 255}}},
        {ColourScheme::RedToGreen, 4, {{127, 0, 0}, {212, 171, 0}, {255, 255, 0}, {84, 170, 0}, {255, 255, 255}}},
        {ColourScheme::RedToBlue,
         5,
         {{150, 0, 0}, {202, 100, 128}, {255, 200, 255}, {128, 100, 202}, {0, 0, 150}, {255, 255, 255}}},
        {ColourScheme::RedAndBlue,
         5,
         {{150, 0, 0}, {202, 100, 128}, {127, 200, 255}, {0, 100, 202}, {0, 0, 150}, {255, 255, 255}}},
        {ColourScheme::BrightRedAndBlue,
         5,
         {{255, 0, 0}, {191, 0, 63}, {127, 0, 127}, {63, 0, 191}, {0, 0, 255}, {255, 255, 255}}},
        {ColourScheme::BrightRedAndBlue, 2, {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}}},
        {ColourScheme::BlueToGreenToRed,
         8,
         {{0, 0, 255},
          {0, 127, 255},
          {0, 255, 127},
          {0, 255, 0},
          {127, 255, 0},
          {255, 255, 0},
          {255, 127, 0},
          {255, 0, 0},
          {255, 255, 255}}},
        // Too few classes for a step: the first colour, and the last for a
        // second class (the arithmetic would divide by zero).
        {ColourScheme::RedToGreen, 1, {{127, 0, 0}, {255, 255, 255}}},
        {ColourScheme::RedToBlue, 1, {{150, 0, 0}, {255, 255, 255}}},
        {ColourScheme::RedToBlue, 2, {{150, 0, 0}, {0, 0, 150}, {255, 255, 255}}},
        {ColourScheme::RedAndBlue, 2, {{150, 0, 0}, {0, 0, 150}, {255, 255, 255}}},
    };
    // The scheme number and N are printed with any mismatch; every colour of the table is
    // compared.
    for (const Case &c : cases) EXPECT_EQ(coloured(c.N, c.scheme), c.colours) << int(c.scheme) << " N=" << c.N;
    // Only entries 0, 3, 7, 8 and 9 of the mixed palette are checked.
    const auto mixed = coloured(10, ColourScheme::MixedPalette);
    EXPECT_EQ(mixed[0], (Rgb{0, 0, 128}));
    EXPECT_EQ(mixed[3], (Rgb{128, 0, 128}));
    EXPECT_EQ(mixed[7], (Rgb{0, 0, 192}));
    EXPECT_EQ(mixed[8], (Rgb{0, 255, 0}));
    EXPECT_EQ(mixed[9], (Rgb{128, 0, 0}));
}

// 0..100 in four classes gives steps of 25; the fifth entry {100, 100} closes the table with an
// empty label.
TEST_F(Legend, EqualIntervalsOfZeroToHundred) {
    loaded({0, 25, 50, 100});
    LegType = QStringLiteral("1");
    NrOfCategories = 4;
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{0, 25}, {25, 50}, {50, 75}, {75, 100}, {100, 100}}));
    EXPECT_FLOAT_EQ(DataValueInterval, 25);
    // Compared character for character, including the leading blank of " 0".
    EXPECT_EQ(labels(), (QStringList{" 0 to 25", "25 to 50", "50 to 75", "75 to 100", ""}));
    LegRange = QStringLiteral("2 UPPER");
    // PopulateLegendKey only rewrites the labels: the first class keeps its "from to" form, later
    // ones become "< upper".
    PopulateLegendKey();
    EXPECT_EQ(labels().mid(0, 4), (QStringList{" 0 to 25", "< 50", "< 75", "< 100"}));
    EXPECT_TRUE(shown_.list.isEmpty());

    // Type 1 and four classes carry over: 8 / 4 gives steps of 2, labelled with one decimal as
    // "2.0", while the first bound stays " 0".
    loaded({0, 8});
    LegRange = QStringLiteral("1");
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(labels().mid(0, 4), (QStringList{" 0 to 2.0", "2.0 to 4.0", "4.0 to 6.0", "6.0 to 8.0"}));
}

TEST_F(Legend, OutOfRangeCountsAndUnknownTypesFallBackToTenWithAMessage) {
    loaded({0, 100});
    LegType = QStringLiteral("1");
    // 300 classes are out of range: the count falls back to 10 with message 8365.
    NrOfCategories = 300;
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(NrOfCategories, 10);
    // Ten classes plus the closing entry.
    EXPECT_EQ(ClassTable().entries.size(), 11u);
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(shown_.list[0].text, GetText(8365));

    // An unknown type also falls back to ten classes, even though 3 were asked, and adds a second
    // message.
    LegType = QStringLiteral("7");
    NrOfCategories = 3;
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(NrOfCategories, 10);
    ASSERT_EQ(shown_.list.size(), 2);
    EXPECT_EQ(shown_.list[1].text, GetText(8367));
}

TEST_F(Legend, UniqueValuesLeaveOutMissingAndRefuseMoreThan255) {
    // 3, 1, 3, 2 become the sorted distinct classes 1, 2, 3; with the missing flag on, -9999 gets
    // a last entry labelled with text 7700.
    loaded({3, 1, 3, -9999, 2}, true);
    LegType = QStringLiteral("2");
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(NrOfCategories, 3);
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{1, 1}, {2, 2}, {3, 3}, {-9999, -9999}}));
    EXPECT_EQ(labels(), (QStringList{" 1", " 2", " 3", GetText(7700)}));

    loaded({5, -3});
    ASSERT_TRUE(CreateColorTableFrom());
    // Positive labels carry a leading blank and negative ones the minus sign in its place: "-3"
    // and " 5".
    EXPECT_EQ(labels().mid(0, 2), (QStringList{"-3", " 5"}));

    QList<float> many;
    // 256 distinct values are one more than 255, so the call fails and the message carries the
    // label of the unique-values function.
    for (int i = 0; i < 256; ++i) many.append(float(i));
    loaded(many);
    EXPECT_FALSE(CreateColorTableFrom());
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("Legend.CreateUniqueValuesLegend")));
}

TEST_F(Legend, QuartilesAndPercentilesTakeTheValuesAtTheirPositions) {
    // The values arrive in descending order; the bounds 1, 4, 6, 8, 11 follow the sorted data.
    loaded({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    LegType = QStringLiteral("4");
    NrOfCategories = 9;  // quartiles take 4 whatever is asked
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{1, 4}, {4, 6}, {6, 8}, {8, 11}, {11, 11}}));
    EXPECT_EQ(labels().mid(0, 4), (QStringList{" 0% to  25%", " 25% to  50%", " 50% to  75%", " 75% to  100%"}));
    // Range 2 turns the quartile labels into "< percent" upper labels.
    LegRange = QStringLiteral("2");
    PopulateLegendKey();
    EXPECT_EQ(labels().mid(0, 4), (QStringList{"< 25%", "< 50%", "< 75%", "< 100%"}));

    // Percentiles with three classes step by 33%, the last label ending at 100%.
    LegType = QStringLiteral("3");
    NrOfCategories = 3;
    LegRange = QStringLiteral("1");
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(labels().mid(0, 3), (QStringList{" 0% to  33%", " 33% to  66%", " 66% to  100%"}));
    // 101 percentile classes are refused: ten are taken and message 8366 is shown first.
    NrOfCategories = 101;
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(NrOfCategories, 10);
    EXPECT_EQ(shown_.list.value(0).text, GetText(8366));
}

TEST_F(Legend, LogarithmicClassesAndARangeItCannotTake) {
    // Three decade classes from the data minimum 0: 0..10, 10..100, 100..1000, then the closing
    // entry.
    loaded({0, 1000});
    LegType = QStringLiteral("5");
    NrOfCategories = 3;
    ASSERT_TRUE(CreateColorTableFrom());
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{0, 10}, {10, 100}, {100, 1000}, {1000, 1000}}));

    // A negative minimum is refused, and the message names the logarithmic function.
    loaded({-5, 1000});
    EXPECT_FALSE(CreateColorTableFrom());
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("Legend.CreateLogarithmicLegend")));
}

// The table is filled by hand and only PopulateLegendKey runs, so the labels come from these
// entries alone.
TEST_F(Legend, UpperLabelOfAClassEndingAtZero) {
    DataValueMin = -10;
    DataValueMax = 0;
    DataValueMissing = false;
    LegType = QStringLiteral("1");
    LegRange = QStringLiteral("2");
    NrOfCategories = 2;
    // Two classes plus the closing entry.
    ClassTable().entries.assign(3, engine::ColorTableEntry{});
    ClassTable().entries[0].From = -10;
    ClassTable().entries[0].To = -5;
    ClassTable().entries[1].From = -5;
    ClassTable().entries[1].To = 0;
    PopulateLegendKey();
    // The upper label of a class ending at 0 reads "<  0", with two blanks.
    EXPECT_EQ(labels().value(1), QStringLiteral("<  0"));
}

// The defaults give five classes of 20 over 0..100 whatever NrOfCategories held.
TEST_F(Legend, DefaultClassesOfFourSquares) {
    loaded({0, 30, 70, 100});
    CreateColorTableFromDefaults();
    EXPECT_EQ(NrOfCategories, 5);
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{0, 20}, {20, 40}, {40, 60}, {60, 80}, {80, 100}}));
    EXPECT_EQ(labels().value(0), QStringLiteral("0 to 20"));
    // The expected colours are written as a + 256 × b: 30 falls in class 20..40 and gives 192 +
    // 256 × 127.
    EXPECT_EQ(DataColorSelect(0, nullptr), 127);
    EXPECT_EQ(DataColorSelect(30, nullptr), 192 + 256 * 127);
    EXPECT_EQ(DataColorSelect(70, nullptr), 127 + 256 * 192);
    EXPECT_EQ(DataColorSelect(100, nullptr), 256 * 127);
    EXPECT_EQ(MissingColor(), -1);  // no Missing entry: missing values stay unfilled

    // Data of one value makes a single class {4, 4}, labelled "4" without "to" and without a
    // leading blank.
    loaded({4, 4});
    CreateColorTableFromDefaults();
    EXPECT_EQ(NrOfCategories, 1);
    EXPECT_EQ(bounds(), (std::vector<Bounds>{{4, 4}}));
    EXPECT_EQ(labels(), QStringList{"4"});
}

TEST_F(Legend, LegendFilesAreRecognisedAndRead) {
    // The lines end in CRLF, and DataMin is left empty on purpose.
    const QString file = writeFile(QStringLiteral("rain.leg"),
                                   "Type=4 Quartiles\r\nColorScheme=6 Bright Red and Blue\r\n"
                                   "LegTitle=Rain, in mm\r\nDataMin=\r\nFont=Arial\r\nTextColor=12\r\n");
    EXPECT_TRUE(ThisIsALegendFile(file));
    // The fixture's data table, a missing file and an empty name are not legend files.
    EXPECT_FALSE(ThisIsALegendFile(table_));
    EXPECT_FALSE(ThisIsALegendFile(path(QStringLiteral("missing.leg"))));
    EXPECT_FALSE(ThisIsALegendFile(QString()));
    // These values are set before loading to show that the file resets them: ten classes, range "1
    // Full" and an empty DataMin.
    LegDataMin = QStringLiteral("5");
    NrOfCategories = 3;
    ASSERT_TRUE(LoadLegendFile(file));
    EXPECT_EQ(LegType, QStringLiteral("4"));
    EXPECT_EQ(ClrScheme, QStringLiteral("6 Bright Red and Blue"));
    EXPECT_EQ(LegTitle, QStringLiteral("Rain"));  // a comma ends the item
    EXPECT_EQ(NrOfCategories, 10);
    EXPECT_EQ(LegRange, QStringLiteral("1 Full"));
    EXPECT_TRUE(LegDataMin.isEmpty());  // "DataMin=" keeps the default
    EXPECT_EQ(TextFont, QStringLiteral("Arial"));
    EXPECT_EQ(TextColor, 12);
    EXPECT_TRUE(shown_.list.isEmpty());

    // Leading blanks are skipped, a quoted item keeps its comma, and the text after the closing
    // quote up to the comma ("x") is dropped.
    EXPECT_EQ(LegendFileItems(QStringLiteral("  \"a,b\" x,c")), (QStringList{"a,b", "c"}));

    // "many" is no number, so loading fails with one message under the loader's label.
    const QString bad = writeFile(QStringLiteral("bad.leg"), "TYPE=1\r\nNrOfCategories=many\r\n");
    EXPECT_FALSE(LoadLegendFile(bad));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list[0].text.contains(QStringLiteral("Legend.LoadLegendFile")));
    const QString empty = writeFile(QStringLiteral("empty.leg"), "");
    EXPECT_FALSE(ThisIsALegendFile(empty));
    // The empty file is refused and reported under the check's own label, as the latest message.
    EXPECT_TRUE(shown_.list.constLast().text.contains(QStringLiteral("Legend.ThisIsALegendFile")));
}

}  // namespace VELDRA_TEST_FILE
