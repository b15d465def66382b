// Names another user chose, with terminal escapes, CR LF, DEL, C1
// characters, bidirectional controls and line separators in them, through
// the ways the main program shows a name: a window's error box, the
// engine's pending error, a save's refusal, a window's caption, the status
// line's waiting text and feature names, and a request's answer; then
// every sink that shows a name, one by one. Each shows the name as one
// token on one line: no control character of it reaches the text, a
// report keeps the lines the reporter made, no more, and a name is shown
// as ShownName shows it, its backslash doubled, so that a caller that
// hands a sink the raw name is caught.
#include "../../engine/control_bytes.h"
#include "batch/form_list.h"
#include "core/batch_state.h"
#include "core/hold_waits.h"
#include "core/mvp5_calls.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "projects/form_header.h"
#include "projects/form_project.h"
#include "wired_program.h"

#include "../projects/header_images.h"

#include <functional>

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

// A name holding ESC, BEL, LF, a right-to-left override and a backslash
// that reads as an escape: shown, each is an escape of its own.
const QString kHostile = QString::fromUtf8("x\x1B]0;t\x07\n\xE2\x80\xAEgpj\\x07y");
// The same without the backslash, for a caption that reads a name as the
// program reads a path, where a backslash also parts folders.
const QString kHostileName = QString::fromUtf8("x\x1B]0;t\x07\n\xE2\x80\xAEgpj");

TEST_F(ShownNames, EverySinkShowsAHostileNameAsItsEscapes) {
    const QString shown = ShownName(kHostile);
    ASSERT_EQ(shown, QStringLiteral("x\\x1B]0;t\\x07\\n\\xE2\\x80\\xAEgpj\\\\x07y"));
    // The text each sink shows for the hostile name, the part of the name
    // it shows (a file's base name, its whole path), and the lines the text
    // has (a caption one, an error box its report's).
    const struct {
        const char *sink;
        std::function<QString()> show;
        QString name;
        qsizetype lines = 1;
    } sinks[] = {
        {"the list builder's caption",
         [this] {
             FormList form;
             EXPECT_TRUE(form.ListLoad(writeFile(kHostile + QStringLiteral(".lst"), "Files, A\r\n1, /d/a.img\r\n")));
             return form.windowTitle();
         },
         kHostile},
        {"the header editor's caption",
         [this] {
             ImgName = writeImage(kHostile + QStringLiteral(".img"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
             FormHeader form(HeaderEditCall());
             form.show();
             form.FormActivate();
             return form.windowTitle();
         },
         path(kHostile + QStringLiteral(".img"))},
        {"the project window's caption",
         [this] {
             form_->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
             QCoreApplication::processEvents();
             FormProject *project = FormProject::Current();
             if (project == nullptr) return QString();
             // The project's file name, read as the program reads a path;
             // its caption text, shown as a name too.
             project->ProjectSetCaption(kHostile, path(QStringLiteral("h\x1B\u202E.prj")));
             const QString title = project->windowTitle();
             project->close();
             QCoreApplication::processEvents();
             return title;
         },
         kHostile},
        {"an image window's caption",
         [this] {
             const QString image =
                 writeImage(kHostileName + QStringLiteral(".img"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
             FormSub *sub = open(QStringLiteral("File Open Image"), image + QStringLiteral(",,") + table_);
             if (sub == nullptr) return QString();
             const QString title = sub->windowTitle();
             sub->Discard();
             return title;
         },
         kHostileName},
        {"the box of a missing image",
         [this] {
             shown_.list.clear();
             open(QStringLiteral("File Open Image"),
                  path(kHostile + QStringLiteral(".none")) + QStringLiteral(",,") + table_);
             return shown_.list.value(0).text;
         },
         path(kHostile + QStringLiteral(".none")),
         2},
        {"the box of a missing colour table",
         [this] {
             shown_.list.clear();
             open(QStringLiteral("File Open Image"),
                  image_ + QStringLiteral(",,") + path(kHostile + QStringLiteral(".clr")));
             return shown_.list.value(0).text;
         },
         path(kHostile + QStringLiteral(".clr")),
         2},
        {"the status line's waiting text", [] { return WaitingText(kHostile); }, kHostile},
        {"the status line's feature names", [] { return StatusFeatureText(kHostile, {}, {}, 0); }, kHostile},
    };
    for (const auto &s : sinks) {
        SCOPED_TRACE(s.sink);
        const QString text = s.show();
        EXPECT_TRUE(holdsLines(text, s.lines));
        EXPECT_TRUE(text.contains(ShownName(s.name))) << qPrintable(text);
    }
}

// A sink of whole texts makes each of its lines one line, whatever a
// caller put in them: a box, an error report, the status line.
TEST_F(ShownNames, ASinkOfWholeTextsKeepsEachLineOneLine) {
    QString panel;
    seams_.replace(statusPanels, {[&panel](const QString &, const QString &text) { panel = text; }, {}});
    SetNotify(kHostile);
    EXPECT_FALSE(hasControlByte(panel.toStdString())) << qPrintable(panel);
    shown_.list.clear();
    ErrorMessage(QStringLiteral("Unable to read ") + kHostile, QStringLiteral("R"));
    ShowMessage(kHostile, kHostile + NewLine() + kHostile, MessageIcon::None);
    ASSERT_EQ(shown_.list.size(), 2);
    for (const auto &m : shown_.list) {
        EXPECT_TRUE(holdsLines(m.text, 2));
        EXPECT_FALSE(hasControlByte(m.title.toStdString())) << qPrintable(m.title);
    }
}

}  // namespace VELDRA_TEST_FILE
