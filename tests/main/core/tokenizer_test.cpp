/*
 * Tests for the text tokenizers. ParseString cuts the first token off a string in place.
 * ParseStringCount counts tokens, GetToken returns the nth token counted from 1, and
 * GetDelimiterPos returns a delimiter's position counted from 1, or 0. Per the cases, an empty
 * delimiter splits at a space, comma, tab or '='. Counts or positions past the 16-bit range give 0
 * and a reported message. Small helpers cover counting characters, cutting at a NUL, and finding
 * '%' pairs.
 */
#include "core/tokenizer.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

const QString kTab = QStringLiteral("\t");

// Blanks before a token are skipped, but a trailing space inside it is kept ("a "). Blanks after
// the delimiter are dropped from the rest. A NUL ends the text. With an empty delimiter, a comma
// in first place does not split, so ",a,b" comes back whole.
TEST(Tokenizer, ParseStringTakesTheFirstTokenAndLeavesTheRest) {
    const struct {
        QString input;
        QString delimiter;
        QString token;
        QString rest;
    } cases[] = {
        {latin1("  a , b"), latin1(","), latin1("a "), latin1("b")},
        {latin1("a,,b"), latin1(","), latin1("a"), latin1(",b")},
        {latin1(",b"), latin1(","), QString(), latin1("b")},
        {latin1(",a"), latin1(","), QString(), latin1("a")},
        {latin1("a  b"), latin1(" "), latin1("a"), latin1("b")},
        {kTab + kTab + latin1("x y"), latin1(" "), latin1("x"), latin1("y")},
        {kTab + latin1(" x,y"), latin1(","), latin1(" x"), latin1("y")},
        {latin1("x=5"), QString(), latin1("x"), latin1("5")},
        {latin1(",a,b"), QString(), latin1(",a,b"), QString()},
        {latin1("a b,c"), QString(), latin1("a"), latin1("b,c")},
        {latin1("a,b c"), QString(), latin1("a"), latin1("b c")},
        {latin1("a") + kTab + latin1("b"), QString(), latin1("a"), latin1("b")},
        {latin1("a") + kTab + latin1("b"), kTab, latin1("a"), latin1("b")},
        {latin1("k=v=w"), latin1("="), latin1("k"), latin1("v=w")},
        {latin1("abc") + QChar(u'\0') + latin1("def"), latin1(","), latin1("abc"), QString()},
        {latin1("a,b") + QChar(u'\0') + latin1(",c"), latin1(","), latin1("a"), latin1("b")},
        {latin1("single"), latin1(","), latin1("single"), QString()},
        {QString(), latin1(","), QString(), QString()},
        {latin1("   "), latin1(","), QString(), QString()},
        {latin1("a,b"), latin1("xy"), latin1("a"), latin1("b")},
    };
    for (const auto &c : cases) {
        QString rest = c.input;
        EXPECT_EQ(ParseString(rest, c.delimiter), c.token) << c.input.toStdString();
        EXPECT_EQ(rest, c.rest) << c.input.toStdString();
    }
}

// Three calls walk "a,,b": after "a" the rest is ",b", so the next call returns an empty token and
// leaves "b".
TEST(Tokenizer, ConsecutiveCommasGiveEmptyTokens) {
    QString rest = latin1("a,,b");
    EXPECT_EQ(ParseString(rest, latin1(",")), latin1("a"));
    EXPECT_EQ(ParseString(rest, latin1(",")), QString());
    EXPECT_EQ(ParseString(rest, latin1(",")), latin1("b"));
    EXPECT_EQ(rest, QString());
}

