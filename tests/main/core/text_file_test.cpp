// Text files of the main program: only a regular file opens, without
// waiting for a pipe's writer, and no line longer than kMaxTextLineBytes is
// read; each refusal names the file (and the line).
#include "core/text_file.h"

#include "fifo_feeder.h"
#include "message_recorder.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class TextFiles : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Every line end ends a line, in any mix, and a last line without an end
// is still read.
TEST_F(TextFiles, LinesEndInLfCrLfOrCrAlone) {
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList lines;
        bool lastEnded;
    } cases[] = {
        {"CR alone", "a.img\rb.img\r", {"a.img", "b.img"}, true},
        {"mixed", "a.img\r\nb.img\rc.img\nd.img", {"a.img", "b.img", "c.img", "d.img"}, false},
        {"empty lines", "\ra\r\r\n\nb\r", {"", "a", "", "", "b"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put(path("l.lst"), c.bytes);
        TextFileIn in;
        ASSERT_TRUE(in.open(path("l.lst"))) << qPrintable(in.errorString());
        QStringList lines;
        for (QString line; in.readLine(line);) lines.append(line);
        EXPECT_FALSE(in.failed());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(in.lastLineEnded(), c.lastEnded);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST_F(TextFiles, LinesEndInCrLfOrLfAndTheLongestLineFits) {
    const QByteArray longest(kMaxTextLineBytes, 'a');
    put(path("a.txt"), "one\r\ntwo\n" + longest + "\r\n" + longest);
    TextFileIn in;
    ASSERT_TRUE(in.open(path("a.txt"))) << qPrintable(in.errorString());
    QString line;
    QStringList lines;
    while (in.readLine(line)) lines.append(line);
    EXPECT_FALSE(in.failed());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2].size(), kMaxTextLineBytes);
    EXPECT_EQ(lines[3].size(), kMaxTextLineBytes);
    EXPECT_FALSE(in.lastLineEnded());
}

// A line is measured by the one rule of every reader: what it holds
// counts, its LF, CR LF or CR does not. Read through the opening's check,
// the text windows' check, and the reading of a line written after the
// opening.
TEST_F(TextFiles, ALineOfTheLimitIsReadWithEveryEnd) {
    for (const char *end : {"\n", "\r\n", "\r"}) {
        for (const qint64 length : {kMaxTextLineBytes, kMaxTextLineBytes + 1}) {
            SCOPED_TRACE(std::string(end[0] == '\n' ? "LF, " : end[1] ? "CR LF, " : "CR, ") + std::to_string(length));
            const bool fits = length == kMaxTextLineBytes;
            const QByteArray text = "first" + QByteArray(end) + QByteArray(length, 'x') + end + "last" + end;
            const QString refusal = "Line 2 of " + path("t.txt") + " is longer than 1048576 bytes";
            put(path("t.txt"), text);
            TextFileIn in;
            EXPECT_EQ(in.open(path("t.txt")), fits);
            QStringList lines;
            for (QString line; in.readLine(line);) lines.append(line);
            EXPECT_EQ(lines.size(), fits ? 3 : 0);
            EXPECT_EQ(lines.value(1).size(), fits ? length : 0);
            EXPECT_EQ(in.failed() ? in.errorString() : QString(), fits ? QString() : refusal);
            QString error;
            EXPECT_EQ(CheckWindowTextFile(path("t.txt"), &error), fits);
            EXPECT_EQ(error, fits ? QString() : refusal);

            put(path("t.txt"), "first" + QByteArray(end));
            ASSERT_TRUE(in.open(path("t.txt")));
            put(path("t.txt"), text);
            lines.clear();
            for (QString line; in.readLine(line);) lines.append(line);
            EXPECT_EQ(lines.size(), fits ? 3 : 1);
            EXPECT_EQ(in.failed() ? in.errorString() : QString(), fits ? QString() : refusal);
        }
    }
}

// A pipe, a device, a folder, a line without end, no name at all: refused
// at the opening, with the file and the line named. A pipe's opening does
// not wait for a writer (the feeder keeps a test of the fault from hanging).
TEST_F(TextFiles, WhatIsNoTextIsRefusedAtTheOpening) {
    FifoFeeder pipe(path("pipe.txt"));
    ASSERT_TRUE(pipe.ok());
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    put(path("endless.txt"), "first\r\n" + QByteArray(kMaxTextLineBytes + 1, '7'));
    put(path("long.txt"), "first\r\nsecond\n" + QByteArray(3 << 20, '7') + "\r\nlast\r\n");
    put(path("long-cr.txt"), "first\rsecond\r" + QByteArray(3 << 20, '7') + "\rlast\r");
    const struct {
        const char *name;
        QString reason;
    } cases[] = {
        {"pipe.txt", path("pipe.txt") + " is not a regular file"},
        {"zero.txt", path("zero.txt") + " is not a regular file"},
        {"folder.txt", path("folder.txt") + " is a folder, not a file"},
        {"endless.txt", "Line 2 of " + path("endless.txt") + " is longer than 1048576 bytes"},
        {"long.txt", "Line 3 of " + path("long.txt") + " is longer than 1048576 bytes"},
        {"long-cr.txt", "Line 3 of " + path("long-cr.txt") + " is longer than 1048576 bytes"},
        {"none.txt", "No such file or directory"},
        {"", "No file name specified"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = *c.name ? path(c.name) : QString();
        TextFileIn in;
        EXPECT_FALSE(in.open(name));
        EXPECT_EQ(in.errorString(), c.reason);
        EXPECT_FALSE(in.isOpen());
        QString line;
        EXPECT_FALSE(in.readLine(line));

        // The text and table windows' check says the same; what cannot be
        // examined passes to the window's own reader.
        QString error;
        const bool passes = QByteArray(c.name) == "folder.txt" || QByteArray(c.name) == "none.txt" || !*c.name;
        EXPECT_EQ(CheckWindowTextFile(name, &error), passes);
        if (!passes) {
            EXPECT_EQ(error, c.reason);
        }
    }
}

// A line that grew past the bound after the opening ends the reading, named.
TEST_F(TextFiles, ALineThatGrowsAfterTheOpeningEndsTheReading) {
    put(path("grows.txt"), "one\r\n");
    TextFileIn in;
    ASSERT_TRUE(in.open(path("grows.txt")));
    {
        QFile more(path("grows.txt"));
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write(QByteArray(kMaxTextLineBytes + 10, 'x') + "\r\nlast\r\n");
    }
    QString line;
    EXPECT_TRUE(in.readLine(line));
    EXPECT_EQ(line, "one");
    EXPECT_FALSE(in.readLine(line));
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.errorString(), "Line 2 of " + path("grows.txt") + " is longer than 1048576 bytes");
}

TEST_F(TextFiles, FileReadLinesReportsUnderFileOpen) {
    MessageRecorder recorder;
    put(path("two.lst"), "a.img\r\nb.img\r\n");
    put(path("long.lst"), "a.img\r\n" + QByteArray(kMaxTextLineBytes + 1, 'b'));
    QStringList lines;
    EXPECT_TRUE(FileReadLines(path("two.lst"), lines));
    EXPECT_EQ(lines, QStringList({"a.img", "b.img"}));
    EXPECT_TRUE(recorder.messages.isEmpty());

    EXPECT_FALSE(FileReadLines(path("long.lst"), lines));
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains("Line 2 of " + path("long.lst") + " is longer than 1048576 bytes"))
        << qPrintable(recorder.messages[0].text);
    EXPECT_TRUE(recorder.messages[0].text.contains("Routines.FileOpen"));
}

