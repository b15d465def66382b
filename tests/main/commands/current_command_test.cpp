/*
 * Checks that GetOptionValue(k) returns the k-th comma-separated value of CurrentParameters as
 * written, with spaces kept. A k of 0 or below gives the first value, and a k past the end or an
 * empty slot between commas gives an empty string.
 */
#include "commands/current_command.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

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

}  // namespace VELDRA_TEST_FILE
