// The request mode inside the program: the main window with its real
// dispatcher and libraries polls an input directory, plays the requests
// dropped there and writes their answers, offscreen and without a person.
#include "batch/request_mode.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "message_recorder.h"
#include "mvp5.h"
#include "series_fixture.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kHalted = "Error =  Batch file execution halted\r\n";

class Requests : public ::testing::Test {
protected:
    QTemporaryDir in;
    QTemporaryDir out;
    MessageRecorder messages;
    ProgramLinks links;
    std::unique_ptr<FormMain> form;

    void SetUp() override {
        ASSERT_TRUE(in.isValid() && out.isValid());
        InitPreferences(Preferences);
        Preferences.ComPolling = "Y";
        Preferences.ComInput = in.path();
        Preferences.ComOutput = out.path();
        SavePreferences();
    }

    void TearDown() override {
        form.reset();
        InitPreferences(Preferences);
        SavePreferences();
        BatchMode = kBatchIdle;
    }

    void start() {
        FormMain::Seams seams = links.Seams();
        seams.ShowSplash = [](FormMain &) {};
        form = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                          QStringLiteral(PROGRAM_DIRECTORY),
                                          QString(),
                                          seams);
        links.Connect(*form);
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        // The libraries stay loaded for the other tests of this program.
        form->show();
    }

    RequestMode &mode() { return *form->findChild<RequestMode *>(); }

    // One tick of the poll.
    void tick() { mode().TimerCom_Timer(); }

    static void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void request(const QString &name, const QByteArray &lines) { write(in.filePath(name), lines); }
    QByteArray answer(const QString &base) const {
        QFile file(out.filePath(base + ".ans"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    bool inInput(const QString &name) const { return QFileInfo::exists(in.filePath(name)); }
    bool inOutput(const QString &name) const { return QFileInfo::exists(out.filePath(name)); }
};

TEST_F(Requests, ControlLinesAnswerZeroAndLeaveNoRequestNorLock) {
    start();
    EXPECT_TRUE(mode().Polling());
    EXPECT_EQ(form->windowTitle(), "veldra51" + GetText(7418));
    request("one.REQ", "Batch Variable Set, \"a, 1\"\r\nBatch Pause, \"\"\r\n");
    tick();
    EXPECT_EQ(answer("one"), "0\r\n" + GetText(8284).toUtf8() + "\r\n\r\n");
    EXPECT_FALSE(inInput("one.REQ"));
    EXPECT_FALSE(inOutput("one.lck"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"one.ans"}));
    EXPECT_EQ(form->windowTitle(), "veldra51" + GetText(7418));
    EXPECT_TRUE(mode().Polling());
    EXPECT_TRUE(messages.messages.isEmpty());

    request("two.req", "Batch Variable Set, \"a, 1\"\r\n");
    tick();
    EXPECT_EQ(answer("two"), "0\r\n\r\n");
}

TEST_F(Requests, SeriesMaxOverATableList) {
    SeriesFolder series;
    start();
    request("max.req",
            ("Process Series Max, \"" + series.path("season.lst") + ", " + series.path("out.img") + "\"\r\n").toUtf8());
    tick();
    EXPECT_EQ(answer("max"), "0\r\n\r\n");
    auto direct = reinterpret_cast<decltype(&::ProcessFunction)>(ProcessLibrary().Resolve("ProcessFunction"));
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct("PROCESS SERIES MAX",
                     (series.path("season.lst") + ", " + series.path("direct.img")).toLocal8Bit().constData()),
              1);
    EXPECT_EQ(series.bytes("out.img").size(), 516);
    EXPECT_EQ(series.bytes("out.img"), series.bytes("direct.img"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(Requests, FailuresAnswerOneWithTheirReportsAndTheNextRequestIsServed) {
    SeriesFolder series;
    start();
    request("a.req", "Batch Variable Set, \"a, 1\"\r\nProcess Nothing, \"x\"\r\nBatch Variable Set, \"b, 2\"\r\n");
    request("b.req",
            ("Process Series Max, \"" + series.path("none.lst") + ", " + series.path("out.img") +
             "\"\r\nBatch Variable Set, \"b, 2\"\r\n")
                .toUtf8());
    request("c.req", "Batch Variable Set, \"a, 1\"\r\n");
    tick();
    EXPECT_EQ(answer("a"), "1\r\n" + kHalted + "Command = Process Nothing\r\nRoutine =  FormMain.BatchRun\r\n\r\n");
    const QByteArray failed = answer("b");
    EXPECT_TRUE(failed.startsWith("1\r\nError = ")) << failed.toStdString();
    EXPECT_TRUE(failed.contains("none.lst")) << failed.toStdString();
    EXPECT_TRUE(failed.contains(kHalted + "Command = Process Series Max\r\nRoutine =  FormMain.BatchRun\r\n\r\n"))
        << failed.toStdString();
    EXPECT_LT(failed.indexOf("Routine = "), failed.indexOf(kHalted));
    EXPECT_EQ(answer("c"), "0\r\n\r\n");
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(BatchMode, kBatchIdle);
}

// Nothing waits for a person: a question is answered No, a dialog counts as
// cancelled, and "File Run" is refused; each shows no box.
TEST_F(Requests, QuestionsDialogsAndFileRunAnswerOneWithoutABox) {
    start();
    const struct {
        const char *name;
        QByteArray lines;
    } cases[] = {
        {"question", "Batch If Else, \"\"\r\n"},
        {"variable", "Batch Variable Set, \"a, %undefined%\"\r\n"},
        {"run", "File Run, \"/bin/true\"\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        request(QString::fromLatin1(c.name) + ".req", c.lines);
        tick();
        const QByteArray text = answer(QString::fromLatin1(c.name));
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(kHalted)) << text.toStdString();
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(BatchMode, kBatchIdle);
}

TEST_F(Requests, LockedRequestsAndOldAnswersWait) {
    start();
    request("locked.req", "Batch Variable Set, \"a, 1\"\r\n");
    request("locked.LCK", "");
    request("old.req", "Batch Variable Set, \"a, 1\"\r\n");
    write(out.filePath("old.ans"), "earlier");
    tick();
    EXPECT_TRUE(inInput("locked.req"));
    EXPECT_FALSE(inOutput("locked.ans"));
    EXPECT_TRUE(inInput("old.req"));
    EXPECT_EQ(answer("old"), "earlier");

    QFile::remove(in.filePath("locked.LCK"));
    QFile::remove(out.filePath("old.ans"));
    tick();
    EXPECT_EQ(answer("locked"), "0\r\n\r\n");
    EXPECT_EQ(answer("old"), "0\r\n\r\n");
    EXPECT_FALSE(inInput("locked.req"));
    EXPECT_FALSE(inInput("old.req"));
}

// Our own lock from an unanswered request keeps its request from being
// served again.
TEST_F(Requests, ARequestUnderOurLockIsSkipped) {
    start();
    request("held.req", "Batch Variable Set, \"a, 1\"\r\n");
    write(out.filePath("held.lck"), "held\r\n");
    tick();
    EXPECT_TRUE(inInput("held.req"));
    EXPECT_FALSE(inOutput("held.ans"));
}

// A user's play or an open dialog goes first: the request waits.
TEST_F(Requests, NothingIsServedWhileTheProgramIsBusy) {
    start();
    request("wait.req", "Batch Variable Set, \"a, 1\"\r\n");
    BatchMode = kBatchRecording;
    tick();
    EXPECT_FALSE(inOutput("wait.ans"));
    BatchMode = kBatchIdle;
    tick();
    EXPECT_EQ(answer("wait"), "0\r\n\r\n");
}

TEST_F(Requests, FileExitEndsTheProgramOnceTheRequestIsAnswered) {
    start();
    request("bye.req", "File Exit, \"\"\r\nProcess Nothing, \"x\"\r\n");
    tick();
    EXPECT_EQ(answer("bye"), "0\r\n\r\n");
    EXPECT_FALSE(inInput("bye.req"));
    EXPECT_FALSE(inOutput("bye.lck"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Requests, MissingDirectoriesLeaveThePlainCaptionAndNoPolling) {
    const struct {
        bool input;
        int text;
    } cases[] = {{true, 8581}, {false, 8582}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        messages.messages.clear();
        const QString missing = (c.input ? in.path() : out.path()) + "/gone";
        InitPreferences(Preferences);
        Preferences.ComPolling = "Y";
        Preferences.ComInput = c.input ? missing : in.path();
        Preferences.ComOutput = c.input ? out.path() : missing;
        SavePreferences();
        start();
        EXPECT_FALSE(mode().Polling());
        EXPECT_EQ(form->windowTitle(), "veldra51");
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text, GetText(qint16(c.text)) + missing + "/");
    }
}

// "Options Communications" in a batch sets the directories and restarts the
// mode.
TEST_F(Requests, OptionsCommunicationsRestartsTheMode) {
    Preferences.ComInput.clear();
    SavePreferences();
    start();
    EXPECT_FALSE(mode().Polling());
    EXPECT_EQ(form->windowTitle(), "veldra51");
    write(out.filePath("set.bat"),
          ("Options Communications, \"" + in.path() + ", " + out.path() + ", 1000\"\r\n").toUtf8());
    EXPECT_TRUE(form->BatchRun(out.filePath("set.bat")));
    EXPECT_TRUE(mode().Polling());
    EXPECT_EQ(Preferences.ComInput, in.path() + "/");
    EXPECT_EQ(form->windowTitle(), "veldra51" + GetText(7418));
    EXPECT_TRUE(messages.messages.isEmpty());
}

}  // namespace
