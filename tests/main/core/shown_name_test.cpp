#include "core/shown_name.h"
#include "core/hold_waits.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

namespace VELDRA_TEST_FILE {

// The engine's escapes, over the name's UTF-8 bytes: a name is one token
// on one line wherever the program shows it, and never reads as another.
TEST(ShownName, WhatActsOnALineBecomesTheEnginesEscapes) {
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("/srv/ndvi_01.img"), QStringLiteral("/srv/ndvi_01.img")},
        {QStringLiteral("x\r\nError = X\r\n1"), QStringLiteral("x\\r\\nError = X\\r\\n1")},
        {QStringLiteral("\x1B]0;owned\x07.img"), QStringLiteral("\\x1B]0;owned\\x07.img")},
        {QStringLiteral("a\tb\x7F"), QStringLiteral("a\\tb\\x7F")},
        {QString::fromUtf16(u"a\u009B31m\u0085"), QStringLiteral("a\\u009B31m\\u0085")},
        {QString::fromUtf8("R\xC3\xA9gion \xE2\x82\xAC.img"), QString::fromUtf8("R\xC3\xA9gion \xE2\x82\xAC.img")},
        {QStringLiteral("a\\nb"), QStringLiteral("a\\\\nb")},
        {QString::fromUtf16(u"inv\u202Egpj.exe"), QStringLiteral("inv\\xE2\\x80\\xAEgpj.exe")},
        {QString::fromUtf16(u"a\u2028b\u2067c"), QStringLiteral("a\\xE2\\x80\\xA8b\\xE2\\x81\\xA7c")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown) << qPrintable(c.shown);
        // A shown name is one line already: OneLine keeps it.
        EXPECT_EQ(OneLine(ShownName(c.name)), ShownName(c.name)) << qPrintable(c.shown);
    }
}

// A composed text made one line keeps its backslashes: a name shown in it
// is not escaped again.
TEST(OneLine, EscapesWhatActsOnALineAndKeepsTheBackslash) {
    const QString reason =
        QStringLiteral("Unable to open ") + ShownName(QStringLiteral("a\\x1B\x1B")) + QStringLiteral(":\nNo such file");
    EXPECT_EQ(OneLine(reason), QStringLiteral("Unable to open a\\\\x1B\\x1B:\\nNo such file"));
    EXPECT_EQ(OneLine(OneLine(reason)), OneLine(reason));
}

// The places where a shown text may be cut, in UTF-16 units: around each
// escape (a character's escaped bytes together) and each character.
TEST(ShownName, TheCutsLieBetweenEscapesAndCharacters) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString shown = ShownName(QStringLiteral("a\x1B") + clef + QString::fromUtf16(u"\u202E\\"));
    EXPECT_EQ(shown, QStringLiteral("a\\x1B") + clef + QStringLiteral("\\xE2\\x80\\xAE\\\\"));
    EXPECT_EQ(ShownCuts(shown), (QList<qsizetype>{0, 1, 5, 7, 19, 21}));
}

// Shortened in its middle to at most so many characters, its beginning and
// end kept: never inside an escape nor a character of two UTF-16 units.
TEST(ShownName, AShortenedNameKeepsEscapesAndCharactersWhole) {
    const QString ellipsis(QChar(0x2026));
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two units
    const struct {
        QString name;
        qsizetype length;
        QString shown;
    } cases[] = {
        {QStringLiteral("/srv/a.img"), 80, QStringLiteral("/srv/a.img")},
        {QStringLiteral("abcdefghij"), 10, QStringLiteral("abcdefghij")},
        {QStringLiteral("abcdefghijk"), 10, QStringLiteral("abcde") + ellipsis + QStringLiteral("hijk")},
        {QStringLiteral("abcdefghijkl"), 9, QStringLiteral("abcd") + ellipsis + QStringLiteral("ijkl")},
        {QStringLiteral("abcdef"), 1, ellipsis},
        {QStringLiteral("ab") + clef + QStringLiteral("defghij"),
         6,
         QStringLiteral("ab") + ellipsis + QStringLiteral("ij")},
        {QStringLiteral("abcdefghi") + clef + QStringLiteral("j"),
         6,
         QStringLiteral("abc") + ellipsis + QStringLiteral("j")},
        {QStringLiteral("ab\r\r\r\r\rcd"), 8, QStringLiteral("ab\\r") + ellipsis + QStringLiteral("cd")},
        {QStringLiteral("a\x1B\x1B\x1B\x1B\x1B\x1B"),
         10,
         QStringLiteral("a\\x1B") + ellipsis + QStringLiteral("\\x1B")},
        {QString::fromUtf16(u"\u0085\u0085\u0085\u0085"),
         14,
         QStringLiteral("\\u0085") + ellipsis + QStringLiteral("\\u0085")},
        {QString::fromUtf16(u"ab\u202E\u202Ecd"), 8, QStringLiteral("ab") + ellipsis + QStringLiteral("cd")},
        {QStringLiteral("a\\\\\\\\b"), 6, QStringLiteral("a\\\\") + ellipsis + QStringLiteral("b")},
    };
    for (const auto &c : cases) {
        const QString shortened = ShortenedShownName(ShownName(c.name), c.length);
        EXPECT_EQ(shortened, c.shown) << qPrintable(c.shown) << " " << c.length;
        EXPECT_LE(shortened.size(), c.length) << qPrintable(c.shown);
    }
}

// A waiting text fitted to a narrow status line cuts its name outside
// every escape.
TEST(ShownName, AFittedStatusTextCutsOutsideEscapes) {
    const QString name = QStringLiteral("/srv/") + QString(30, u'\x1B') + QStringLiteral("/h.img");
    const QString waiting = WaitingText(name);
    const QFontMetrics metrics{QFont()};
    for (const int width : {metrics.horizontalAdvance(waiting) / 2, metrics.horizontalAdvance(waiting) * 2 / 3}) {
        const QString fitted = FittedStatusText(waiting, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(fitted), width);
        const qsizetype gap = fitted.indexOf(QChar(0x2026));
        ASSERT_GT(gap, 0) << qPrintable(fitted);
        // What stands before the gap ends with a whole escape or the path.
        const QString head = fitted.left(gap);
        EXPECT_TRUE(head.endsWith(QLatin1String("\\x1B")) || head.endsWith(u'/')) << qPrintable(fitted);
        EXPECT_TRUE(fitted.mid(gap + 1).startsWith(QLatin1String("\\x1B")) || fitted.mid(gap + 1).startsWith(u'/'))
            << qPrintable(fitted);
    }
}

}  // namespace VELDRA_TEST_FILE
