/*
 * Tests for the string table's parser and its built-in table. A data line holds an id and three
 * tab-separated language texts; lines starting with "#" and blank lines are skipped. A field of
 * "\-" means the text is absent, and \t, \\, \n and \r are escapes. parse() returns the rows it
 * accepts and one problem per line it leaves out. The built-in table is checked for clean parsing,
 * full translation, lookup by id plus a language offset, stray control characters, and every id
 * the main sources use.
 */
#include "core/string_table.h"

#include "qt_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

using string_table::parse;

TEST(StringTableParse, FieldsEscapesAndAbsence) {
    const QByteArray data =
        "# comment line\n"
        "\n"
        "1000\t&File\t&Fichier\t&Archivo\n"
        "1001\t to \t\\-\t\r\n"                  // absent French, empty Spanish, CR LF
        "1002\ta\\tb\\\\c\\nd\\re\t\\\\-\tx\n";  // escapes; "\\-" is a backslash and a dash
    const string_table::Parsed parsed = parse(data);
    EXPECT_TRUE(parsed.problems.isEmpty()) << parsed.problems.join(u'\n').toStdString();
    ASSERT_EQ(parsed.rows.size(), 3);
    EXPECT_EQ(parsed.rows[0].id, 1000);
    EXPECT_EQ(parsed.rows[0].text[1], QStringLiteral("&Fichier"));
    // Spaces around a field are kept.
    EXPECT_EQ(parsed.rows[1].text[0], QStringLiteral(" to "));
    EXPECT_FALSE(parsed.rows[1].text[1].has_value());
    ASSERT_TRUE(parsed.rows[1].text[2].has_value());
    EXPECT_TRUE(parsed.rows[1].text[2]->isEmpty());
    EXPECT_EQ(parsed.rows[2].text[0], QStringLiteral("a\tb\\c\nd\re"));
    EXPECT_EQ(parsed.rows[2].text[1], QStringLiteral("\\-"));
}

// Each line has exactly one fault, and the line is dropped with one problem naming the fault. Ids
// must be four digits from 1000 to 9999, English may not be absent, a backslash may not end a
// field, and only known escapes are allowed.
TEST(StringTableParse, ProblemsAreReportedAndLinesLeftOut) {
    const struct {
        const char *line;
        const char *problem;
    } cases[] = {
        {"1000\tonly two\n", "fields"},
        {"1000\ta\tb\tc\td\n", "fields"},
        {"999\ta\tb\tc\n", "bad id"},
        {"10000\ta\tb\tc\n", "bad id"},
        {"x100\ta\tb\tc\n", "bad id"},
        {"1000\t\\-\tb\tc\n", "no English"},
        {"1000\ta\\\tb\tc\n", "bad escape"},
        {"1000\ta\\q\tb\tc\n", "bad escape"},
    };
    for (const auto &c : cases) {
        const string_table::Parsed parsed = parse(QByteArray(c.line));
        EXPECT_TRUE(parsed.rows.isEmpty()) << c.line;
        ASSERT_EQ(parsed.problems.size(), 1) << c.line;
        EXPECT_TRUE(parsed.problems.front().contains(QLatin1String(c.problem)))
            << parsed.problems.front().toStdString();
    }
}

// The first row with an id wins. The problem names both the duplicate's line and the earlier line.
TEST(StringTableParse, DuplicateIdIsReported) {
    const string_table::Parsed parsed = parse("1000\ta\tb\tc\n1000\td\te\tf\n");
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0].text[0], QStringLiteral("a"));
    ASSERT_EQ(parsed.problems.size(), 1);
    EXPECT_TRUE(parsed.problems.front().contains(QLatin1String("line 2")));
    EXPECT_TRUE(parsed.problems.front().contains(QLatin1String("line 1")));
}

TEST(BuiltInStringTable, ParsesWithoutProblems) {
    const string_table::Parsed &table = string_table::builtIn();
    EXPECT_TRUE(table.problems.isEmpty()) << table.problems.join(u'\n').toStdString();
    EXPECT_FALSE(table.rows.isEmpty());
}

// Every text is there in each of the three languages, and none is empty:
// a French or Spanish interface shows no English text for want of its own.
TEST(BuiltInStringTable, EveryTextInEveryLanguage) {
    QStringList missing;
    for (const string_table::Row &row : string_table::builtIn().rows)
        for (int lang = 0; lang < string_table::kLanguages; ++lang)
            if (!row.text[lang] || row.text[lang]->isEmpty())
                missing << QStringLiteral("id %1 language %2").arg(row.id).arg(lang);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

// A language's text is found at row.id + lang * kBlockStep and equals the row's own optional text.
// Ids 0 and 31000 find nothing.
TEST(BuiltInStringTable, ReachedByIdPlusOffset) {
    for (const string_table::Row &row : string_table::builtIn().rows)
        for (int lang = 0; lang < string_table::kLanguages; ++lang)
            EXPECT_EQ(string_table::find(row.id + lang * string_table::kBlockStep), row.text[lang])
                << row.id << " language " << lang;
    EXPECT_FALSE(string_table::find(0).has_value());
    EXPECT_FALSE(string_table::find(30000 + 1000).has_value());
}

TEST(BuiltInStringTable, TextsKeepNoStrayControlCharacters) {
    // Line breaks inside a text are written as escapes; a raw control
    // character would be a transcription slip.
    for (const string_table::Row &row : string_table::builtIn().rows) {
        for (const auto &text : row.text) {
            if (!text) continue;
            // Only LF, CR and tab may stand below 0x20, as products of the escapes.
            for (QChar c : *text) EXPECT_FALSE(c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') << row.id;
        }
    }
}

// Every text id that the main program's code fetches with a literal number
// (GetText(8202), or the base of GetText(7470 + i)) or names as a text-id
// constant (kTextYes = 8870) must be in the English block.
TEST(BuiltInStringTable, HoldsEveryIdUsedInCode) {
    // Group 1 is the literal argument of GetText, and for GetText(7470 + i) only the base 7470 is
    // taken; group 2 is the number assigned to a kText constant.
    const QRegularExpression used(QStringLiteral(R"((?:\bGetText\s*\(\s*(-?\d+))|(?:\bkText\w*\s*=\s*(-?\d+)))"));
    QDirIterator it(QStringLiteral(VELDRA_MAIN_SOURCE_DIR),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    QStringList missing;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString source = QString::fromUtf8(file.readAll());
        auto matches = used.globalMatch(source);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            // Each match fills only one of the two groups.
            const QString number = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            // A lookup of the bare id finds the English text, the block with offset 0.
            if (!string_table::find(number.toInt()))
                missing << QStringLiteral("%1 in %2")
                               .arg(number, QDir(QStringLiteral(VELDRA_MAIN_SOURCE_DIR)).relativeFilePath(path));
        }
    }
    // Guards against a source folder with no matching files, which would let the test pass with
    // nothing checked.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
