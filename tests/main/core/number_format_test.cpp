/*
 * Checks three number-display helpers against tables of expected results. `NumberFormatFor` picks
 * a digit pattern from a value's size. `SortArray` drops missing values and sorts the rest.
 * `FormatNumber` renders a value through a pattern. Each table row names its value in the failure
 * message, so a broken row can be found.
 */
#include "core/number_format.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

// Values below 0.0001, zero and negatives all get six decimals. From 0.0005 upward, each tenfold
// step drops one decimal. From 10 on there are no decimals, and one more '#' is added per digit.
// From 1000000 the pattern is all '#' with no closing '0'.
TEST(NumberFormat, PatternsByValue) {
    const struct {
        double value;
        const char *pattern;
    } cases[] = {
        {-3, "0.000000"},
        {0, "0.000000"},
        {0.00005, "0.000000"},
        {0.0001, "0.000000"},
        {0.0005, "0.00000"},
        {0.005, "0.0000"},
        {0.05, "0.000"},
        {0.1, "0.00"},
        {0.5, "0.00"},
        {1, "0.0"},
        {5, "0.0"},
        {9.99, "0.0"},
        {10, "#0"},
        {50, "#0"},
        {100, "##0"},
        {999, "##0"},
        {1000, "###0"},
        {10000, "####0"},
        {100000, "#####0"},
        {1000000, "#######"},
        {9999999, "#######"},
        {10000000, "########"},
        {1e8, "########"},
    };
    for (const auto &c : cases) EXPECT_EQ(NumberFormatFor(c.value), QString::fromLatin1(c.pattern)) << c.value;
}

// Values at or below -9999 count as missing and are removed: -9999, -10000 and -20000 go, while
// -9998.5 stays. Duplicates are kept, and an empty or all-missing list comes back empty.
TEST(NumberFormat, SortArrayDropsMissingValuesAndSorts) {
    // Plain vectors in the table: copying an empty QList trips the
    // undefined-behaviour sanitizer inside Qt's headers.
    const struct {
        std::vector<float> input;
        std::vector<float> sorted;
    } cases[] = {
        {{5, -9999, 3, -10000, 4}, {3, 4, 5}},
        {{}, {}},
        {{-9999}, {}},
        {{-9999, -20000}, {}},
        {{-9998.5f, 2, 2, -1}, {-9998.5f, -1, 2, 2}},
        {{1}, {1}},
    };
    for (const auto &c : cases) {
        QList<float> values;
        for (float v : c.input) values.append(v);
        SortArray(values);
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), c.sorted);
    }
}

}  // namespace

namespace {

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3, and 0.5 under "##0" gives 1. A negative
// that rounds to zero shows no sign, as with -0.004. An all-'#' pattern shows zero as an empty
// string. Digits beyond the pattern's width are still shown, as with 1e8.
TEST(NumberFormat, FormatNumberAppliesDigitPatterns) {
    const struct {
        double value;
        const char *pattern;
        const char *shown;
    } cases[] = {
        {12.345, "##0.00", "12.35"},
        {12.344, "##0.00", "12.34"},
        {0.5, "##0.00", "0.50"},
        {-3.14159, "###0.00", "-3.14"},
        {1234.5, "###0.00", "1234.50"},
        {0, "##0.00", "0.00"},
        {2.5, "#0", "3"},
        {3.5, "#0", "4"},
        {-2.5, "#0", "-3"},
        {0.4, "#0", "0"},
        {0, "#######", ""},
        {1234567, "#######", "1234567"},
        {0.285, "0.00", "0.29"},
        {0.005, "0.00", "0.01"},
        {0.004, "0.00", "0.00"},
        {-0.004, "0.00", "0.00"},
        {99.996, "0.00", "100.00"},
        {1e8, "########", "100000000"},
        {42, "#####0", "42"},
        {0.00012345, "0.000000", "0.000123"},
        {7, "0.0", "7.0"},
        {0.05, "0.000", "0.050"},
        {5, "##0", "5"},
        {0.5, "##0", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.shown))
            << c.value << " " << c.pattern;
    // The third argument sets the decimal separator, so 1.5 appears as "1,50".
    EXPECT_EQ(FormatNumber(1.5, QStringLiteral("0.00"), u','), QStringLiteral("1,50"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
