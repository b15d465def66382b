#include "core/shown_name.h"
#include "core/hold_waits.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

namespace VELDRA_TEST_FILE {

// The engine's escapes, over the name's UTF-8 bytes: a name is one token
// on one line wherever the program shows it.
TEST(ShownName, ControlCharactersBecomeTheEnginesEscapes) {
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
        {QStringLiteral("a\\nb"), QStringLiteral("a\\nb")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown) << qPrintable(c.shown);
        EXPECT_EQ(ShownName(ShownName(c.name)), ShownName(c.name)) << qPrintable(c.shown);
    }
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
