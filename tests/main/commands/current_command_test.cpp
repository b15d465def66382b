#include "commands/current_command.h"

#include <gtest/gtest.h>

using namespace veldra::commands;

TEST(ParameterText, JoinsRowsWithCommasKeepingEmptyValues) {
    QString a = "a", empty, c = "c", pair = "1,2", blanks = " x ";
    int16_t whole = -12;
    uint8_t small = 7;
    float real = 2.5f;
    struct Case {
        std::vector<ParamRef> rows;
        const char *text;
    } cases[] = {
        {{}, ""},
        {{&a}, "a"},
        {{&a, &empty, &c}, "a,,c"},
        {{&a, &empty, &empty}, "a,,"},
        {{&a, &pair, &c}, "a,1,2,c"},
        {{&whole, &real, &small}, "-12,2.5,7"},
        {{&blanks, &empty}, " x ,"},
    };
    for (const auto &k : cases) {
        ParamSlots values = dummySlots();
        for (std::size_t i = 0; i < k.rows.size(); ++i) values[i] = k.rows[i];
        EXPECT_EQ(joinParameterText(int(k.rows.size()), values), QString::fromLatin1(k.text));
    }
}

TEST(ParameterText, ValueKIsBetweenTheCommas) {
    struct Case {
        const char *text;
        int k;
        const char *value;
    } cases[] = {
        {"a,b", 4, ""},
        {"a, b", 2, " b"},
        {"a,b", 1, "a"},
        {"a,b", 0, "a"},
        {"a,b", -3, "a"},
        {"a,,c", 2, ""},
        {"a,,c", 3, "c"},
        {"", 1, ""},
        {"a,b,", 3, ""},
        {"x", 2, ""},
    };
    for (const auto &c : cases) {
        CurrentParameters = QString::fromLatin1(c.text);
        EXPECT_EQ(GetOptionValue(c.k), QString::fromLatin1(c.value)) << c.text << " k=" << c.k;
    }
}