// A trailing delimiter adds an empty token ("a," is 2), but a leading one does not (",a" is 1).
// Two spaces with " " as delimiter make 3 tokens, while the empty delimiter treats them as one
// gap. A text of blanks alone counts 1.
TEST(Tokenizer, ParseStringCountCountsTokens) {
    const struct {
        QString input;
        QString delimiter;
        qint16 count;
    } cases[] = {
        {latin1("a,b,c"), latin1(","), 3},
        {latin1(",a"), latin1(","), 1},
        {latin1("a,"), latin1(","), 2},
        {latin1("a,,b"), latin1(","), 3},
        {latin1("a  b"), QString(), 2},
        {QString(), latin1(","), 0},
        {QString(), QString(), 0},
        {latin1("abc"), QString(), 1},
        {latin1("a, b=c"), QString(), 3},
        {latin1(" a"), QString(), 1},
        {latin1("a  b"), latin1(" "), 3},
        {latin1("a--b--c"), latin1("--"), 3},
        {latin1(",a,b"), QString(), 2},
        {latin1("  "), latin1(","), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseStringCount(c.input, c.delimiter), c.count)
            << c.input.toStdString() << " / " << c.delimiter.toStdString();
}

// n counts from 1; 0, negative values and values past the last token give an empty string. Token 2
// keeps its trailing space but not its leading one, and token 3 is empty between two commas.
TEST(Tokenizer, GetTokenGivesTheNthTokenOfACopy) {
    const QString line = latin1("NAME, 12.5 ,,x");
    const struct {
        int n;
        QString token;
    } cases[] = {{0, QString()},
                 {-1, QString()},
                 {1, latin1("NAME")},
                 {2, latin1("12.5 ")},
                 {3, QString()},
                 {4, latin1("x")},
                 {5, QString()},
                 {9, QString()}};
    for (const auto &c : cases) EXPECT_EQ(GetToken(line, latin1(","), c.n), c.token) << c.n;
    EXPECT_EQ(line, latin1("NAME, 12.5 ,,x"));
}

// From start 1, "ab=c d" gives 3 for the '='; from 4 it gives 5 for the space. 0 means no
// delimiter was found.
TEST(Tokenizer, GetDelimiterPosSkipsADelimiterInFirstPlaceOnlyForTheEmptyDelimiter) {
    EXPECT_EQ(GetDelimiterPos(1, latin1(",a,b"), QString()), 0);
    EXPECT_EQ(GetDelimiterPos(1, latin1(",a,b"), latin1(",")), 1);
    EXPECT_EQ(GetDelimiterPos(1, latin1("ab=c d"), QString()), 3);
    EXPECT_EQ(GetDelimiterPos(4, latin1("ab=c d"), QString()), 5);
    EXPECT_EQ(GetDelimiterPos(1, latin1("abc"), latin1(",")), 0);
}

// Delimiters at positions 9998 to 10000 check that no length limit near 10000 cuts a token short.
TEST(Tokenizer, ADelimiterAtAnyPositionEndsTheToken) {
    // Long tokens, with their delimiter at position 9998, 9999 and 10000.
    for (const int length : {9997, 9998, 9999}) {
        const QString token(length, u'x');
        for (const QString &delimiter : {latin1(","), QString()}) {
            EXPECT_EQ(GetDelimiterPos(1, token + latin1(",y"), delimiter), length + 1) << length;
            QString rest = token + latin1(",y");
            EXPECT_EQ(ParseString(rest, delimiter), token) << length;
            EXPECT_EQ(rest, latin1("y")) << length;
            EXPECT_EQ(GetToken(token + latin1(",y"), delimiter, 2), latin1("y")) << length;
        }
    }
}

// 40000 is past the signed 16-bit range, so the position and count come back as 0. Each call adds
// one message naming its routine.
TEST(Tokenizer, PositionsBeyondSixteenBitsAreReportedNotWrapped) {
    MessageRecorder recorder;
    const QString longText = QString(40000, u'x') + latin1(",y");
    EXPECT_EQ(GetDelimiterPos(1, longText, latin1(",")), 0);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(latin1("Routines.GetDelimiterPos")));

    QString manyCommas = QString(40000, u',');
    EXPECT_EQ(ParseStringCount(latin1("a") + manyCommas, latin1(",")), 0);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_TRUE(recorder.messages[1].text.contains(latin1("Routines.ParseStringCount")));
}

TEST(Tokenizer, SmallTextRoutines) {
    // Counts characters of the text that are in the set; matching is case-sensitive and an empty
    // set counts 0.
    EXPECT_EQ(CountChar(latin1("a,b,,c"), latin1(",x")), 3);
    EXPECT_EQ(CountChar(latin1("aAa"), latin1("a")), 2);
    EXPECT_EQ(CountChar(latin1("abc"), QString()), 0);

    QString withNul = latin1("abc") + QChar(u'\0') + latin1("def");
    TrimAtNul(withNul);
    EXPECT_EQ(withNul, latin1("abc"));
    QString plain = latin1("abc");
    TrimAtNul(plain);
    EXPECT_EQ(plain, latin1("abc"));

    const struct {
        const char *input;
        int start;
        int first;
        int second;
    } pairs[] = {
        {"x%a%y", 1, 2, 4},
        {"x%a", 1, 0, 0},
        {"abc", 1, 0, 0},
        {"%a%b%", 2, 3, 5},
        {"%%", 1, 1, 2},
    };
    for (const auto &c : pairs) {
        // Starting at -1 shows that the call writes 0 when no pair is found.
        int second = -1;
        // Returns the position, from 1, of the first '%' at or after start and sets second to the
        // next '%'. For "%a%b%" from 2 that is 3 and 5, and a lone '%' gives 0 and 0.
        EXPECT_EQ(FindPercentPair(latin1(c.input), c.start, second), c.first) << c.input;
        EXPECT_EQ(second, c.second) << c.input;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
