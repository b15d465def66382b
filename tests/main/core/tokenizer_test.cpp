#include "core/tokenizer.h"

#include "message_recorder.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

const QString kTab = QStringLiteral("\t");

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

TEST(Tokenizer, ParseStringTakesTheFirstTokenAndLeavesTheRest) {
    const struct {
        QString input;
        QString delimiter;
        QString token;
        QString rest;
    } cases[] = {
        {text("  a , b"), text(","), text("a "), text("b")},
        {text("a,,b"), text(","), text("a"), text(",b")},
        {text(",b"), text(","), QString(), text("b")},
        {text(",a"), text(","), QString(), text("a")},
        {text("a  b"), text(" "), text("a"), text("b")},
        {kTab + kTab + text("x y"), text(" "), text("x"), text("y")},
        {kTab + text(" x,y"), text(","), text(" x"), text("y")},
        {text("x=5"), QString(), text("x"), text("5")},
        {text(",a,b"), QString(), text(",a,b"), QString()},
        {text("a b,c"), QString(), text("a"), text("b,c")},
        {text("a,b c"), QString(), text("a"), text("b c")},
        {text("a") + kTab + text("b"), QString(), text("a"), text("b")},
        {text("a") + kTab + text("b"), kTab, text("a"), text("b")},
        {text("k=v=w"), text("="), text("k"), text("v=w")},
        {text("abc") + QChar(u'\0') + text("def"), text(","), text("abc"), QString()},
        {text("a,b") + QChar(u'\0') + text(",c"), text(","), text("a"), text("b")},
        {text("single"), text(","), text("single"), QString()},
        {QString(), text(","), QString(), QString()},
        {text("   "), text(","), QString(), QString()},
        {text("a,b"), text("xy"), text("a"), text("b")},
    };
    for (const auto &c : cases) {
        QString rest = c.input;
        EXPECT_EQ(ParseString(rest, c.delimiter), c.token) << c.input.toStdString();
        EXPECT_EQ(rest, c.rest) << c.input.toStdString();
    }
}

TEST(Tokenizer, ConsecutiveCommasGiveEmptyTokens) {
    QString rest = text("a,,b");
    EXPECT_EQ(ParseString(rest, text(",")), text("a"));
    EXPECT_EQ(ParseString(rest, text(",")), QString());
    EXPECT_EQ(ParseString(rest, text(",")), text("b"));
    EXPECT_EQ(rest, QString());
}

TEST(Tokenizer, ParseStringCountCountsTokens) {
    const struct {
        QString input;
        QString delimiter;
        qint16 count;
    } cases[] = {
        {text("a,b,c"), text(","), 3},
        {text(",a"), text(","), 1},
        {text("a,"), text(","), 2},
        {text("a,,b"), text(","), 3},
        {text("a  b"), QString(), 2},
        {QString(), text(","), 0},
        {QString(), QString(), 0},
        {text("abc"), QString(), 1},
        {text("a, b=c"), QString(), 3},
        {text(" a"), QString(), 1},
        {text("a  b"), text(" "), 3},
        {text("a--b--c"), text("--"), 3},
        {text(",a,b"), QString(), 2},
        {text("  "), text(","), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseStringCount(c.input, c.delimiter), c.count)
            << c.input.toStdString() << " / " << c.delimiter.toStdString();
}

TEST(Tokenizer, GetTokenGivesTheNthTokenOfACopy) {
    const QString line = text("NAME, 12.5 ,,x");
    const struct {
        int n;
        QString token;
    } cases[] = {{0, QString()},
                 {-1, QString()},
                 {1, text("NAME")},
                 {2, text("12.5 ")},
                 {3, QString()},
                 {4, text("x")},
                 {5, QString()},
                 {9, QString()}};
    for (const auto &c : cases) EXPECT_EQ(GetToken(line, text(","), c.n), c.token) << c.n;
    EXPECT_EQ(line, text("NAME, 12.5 ,,x"));
}

TEST(Tokenizer, GetDelimiterPosSkipsADelimiterInFirstPlaceOnlyForTheEmptyDelimiter) {
    EXPECT_EQ(GetDelimiterPos(1, text(",a,b"), QString()), 0);
    EXPECT_EQ(GetDelimiterPos(1, text(",a,b"), text(",")), 1);
    EXPECT_EQ(GetDelimiterPos(1, text("ab=c d"), QString()), 3);
    EXPECT_EQ(GetDelimiterPos(4, text("ab=c d"), QString()), 5);
    EXPECT_EQ(GetDelimiterPos(1, text("abc"), text(",")), 0);
}

TEST(Tokenizer, ADelimiterAtAnyPositionEndsTheToken) {
    // Long tokens, with their delimiter at position 9998, 9999 and 10000.
    for (const int length : {9997, 9998, 9999}) {
        const QString token(length, u'x');
        for (const QString &delimiter : {text(","), QString()}) {
            EXPECT_EQ(GetDelimiterPos(1, token + text(",y"), delimiter), length + 1) << length;
            QString rest = token + text(",y");
            EXPECT_EQ(ParseString(rest, delimiter), token) << length;
            EXPECT_EQ(rest, text("y")) << length;
            EXPECT_EQ(GetToken(token + text(",y"), delimiter, 2), text("y")) << length;
        }
    }
}

TEST(Tokenizer, PositionsBeyondSixteenBitsAreReportedNotWrapped) {
    MessageRecorder recorder;
    const QString longText = QString(40000, u'x') + text(",y");
    EXPECT_EQ(GetDelimiterPos(1, longText, text(",")), 0);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Routines.GetDelimiterPos")));

    QString manyCommas = QString(40000, u',');
    EXPECT_EQ(ParseStringCount(text("a") + manyCommas, text(",")), 0);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_TRUE(recorder.messages[1].text.contains(text("Routines.ParseStringCount")));
}

TEST(Tokenizer, SmallTextRoutines) {
    EXPECT_EQ(CountChar(text("a,b,,c"), text(",x")), 3);
    EXPECT_EQ(CountChar(text("aAa"), text("a")), 2);
    EXPECT_EQ(CountChar(text("abc"), QString()), 0);

    QString withNul = text("abc") + QChar(u'\0') + text("def");
    TrimAtNul(withNul);
    EXPECT_EQ(withNul, text("abc"));
    QString plain = text("abc");
    TrimAtNul(plain);
    EXPECT_EQ(plain, text("abc"));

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
        int second = -1;
        EXPECT_EQ(FindPercentPair(text(c.input), c.start, second), c.first) << c.input;
        EXPECT_EQ(second, c.second) << c.input;
    }
}

}  // namespace
