// The bytes of a request's answer: only the program's own line break ends a
// line a requester reads, whatever the messages carry.
#include "batch/request_answer.h"

#include <QList>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The lines of an answer as a requester reads them: split at every line
// break that a reader may take for one (CR LF, a lone CR or LF, VT, FF).
QList<QByteArray> linesAsRead(QByteArray answer) {
    for (const char *other : {"\r\n", "\r", "\v", "\f"}) answer.replace(other, "\n");
    QList<QByteArray> lines = answer.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(RequestAnswerBytes, StatusMessagesAndTheClosingEmptyLine) {
    EXPECT_EQ(RequestAnswer(true, QString()), "0\r\n\r\n");
    EXPECT_EQ(RequestAnswer(false, QStringLiteral("one\r\n")), "1\r\none\r\n\r\n");
    EXPECT_EQ(RequestAnswer(false, QStringLiteral("Error =  a\r\nRoutine =  R\r\nsecond\r\n")),
              "1\r\nError =  a\r\nRoutine =  R\r\nsecond\r\n\r\n");
    // A last message without its line end is ended all the same.
    EXPECT_EQ(RequestAnswer(false, QStringLiteral("one\r\ntwo")), "1\r\none\r\ntwo\r\n\r\n");
    // Other text stays as it is: accents, a Latin-1 name's letters, a
    // backslash.
    EXPECT_EQ(RequestAnswer(true, QStringLiteral("Donn\u00e9es C:\\x\\y \u00c5r.img\r\n")),
              QByteArray("0\r\nDonn\xc3\xa9"
                         "es C:\\x\\y \xc3\x85r.img\r\n\r\n"));
}

// Whatever a message carries makes no line of the answer: a line break that
// is not the program's, a terminal's escape, a control character, each is
// shown on its line as its escape, and the answer holds the lines the
// program made, no more.
TEST(RequestAnswerBytes, AMessageMakesNoLineButItsOwn) {
    const struct {
        const char *name;
        QString messages;
        QByteArray answer;
    } cases[] = {
        {"lone LF", QStringLiteral("Error =  x\nError = forged\r\n"), "1\r\nError =  x\\nError = forged\r\n\r\n"},
        {"lone CR", QStringLiteral("Error =  x\rError = forged\r\n"), "1\r\nError =  x\\rError = forged\r\n\r\n"},
        {"LF CR", QStringLiteral("Error =  x\n\r0\r\n"), "1\r\nError =  x\\n\\r0\r\n\r\n"},
        {"CR CR LF", QStringLiteral("Error =  x\r\r\n"), "1\r\nError =  x\\r\r\n\r\n"},
        {"vertical tab and form feed", QStringLiteral("a\vb\fc\r\n"), "1\r\na\\x0Bb\\x0Cc\r\n\r\n"},
        {"terminal title and screen clearing",
         QStringLiteral("x\x1b]0;owned\x07 \x1b[2J\x1b[3J.img\r\n"),
         "1\r\nx\\x1B]0;owned\\x07 \\x1B[2J\\x1B[3J.img\r\n\r\n"},
        {"backspaces, DEL and a tab", QStringLiteral("ab\b\b\x7fz\tq\r\n"), "1\r\nab\\x08\\x08\\x7Fz\\tq\r\n\r\n"},
        {"C1 controls", QStringLiteral("a\u0085b\u009bc\r\n"), "1\r\na\\u0085b\\u009Bc\r\n\r\n"},
        {"a NUL", QString::fromUtf8("a\0b\r\n", 5), "1\r\na\\x00b\r\n\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray answer = RequestAnswer(false, c.messages);
        EXPECT_EQ(answer, c.answer);
        // A status line, one line of the message, the closing empty line.
        EXPECT_EQ(linesAsRead(answer).size(), 3);
        for (const char byte : answer)
            EXPECT_FALSE((static_cast<unsigned char>(byte) < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7f);
    }
}

}  // namespace VELDRA_TEST_FILE
