/*
 * Checks two helpers against tables of cases: the display pattern NumberFormatFor picks for a
 * value's size, and how SortArray filters and orders a list in place.
 */
#include "app/number_format.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

// Decimals drop as the value grows, for example 0.05 gives "0.000" and 1 gives "0.0". From 10 the
// pattern counts integer digits, and from 1e6 it is all '#'.
TEST(NumberFormat, PatternsByValue) {
    const struct {
        double value;
        const char *pattern;
    } cases[] = {
        {-3, "0.000000"},     {0, "0.000000"},      {0.00005, "0.000000"}, {0.0001, "0.000000"},
        {0.0005, "0.00000"},  {0.005, "0.0000"},    {0.05, "0.000"},       {0.1, "0.00"},
        {0.5, "0.00"},        {1, "0.0"},           {5, "0.0"},            {9.99, "0.0"},
        {10, "#0"},           {50, "#0"},           {100, "##0"},          {999, "##0"},
        {1000, "###0"},       {10000, "####0"},     {100000, "#####0"},    {1000000, "#######"},
        {9999999, "#######"}, {10000000, "########"}, {1e8, "########"},
    };
    // Streaming the value names the failing case.
    for (const auto &c : cases) EXPECT_EQ(NumberFormatFor(c.value), QString::fromLatin1(c.pattern)) << c.value;
}

// Values of -9999 and below are dropped, while -9998.5 is kept and duplicates stay.
TEST(NumberFormat, SortArrayDropsMissingValuesAndSorts) {
    const struct {
        QList<float> input;
        QList<float> sorted;
    } cases[] = {
        {{5, -9999, 3, -10000, 4}, {3, 4, 5}},
        {{}, {}},
        {{-9999}, {}},
        {{-9999, -20000}, {}},
        {{-9998.5f, 2, 2, -1}, {-9998.5f, -1, 2, 2}},
        {{1}, {1}},
    };
    for (const auto &c : cases) {
        // SortArray changes its argument, so it works on a copy of the case input.
        QList<float> values = c.input;
        SortArray(values);
        EXPECT_EQ(values, c.sorted);
    }
}

}  // namespace
