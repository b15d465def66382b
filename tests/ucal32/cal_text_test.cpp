/*
 * Checks the text helpers case by case: join_path puts a single slash between a directory and a
 * name, taking TMPDIR when the directory is empty; MissingValue matches a field as a number when
 * both read as numbers and otherwise as text without regard to case; parse_number and number_text
 * read and write numbers with a point only.
 */
#include "cal_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace VELDRA_TEST_FILE {

namespace {

using ucal32::join_path;
using ucal32::MissingValue;

// Any run of trailing slashes, or a trailing backslash, becomes one slash, and "/" gives "/a.dat",
// not "//a.dat".
TEST(JoinPath, JoinsWithOneSlash) {
    struct Case {
        const char *directory, *expected;
    } cases[] = {
        {"/data/tmp", "/data/tmp/a.dat"},
        {"/data/tmp/", "/data/tmp/a.dat"},
        {"/data/tmp//", "/data/tmp/a.dat"},
        {"/data/tmp\\", "/data/tmp/a.dat"},  // a directory stored by the old runner
        {"relative", "relative/a.dat"},
        {"/", "/a.dat"},
    };
    for (const Case &c : cases) EXPECT_EQ(join_path(c.directory, "a.dat"), c.expected) << c.directory;
}

TEST(JoinPath, EmptyDirectoryIsTheSystemsTemporaryDirectory) {
    const char *saved = std::getenv("TMPDIR");
    // The value is copied because setenv may replace the storage that saved points to, and the
    // test must leave TMPDIR as it found it for later tests.
    std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", "/var/tmp/", 1);
    // TMPDIR already ends with a slash, yet "/var/tmp/" and "assist.ini" still join with one
    // slash.
    EXPECT_EQ(join_path("", "assist.ini"), "/var/tmp/assist.ini");
    if (saved)
        ::setenv("TMPDIR", restore.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// Blanks and a ".0" still match -9999 as a number, and "-1e3" matches "-1000"; an empty field
// never matches a numeric missing value; an empty missing value matches only an empty field.
TEST(MissingValue, MatchesAsNumberOrAsText) {
    struct Case {
        const char *missing, *field;
        bool matches;
    } cases[] = {
        {"-9999", "-9999", true},
        {"-9999", " -9999.0 ", true},
        {"-9999", "-9998", false},
        {"-9999", "", false},
        {"NA", "na", true},
        {"NA", "0", false},
        {"", "", true},
        {"", "0", false},
        {"-1e3", "-1000", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MissingValue(c.missing).matches(c.field), c.matches) << c.missing << " / " << c.field;
}

TEST(MissingValue, IsWrittenAsANumberWithAPointOrAsItsText) {
    // The text is the trimmed number without its point-zero, so " -9999.0" is written "-9999"; a
    // value that is not a number keeps its own text.
    EXPECT_EQ(MissingValue(" -9999.0").text(), "-9999");
    EXPECT_EQ(MissingValue("-0.5").text(), "-0.5");
    EXPECT_EQ(MissingValue("NA").text(), "NA");
}

TEST(Numbers, ReadAndWriteWithAPointOnly) {
    double v = 0;
    EXPECT_TRUE(ucal32::parse_number(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    // A comma is not read as a decimal point, and "1e999", beyond the range of a double, is
    // refused rather than read as infinity.
    EXPECT_FALSE(ucal32::parse_number("12,5", v));
    EXPECT_FALSE(ucal32::parse_number("", v));
    EXPECT_FALSE(ucal32::parse_number("1e999", v));
    EXPECT_EQ(ucal32::number_text(0.1), "0.1");
    // A small value keeps an exponent of two digits, -2.5e-07, while 40 is written with no point.
    EXPECT_EQ(ucal32::number_text(-2.5e-7), "-2.5e-07");
    EXPECT_EQ(ucal32::number_text(40), "40");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
