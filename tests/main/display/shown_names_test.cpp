// Names another user chose, with terminal escapes, CR LF, DEL and C1
// characters in them, through the ways the main program shows a name: a
// window's error box, the engine's pending error, a save's refusal, a
// window's caption, the status line's waiting text and feature names, and
// a request's answer. Each shows the name as one token on one line: no
// control character of it reaches the text, and a report keeps the lines
// the reporter made, no more.
#include "../../engine/control_bytes.h"
#include "core/batch_state.h"
#include "core/hold_waits.h"
#include "core/mvp5_calls.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "wired_program.h"

namespace VELDRA_TEST_FILE {

namespace {

// The name of a file another user chose, as the program holds it.
QString nameOf(const HostileName &hostile) { return QString::fromStdString(hostile.name); }

// Whether `text`, split at the reporter's own line ends, is `lines` lines
// with no control character in any.
::testing::AssertionResult holdsLines(const QString &text, qsizetype lines) {
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    if (parts.size() != lines) return ::testing::AssertionFailure() << parts.size() << " lines: " << text.toStdString();
    for (const QString &part : parts)
        if (hasControlByte(part.toStdString())) return ::testing::AssertionFailure() << "raw: " << text.toStdString();
    return ::testing::AssertionSuccess();
}

using ShownNames = WiredProgram;

}  // namespace

TEST_F(ShownNames, NoNameReachesWhatTheProgramShowsWithItsControlCharacters) {
    for (const HostileName &hostile : kHostileNames) {
        SCOPED_TRACE(hostile.what);
        const QString name = nameOf(hostile);
        const QString shown = ShownName(name);
        const QString file = path(name);

        // A window's error box: a text that is not there.
        shown_.list.clear();
        FormSub *text = open(QStringLiteral("File Open Text"), file);
        ASSERT_EQ(shown_.list.size(), 1);
        EXPECT_TRUE(holdsLines(shown_.list[0].text, 2));
        EXPECT_TRUE(shown_.list[0].text.contains(shown)) << qPrintable(shown_.list[0].text);
        if (text != nullptr) text->Discard();

        // The engine's pending error, about an input that is no image.
        writeFile(name, "hello\n");
        shown_.list.clear();
        MVP5(ProcessFunction)("PROCESS IMAGES COMPRESS", LibraryBytes(file + QStringLiteral(", o.img, 2")).constData());
        ReportProcessDllError();
        ASSERT_EQ(shown_.list.size(), 1);
        EXPECT_TRUE(holdsLines(shown_.list[0].text, 2));

        // A save's refusal, in a folder that is not there.
        shown_.list.clear();
        run(window(), QStringLiteral("File Save Bitmap"), file + QStringLiteral("/out.bmp, 0"));
        ASSERT_EQ(shown_.list.size(), 1);
        EXPECT_TRUE(holdsLines(shown_.list[0].text, 3));  // Error, Routine, Number
        EXPECT_TRUE(shown_.list[0].text.contains(shown)) << qPrintable(shown_.list[0].text);

        // A window's caption, the status line's waiting text, the feature
        // names of a selection.
        const QString image = writeImage(name + QStringLiteral(".img"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        FormSub *imageWindow = open(QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
        ASSERT_NE(imageWindow, nullptr);
        EXPECT_TRUE(holdsLines(imageWindow->windowTitle(), 1));
        imageWindow->Discard();
        EXPECT_TRUE(holdsLines(WaitingText(file), 1));
        EXPECT_TRUE(holdsLines(StatusFeatureText(name + QStringLiteral(",") + name, {}, {}, 0), 1));

        // A request's answer: the report's lines and nothing of the name's.
        AnswerText.clear();
        {
            const RequestServingScope serving;
            open(QStringLiteral("File Open Text"), file + QStringLiteral(".none"));
        }
        EXPECT_TRUE(holdsLines(AnswerText, 3));  // the report's two lines, then the end of the last
        AnswerText.clear();
    }
}

}  // namespace VELDRA_TEST_FILE
