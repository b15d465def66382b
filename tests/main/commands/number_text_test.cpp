/*
 * Tests the conversions between parameter text and bound variables. fieldLeadingNumber reads the
 * number at the start of a batch field. assignFromField and assignFromText store text into an
 * int16_t, uint8_t, float or QString variable, applying rounding and range checks. standardText
 * and paramText write values back as parameter text.
 */
#include "commands/number_text.h"
#include "commands/param_ref.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

// Blanks are skipped anywhere, so "1 2" gives 12 and "- 3" gives -3. D works as an exponent like
// E, and "&H" and "&o" prefixes read hex and octal, for example "&H1F" is 31. Reading stops at a
// comma, a dangling "3E" gives 3, and no digits give 0.
TEST(FieldLeadingNumber, ReadsUpToTheFirstCharacterThatCannotContinue) {
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},      {"abc", 0},  {" 12abc", 12}, {"-3", -3},      {"+4.5", 4.5}, {"1 2", 12}, {"\t7\n", 7},
        {"2.5", 2.5}, {".5", 0.5}, {"1E3", 1000},  {"1e-2x", 0.01}, {"2D2", 200},  {"3E", 3},   {"&H1F", 31},
        {"&o17", 15}, {"1,5", 1},  {"-", 0},       {"12.", 12},     {"- 3", -3},   {"x12", 0},
    };
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(fieldLeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ParamConversion, FieldsTakeTheLeadingNumberHalvesToEvenAndOverflowFails) {
    struct Case {
        const char *field;
        bool ok;
        int value;
    } cases[] = {
        {"2.5", true, 2},
        {"3.5", true, 4},
        {"-2.5", true, -2},
        {"0.5", true, 0},
        {"32767.4", true, 32767},
        {"-32768", true, -32768},
        {"32767.5", false, 0},
        {"-32769", false, 0},
        {" 12 apples", true, 12},
        {"", true, 0},
    };
    for (const auto &c : cases) {
        int16_t whole = 99;
        QString error;
        EXPECT_EQ(assignFromField(&whole, c.field, &error), c.ok) << c.field;
        EXPECT_EQ(whole, c.ok ? c.value : 99) << c.field;
        if (!c.ok) {
            EXPECT_EQ(error, "Overflow");
        }
    }
    // uint8_t accepts 0 to 255; a failed assignment keeps the previous 255.
    uint8_t small = 9;
    QString error;
    EXPECT_TRUE(assignFromField(&small, "255.4", &error));
    EXPECT_EQ(small, 255);
    EXPECT_FALSE(assignFromField(&small, "-1", &error));
    EXPECT_FALSE(assignFromField(&small, "256", &error));
    EXPECT_EQ(small, 255);
    float single = 0;
    EXPECT_TRUE(assignFromField(&single, "1.5e2x", &error));
    EXPECT_FLOAT_EQ(single, 150.f);
    QString text;
    // A QString takes the text as it stands, blanks included.
    EXPECT_TRUE(assignFromField(&text, " as it stands ", &error));
    EXPECT_EQ(text, " as it stands ");
}

// Typed text must be a single number apart from surrounding blanks. Trailing letters, a comma or
// empty text give "Type mismatch", although a field would take the leading number; out-of-range
// values still give "Overflow".
TEST(ParamConversion, TypedTextMustBeOneNumber) {
    struct Case {
        const char *typed;
        const char *error;
        int value;
    } cases[] = {
        {"007", "", 7},
        {" -12 ", "", -12},
        {"2.5", "", 2},
        {"1e3", "", 1000},
        {"", "Type mismatch", 0},
        {"1,5", "Type mismatch", 0},
        {"12a", "Type mismatch", 0},
        {"%N%", "Type mismatch", 0},
        {"40000", "Overflow", 0},
    };
    for (const auto &c : cases) {
        int16_t whole = 99;
        QString error;
        const bool ok = assignFromText(&whole, c.typed, &error);
        EXPECT_EQ(ok, *c.error == 0) << c.typed;
        EXPECT_EQ(whole, ok ? c.value : 99) << c.typed;
        if (!ok) {
            EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.typed;
        }
    }
}

// No exponent or trailing zeros are written until the magnitude is large, so 1e20 gives "1E+20"
// and zero gives "0".
TEST(StandardText, PlainDigitsWithPointAndAtMostSevenDigits) {
    EXPECT_EQ(standardText(2.5f), "2.5");
    EXPECT_EQ(standardText(0.1f), "0.1");
    EXPECT_EQ(standardText(100000.0f), "100000");
    EXPECT_EQ(standardText(-0.25f), "-0.25");
    EXPECT_EQ(standardText(0.0f), "0");
    EXPECT_EQ(standardText(1e20f), "1E+20");
    int16_t whole = -12;
    uint8_t small = 7;
    EXPECT_EQ(paramText(&whole), "-12");
    EXPECT_EQ(paramText(&small), "7");
    // A single has at most 7 significant digits in a parameter text: what
    // needs no more reads back as the same value, the rest rounded to 7.
    for (float v : {3.14159f, 1e-3f, 1.5e-7f, 3e30f, 500000.f})
        EXPECT_EQ(static_cast<float>(fieldLeadingNumber(standardText(v))), v) << standardText(v).toStdString();
    // 123456.78 needs more than 7 significant digits, so it is written rounded to 7 as "123456.8".
    EXPECT_EQ(standardText(123456.78f), "123456.8");
    EXPECT_EQ(standardText(1.0f / 3.0f), "0.3333333");
}

}  // namespace VELDRA_TEST_FILE
