/*
 * Tests the parameter readers. set_param_text loads a comma-separated text, and each get call
 * takes the next token in order, so calls must follow the parameter order. A failing required
 * reader sets a pending error whose routine is "toplevel." and the reader's name, while
 * getoptstring fails without one. The numeric readers store what they converted even on failure
 * and keep only the low bits of a value too large for their type.
 */
#include "toplevel/readers.h"

#include <gtest/gtest.h>

#include "common/pending_error.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

class Readers : public ::testing::Test {
protected:
    // Clearing on both sides keeps one test's error from being read by the next.
    void SetUp() override { clear_dll_error(); }
    void TearDown() override { clear_dll_error(); }
};

TEST_F(Readers, StringsFromCommaSeparatedText) {
    set_param_text("a.img, b.img ,c");
    std::string a, b, c;
    EXPECT_TRUE(getstring(a));
    EXPECT_TRUE(getstring(b));
    EXPECT_TRUE(getstring(c));
    EXPECT_EQ(a, "a.img");
    // Only leading spaces are dropped: " b.img " comes back as "b.img " with its trailing space.
    EXPECT_EQ(b, "b.img ");
    EXPECT_EQ(c, "c");
}

TEST_F(Readers, EmptyTokenBetweenTwoCommasFails) {
    set_param_text("a,,b");
    std::string v;
    EXPECT_TRUE(getstring(v));
    EXPECT_FALSE(getstring(v));
    // The second call meets the empty token between the commas.
    EXPECT_EQ(dll_error_message(), "Unable to parse required string from parameters");
    EXPECT_EQ(dll_error_routine(), "toplevel.getstring");
}

TEST_F(Readers, TrailingCommaGivesValueThenEmpty) {
    set_param_text("x,");
    std::string v;
    EXPECT_TRUE(getoptstring(v));
    EXPECT_EQ(v, "x");
    // The empty token after the trailing comma makes the optional reader return false while the
    // status stays 1. An empty text makes the required reader fail.
    EXPECT_FALSE(getoptstring(v));
    EXPECT_EQ(dll_status(), 1);  // an optional string sets no error
    set_param_text("");
    EXPECT_FALSE(getstring(v));
}

TEST_F(Readers, GetPcharCutsToMaximum) {
    set_param_text("abcdefgh");
    char buffer[5];
    // With a maximum of 4, getpchar writes 4 characters and a terminator, so the buffer needs 5
    // bytes.
    EXPECT_TRUE(getpchar(buffer, 4));
    EXPECT_STREQ(buffer, "abcd");
    set_param_text(",");
    EXPECT_FALSE(getpchar(buffer, 4));
    EXPECT_EQ(dll_error_routine(), "toplevel.getpchar");
}

TEST_F(Readers, IntegersKeepTheirLowBits) {
    set_param_text("40000,300,-1,5x");
    int16_t small = 0;
    uint8_t b1 = 0, b2 = 0, b3 = 0;
    EXPECT_TRUE(getsmallint(small));
    // Low bits are kept: 40000 − 65536 = −25536; as bytes, 300 − 256 = 44 and −1 becomes 255.
    EXPECT_EQ(small, -25536);
    EXPECT_TRUE(getbyte(b1));
    EXPECT_EQ(b1, 44);
    EXPECT_TRUE(getbyte(b2));
    EXPECT_EQ(b2, 255);
    EXPECT_FALSE(getbyte(b3));
    // "5x" fails, yet the converted prefix 5 is stored before the error is set; "12a" gives 12 the
    // same way.
    EXPECT_EQ(b3, 5);
    EXPECT_EQ(dll_error_message(), "Unable to convert parameter string to byte");
    EXPECT_EQ(dll_error_routine(), "toplevel.getbyte");
}

TEST_F(Readers, IntegerAndRealFailures) {
    set_param_text("12a,1.5q");
    int32_t i = 0;
    double r = 0;
    EXPECT_FALSE(getinteger(i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(dll_error_routine(), "toplevel.getinteger");
    EXPECT_FALSE(getreal(r));
    EXPECT_EQ(dll_error_message(), "Unable to convert parameter string to real");
    EXPECT_EQ(dll_error_routine(), "toplevel.getreal");
}

TEST_F(Readers, RealsAreRoundedToSixBytes) {
    set_param_text("0.1");
    double r = 0;
    EXPECT_TRUE(getreal(r));
    // 0.1 is not exact in binary, and rounding to six bytes moves it off the double 0.1 by less
    // than 1e-12.
    EXPECT_NE(r, 0.1);
    EXPECT_NEAR(r, 0.1, 1e-12);
}

TEST_F(Readers, RequiredTextsLongerThan255AreRefusedNotCut) {
    struct Case {
        std::size_t length;
        bool ok;
    };
    const Case cases[] = {{255, true}, {256, false}, {300, false}};
    for (const Case &c : cases) {
        const std::string token(c.length, 'n');
        clear_dll_error();
        set_param_text(token + ",next");
        std::string value;
        EXPECT_EQ(getstring(value), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(value, token);
        } else {
            // The refused token is quoted in the message, which is then cut to the pending-error
            // limit; 255 characters is the longest token taken.
            EXPECT_EQ(dll_error_message(), cut("Parameter longer than 255 characters: " + token)) << c.length;
            EXPECT_EQ(dll_error_routine(), "toplevel.getstring");
        }
        clear_dll_error();
        set_param_text(token);
        char buffer[80];
        // getpchar fills the buffer with the first 79 characters even when it refuses the token.
        EXPECT_EQ(getpchar(buffer, 79), c.ok) << c.length;
        EXPECT_EQ(std::string(buffer), token.substr(0, 79));
        if (!c.ok) {
            EXPECT_EQ(dll_error_routine(), "toplevel.getpchar");
        }
    }
}

}  // namespace VELDRA_TEST_FILE
