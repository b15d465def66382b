/*
 * Checks conversions between text and numbers: into qint16, quint8 and float, the reverse from
 * float to text, and `leadingNumber`, which reads only the numeric start of a string. The
 * converters return a `NumberError`. The tests seed the output with a marker value to prove that
 * it is written only when the result is `None`.
 */
#include "core/numbers.h"

#include "qt_print.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Halves round to even: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2. The range is checked
// after rounding, so 32767.5 becomes 32768 and overflows, while -32768.5 becomes -32768 and fits.
// Surrounding spaces, a leading '+' and exponents are accepted. A comma, trailing letters, or a
// lone '.' or '-' are type mismatches.
TEST(Numbers, WholeNumbersRoundHalvesToEvenAndRefuseOverflow) {
    const struct {
        const char *text;
        NumberError error;
        qint16 value;
    } cases[] = {
        {"12", NumberError::None, 12},           {"12.5", NumberError::None, 12},
        {"13.5", NumberError::None, 14},         {"-2.5", NumberError::None, -2},
        {"-3.5", NumberError::None, -4},         {"0.5", NumberError::None, 0},
        {" 7 ", NumberError::None, 7},           {"+7", NumberError::None, 7},
        {"1e3", NumberError::None, 1000},        {"32767", NumberError::None, 32767},
        {"32767.5", NumberError::Overflow, 0},   {"-32768", NumberError::None, -32768},
        {"-32768.5", NumberError::None, -32768}, {"-32769", NumberError::Overflow, 0},
        {"40000", NumberError::Overflow, 0},     {"abc", NumberError::TypeMismatch, 0},
        {"", NumberError::TypeMismatch, 0},      {"12,5", NumberError::TypeMismatch, 0},
        {"12abc", NumberError::TypeMismatch, 0}, {"1e999", NumberError::Overflow, 0},
        {".", NumberError::TypeMismatch, 0},     {"-", NumberError::TypeMismatch, 0},
    };
    for (const auto &c : cases) {
        // The marker 99 lies within the range, so an unchanged 99 after an error shows the output
        // was left alone.
        qint16 value = 99;
        EXPECT_EQ(textToInteger16(QString::fromLatin1(c.text), value), c.error) << c.text;
        EXPECT_EQ(value, c.error == NumberError::None ? c.value : 99) << c.text;
    }
}

// The text is rounded to even before the 0 to 255 check. So 254.5 gives 254 and 253.5 gives 254,
// while 255.5 rounds to 256 and overflows. -0.5 rounds to zero and is accepted, but -1 is refused
// as Overflow.
TEST(Numbers, BytesAreReadAsSinglesThenRounded) {
    const struct {
        const char *text;
        NumberError error;
        quint8 value;
    } cases[] = {
        {"0", NumberError::None, 0},
        {"255", NumberError::None, 255},
        {"254.5", NumberError::None, 254},
        {"253.5", NumberError::None, 254},
        {"255.5", NumberError::Overflow, 0},
        {"256", NumberError::Overflow, 0},
        {"-1", NumberError::Overflow, 0},
        {"-0.5", NumberError::None, 0},
        {"x", NumberError::TypeMismatch, 0},
    };
    for (const auto &c : cases) {
        quint8 value = 77;
        EXPECT_EQ(textToByte(QString::fromLatin1(c.text), value), c.error) << c.text;
        EXPECT_EQ(value, c.error == NumberError::None ? c.value : 77) << c.text;
    }
}

TEST(Numbers, SinglesUseThePointWhateverTheLocale) {
    // French uses a comma as its decimal separator, so this shows that reading and writing ignore
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    float value = 0;
    EXPECT_EQ(textToSingle(QStringLiteral("0.25"), value), NumberError::None);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(textToSingle(QStringLiteral("0,25"), value), NumberError::TypeMismatch);
    // 1e39 is beyond the largest float, about 3.4e38, so it overflows rather than becoming
    // infinity.
    EXPECT_EQ(textToSingle(QStringLiteral("1e39"), value), NumberError::Overflow);
    EXPECT_EQ(singleToText(0.25f), QStringLiteral("0.25"));
    EXPECT_EQ(singleToText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(singleToText(7.0f), QStringLiteral("7"));
    EXPECT_EQ(singleToText(-1.5f), QStringLiteral("-1.5"));
    EXPECT_EQ(singleToText(1e20f), QStringLiteral("1E+20"));
    // The C locale is restored so that later tests do not run under French.
    QLocale::setDefault(QLocale::c());
}

// Trailing zeros are dropped, and seven digits hide float error, so 0.1f+0.2f prints "0.3".
// Exponent form, with a sign and at least two exponent digits, starts at 1e7 and below 0.0001:
// 0.0001 stays plain but 0.00001 becomes "1E-05". Negative zero prints as "0".
TEST(Numbers, ASingleIsWrittenWithAtMostSevenSignificantDigits) {
    const struct {
        float value;
        const char *text;
    } cases[] = {
        {1.0f / 3.0f, "0.3333333"},
        {2.0f / 3.0f, "0.6666667"},
        {0.1f + 0.2f, "0.3"},
        {1.0f / 8.0f, "0.125"},
        {-3.0f, "-3"},
        {1.0f / 7.0f, "0.1428571"},
        {123456.78f, "123456.8"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {-12345678.0f, "-1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0.000123456789f, "0.0001234568"},
        {1e20f, "1E+20"},
        {3e-30f, "3E-30"},
        {-0.0f, "0"},
    };
    for (const auto &c : cases) EXPECT_EQ(singleToText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Leading spaces are skipped and reading stops at the first character that cannot extend the
// number. "1e" reads as 1, "7." as 7, and "+4 5" as 4. Text with no number gives 0.
TEST(Numbers, LeadingNumberReadsWhatStandsFirst) {
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12", 12},
        {"  12.5xyz", 12.5},
        {"-3", -3},
        {"abc", 0},
        {"", 0},
        {"1e2/", 100},
        {"1e", 1},
        {"7.", 7},
        {".5", 0.5},
        {"+4 5", 4},
    };
    for (const auto &c : cases) EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
