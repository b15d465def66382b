/*
 * Checks the engine's text helpers: splitting a line into tokens, trimming, writing numbers as
 * padded text, reading numbers from a position in a line, and strict whole-text integer and real
 * parsing. The last test runs the number readers and writers under a numeric locale whose decimal
 * mark is a comma. CommaLocale builds that locale with localedef in a temporary folder, points
 * LOCPATH at it and switches LC_NUMERIC. Its destructor switches back to "C" and deletes the
 * folder.
 */
#include "common/text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace VELDRA_TEST_FILE {

using namespace engine;

TEST(Text, NextLongTokenSplitsAtCommas) {
    struct Case {
        std::string text, token, rest;
    };
    // The text is trimmed at both ends, then cut at its first comma, which is dropped. Blanks
    // beside the comma stay with the token and the rest, and only one comma is taken, so "a,,b"
    // leaves ",b".
    const Case cases[] = {
        {"a.img, b.img", "a.img", " b.img"},
        {"a.img ,b.img", "a.img ", "b.img"},
        {"a,,b", "a", ",b"},
        {"  last  ", "last", ""},
        {"value,", "value", ""},
        {"", "", ""},
        {"\t x, y\r\n", "x", " y"},
    };
    for (const Case &c : cases) {
        std::string text = c.text, token;
        next_long_token(text, ',', token);
        EXPECT_EQ(token, c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(Text, OtherSeparatorsEndAtTheFirstOfFourFromTheSecondCharacter) {
    // The search starts at the second character: the leading '=' stays in the token and the next
    // '=' ends it, although ';' was asked for.
    std::string text = "=ab=cd", token;
    next_long_token(text, ';', token);
    EXPECT_EQ(token, "=ab");
    EXPECT_EQ(text, "cd");
}

TEST(Text, NextTokenTrimsOnlyBlanksAndTabs) {
    // The carriage return is not trimmed, and trimming stops at it, so the blank after it stays as
    // well.
    std::string text = "\r a, b", token;
    next_token(text, 255, ',', token);
    EXPECT_EQ(token, "\r a");
}

TEST(Text, TrimBlanks) {
    std::string text = "\ta b  ";
    trim_blanks(text, 255);
    EXPECT_EQ(text, "a b");
}

TEST(Text, NumbersToText) {
    EXPECT_EQ(int_to_text(7, 3, false), "  7");
    EXPECT_EQ(int_to_text(7, 3, true), "7");
    // A width is a minimum only; 12345 keeps all five digits.
    EXPECT_EQ(int_to_text(12345, 3, false), "12345");
    EXPECT_EQ(real_to_text(8, 2, false, 3.14159), "    3.14");
    EXPECT_EQ(real_to_text(8, 2, true, 3.14159), "3.14");
}

TEST(Text, ParseNumber) {
    // Positions count from 1. After 12.5 the position is 6, the comma; the next read takes -3 and
    // stops at 9, one past the eighth and last character.
    std::size_t pos = 1;
    EXPECT_DOUBLE_EQ(parse_number(" 12.5,-3", pos), 12.5);
    EXPECT_EQ(pos, 6u);
    EXPECT_DOUBLE_EQ(parse_number(" 12.5,-3", pos), -3);
    EXPECT_EQ(pos, 9u);
    pos = 1;
    // Text that is not a number gives -9999.
    EXPECT_EQ(parse_number("x NA 5", pos), -9999);
    EXPECT_EQ(pos, 5u);
    pos = 1;
    EXPECT_EQ(parse_number("1.2.3", pos), -9999);
}

TEST(Text, IntegerSyntax) {
    struct Case {
        const char *text;
        bool ok;
        int32_t value;
    };
    // A failure still leaves what was read so far in v: "5x" gives 5, and the overflowing
    // "2147483648" leaves its first nine digits. Leading blanks are accepted but a trailing one is
    // not.
    const Case cases[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"+3", true, 3},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"X10", true, 16},
        {"  5", true, 5},
        {"5x", false, 5},
        {"", false, 0},
        {"5 ", false, 5},
        {"2147483648", false, 214748364},
        {"-2147483648", true, INT32_MIN},
        {"1.5", false, 1},
    };
    for (const Case &c : cases) {
        int32_t v = -1;
        EXPECT_EQ(text_to_int32(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(Text, RealSyntax) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"-2e3", true, -2000},
        {".5", true, 0.5},
        {"1.", true, 1},
        {"1,5", false, 0},
        {"", false, 0},
        {"1e", false, 0},
        {"--1", false, 0},
        {"1.2.3", false, 0},
        {"+0.25E-1", true, 0.025},
    };
    for (const Case &c : cases) {
        double v = -1;
        EXPECT_EQ(text_to_real(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

namespace {

// Makes the process's numeric locale one with a decimal comma (as a Qt host
// does from a German environment) for the life of the object. `ready` is
// false where the system cannot build such a locale.
class CommaLocale {
public:
    CommaLocale() {
        char pattern[] = "/tmp/veldra_comma_locale_XXXXXX";
        // On failure ready stays false and dir_ stays empty, so the destructor deletes nothing.
        if (!::mkdtemp(pattern)) return;
        dir_ = pattern;
        std::ofstream(dir_ + "/comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                              "grouping -1\nEND LC_NUMERIC\n";
        std::string command =
            "localedef -c -i '" + dir_ + "/comma.src' -f ANSI_X3.4-1968 '" + dir_ + "/xx_COMMA' >/dev/null 2>&1";
        // Only a shell that cannot run returns here; a failing localedef shows up as setlocale
        // returning null below.
        if (std::system(command.c_str()) == -1) return;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        ready = std::setlocale(LC_NUMERIC, "xx_COMMA") != nullptr;
    }
    ~CommaLocale() {
        // This sets "C" rather than whatever locale was in force before.
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool ready = false;

private:
    std::string dir_;
};

}  // namespace

TEST(Text, NumbersUseAFullStopWhateverTheHostsLocale) {
    CommaLocale comma;
    if (!comma.ready) GTEST_SKIP() << "no locale with a decimal comma can be built here";
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.1f", 0.5);
    // This proves the comma locale is really in force for the C library's own formatting.
    ASSERT_STREQ(shown, "0,5");  // the host's own formatting does use the comma

    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    const Case reals[] = {
        {"0.5", true, 0.5},
        {"-1.006", true, -1.006},
        {"2.5e-1", true, 0.25},
        {"1,5", false, 0},
    };
    for (const Case &c : reals) {
        double v = -1;
        EXPECT_EQ(text_to_real(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(real_to_text(8, 2, false, 3.14159), "    3.14");
    EXPECT_EQ(real_to_text(0, 3, true, -0.5), "-0.500");
    std::size_t position = 1;
    EXPECT_DOUBLE_EQ(parse_number(" 12.5,-3", position), 12.5);
    EXPECT_EQ(position, 6u);
    // The host's own formatting is left as the host set it.
    std::snprintf(shown, sizeof shown, "%.1f", 0.5);
    // The engine's readers and writers give full-stop results without leaving the process locale
    // changed.
    EXPECT_STREQ(shown, "0,5");
}

}  // namespace VELDRA_TEST_FILE
