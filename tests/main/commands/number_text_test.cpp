#include "commands/number_text.h"

#include <gtest/gtest.h>

using namespace veldra::commands;

TEST(LeadingNumber, ReadsUpToTheFirstCharacterThatCannotContinue) {
  struct Case {
    const char *text;
    double value;
  } cases[] = {
      {"", 0},          {"abc", 0},       {" 12abc", 12},  {"-3", -3},       {"+4.5", 4.5},
      {"1 2", 12},      {"\t7\n", 7},     {"2.5", 2.5},    {".5", 0.5},      {"1E3", 1000},
      {"1e-2x", 0.01},  {"2D2", 200},     {"3E", 3},       {"&H1F", 31},     {"&o17", 15},
      {"1,5", 1},       {"-", 0},         {"12.", 12},     {"- 3", -3},      {"x12", 0},
  };
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(WholeNumber, AcceptsOnlyOneNumber) {
  struct Case {
    const char *text;
    bool number;
    double value;
  } cases[] = {
      {"12", true, 12},   {" -12 ", true, -12}, {"2.50", true, 2.5}, {"1e3", true, 1000}, {"", false, 0},
      {"1.0.0", false, 0}, {"1,5", false, 0},   {"12a", false, 0},   {".", false, 0},     {"1e", false, 0},
      {"007", true, 7},
  };
  for (const auto &c : cases) {
    const auto value = wholeNumber(QString::fromLatin1(c.text));
    EXPECT_EQ(value.has_value(), c.number) << c.text;
    if (value) {
      EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
  }
}

TEST(RoundToInt16, HalvesGoToTheEvenNeighbourAndOverflowFails) {
  EXPECT_EQ(roundToInt16(2.5), 2);
  EXPECT_EQ(roundToInt16(3.5), 4);
  EXPECT_EQ(roundToInt16(-2.5), -2);
  EXPECT_EQ(roundToInt16(0.5), 0);
  EXPECT_EQ(roundToInt16(32767.4), 32767);
  EXPECT_EQ(roundToInt16(-32768), -32768);
  EXPECT_FALSE(roundToInt16(32767.5));
  EXPECT_FALSE(roundToInt16(-32769));
  EXPECT_EQ(roundToByte(255.4), 255);
  EXPECT_FALSE(roundToByte(-1));
  EXPECT_FALSE(roundToByte(256));
}

TEST(StandardText, PlainDigitsWithPointAndShortestFraction) {
  EXPECT_EQ(standardText(-12), "-12");
  EXPECT_EQ(standardText(7), "7");
  EXPECT_EQ(standardText(2.5f), "2.5");
  EXPECT_EQ(standardText(0.1f), "0.1");
  EXPECT_EQ(standardText(100000.0f), "100000");
  EXPECT_EQ(standardText(-0.25f), "-0.25");
  EXPECT_EQ(standardText(0.0f), "0");
  EXPECT_EQ(standardText(1e20f), "1E+20");
  // Every text reads back to the same single precision value.
  for (float v : {3.14159f, 1e-3f, 123456.78f, 1.5e-7f, 3e30f})
    EXPECT_EQ(static_cast<float>(leadingNumber(standardText(v))), v) << standardText(v).toStdString();
}