// The byte-order mark before a text's first line is dropped; anywhere else
// it is kept as what it is (U+FEFF, or in a line of Latin-1 the bytes of
// its letters), never dropped unseen, and a file of commands (a project)
// that holds one is refused as every program refuses it, naming the mark.
TEST_F(TextFiles, AByteOrderMarkOnlyBeginsAText) {
    const QString refusal = QStringLiteral(
        "A byte-order mark stands inside a command (a mark may only stand before a text's first line): ");
    const struct {
        const char *where;
        QByteArray bytes;
        QStringList lines;
        QString refused;  // what FileReadCommandLines reports, or nothing
    } cases[] = {
        {"before the first line", "\xef\xbb\xbf[Parameters]\r\nx", {"[Parameters]", "x"}, {}},
        {"before a later line",
         "[Parameters]\r\n\xef\xbb\xbfx",
         {"[Parameters]", QStringLiteral("\ufeffx")},
         refusal + "<byte-order mark>x"},
        {"in the middle of a line",
         "[Para\xef\xbb\xbfmeters]",
         {QStringLiteral("[Para\ufeffmeters]")},
         refusal + "[Para<byte-order mark>meters]"},
        {"before a later line of Latin-1",
         "[Parameters]\r\n\xef\xbb\xbfR\xe9gion",
         {"[Parameters]", QStringLiteral("\u00ef\u00bb\u00bfR\u00e9gion")},
         refusal + QStringLiteral("<byte-order mark>R\u00e9gion")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        put(path("p.prj"), c.bytes);
        MessageRecorder recorder;
        QStringList lines;
        EXPECT_TRUE(FileReadLines(path("p.prj"), lines));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(FileReadCommandLines(path("p.prj"), lines), c.refused.isEmpty());
        if (c.refused.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
            EXPECT_TRUE(recorder.messages.isEmpty());
        } else {
            EXPECT_TRUE(lines.isEmpty());
            ASSERT_EQ(recorder.messages.size(), 1);
            EXPECT_TRUE(recorder.messages[0].text.contains(c.refused)) << qPrintable(recorder.messages[0].text);
        }
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
