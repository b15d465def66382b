// The request mode inside the program: the main window with its real
// dispatcher and libraries polls an input directory, plays the requests
// dropped there and writes their answers, offscreen and without a person.
#include "batch/request_mode.h"
#include "../../engine/flock_holder.h"
#include "../../engine/shape_bytes.h"
#include "commands/command_call.h"
#include "commands/current_command.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "fifo_feeder.h"
#include "file_safety/file_hold.h"
#include "file_size_limit.h"
#include "log_recorder.h"
#include "message_recorder.h"
#include "mvp5.h"
#include "orb_image.h"
#include "panel_press.h"
#include "program_wiring.h"
#include "projects/form_process.h"
#include "projects/form_project.h"
#include "request_fixture.h"
#include "series_fixture.h"
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "shell/side_programs.h"
#include "unwritable_targets.h"
#include "window_input.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace VELDRA_TEST_FILE {

namespace {

const QByteArray kHalted = "Error =  Batch file execution halted\r\n";

class Requests : public RequestFixture {};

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

// A request is played by its own name, and removed once answered: Batch >
// Play goes on offering the user's own last batch file (or none), never the
// request's, which is gone.
TEST_F(Requests, BatchPlayOffersTheUsersOwnFileAfterARequest) {
    const QString savedBatName = BatName;
    for (const char *users : {"*.cmd", "mine.cmd"}) {
        SCOPED_TRACE(users);
        if (!form) start();
        BatName = QString::fromLatin1(users);
        request("m1.req", "Batch Variable Set, \"a, 1\"\r\n");
        tick();
        EXPECT_EQ(answer("m1"), "0\r\n\r\n");
        EXPECT_FALSE(inInput("m1.req"));
        EXPECT_EQ(BatName.toStdString(), std::string(users));
        QFile::remove(out.filePath("m1.ans"));
    }
    BatName = savedBatName;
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

// A request waits for the user no longer than its limit: while a batch is
// recorded or debugged, a dialog is open or the processing window waits
// for "OK", it is answered "1" once the limit has passed, with what the
// program waits on the user for, nothing of it played, and removed with our
// lock, while the user's work goes on. Once the program is idle the next
// request is served.
TEST_F(Requests, ARequestBehindTheUserIsRefusedOnceItsLimitHasPassed) {
    const auto refusal = [](const QString &task) {
        return "1\r\nError =  The program is busy with " + task.toUtf8() +
               "; the request was not played.\r\nRoutine =  FormMain.TimerCom_Timer\r\n\r\n";
    };
    SeriesFolder series;
    series.image("h.img", {1, 2, 3});
    Preferences.ComHoldWait = 0;
    SavePreferences();
    start();
    const struct {
        const char *label;
        QString task;
        std::function<void(const std::function<void()> &tick)> busy;
    } cases[] = {
        {"a recording",
         "Batch Record",
         [](const std::function<void()> &poll) {
             BatchMode = kBatchRecording;
             poll();
             BatchMode = kBatchIdle;
         }},
        {"a debugged batch",
         "Batch Debug",
         [](const std::function<void()> &poll) {
             const RunningCommand running("Batch Debug");
             BatchMode = kBatchDebugging;
             poll();
             BatchMode = kBatchIdle;
         }},
        {"a dialog",
         "the dialog \"Choose\"",
         [](const std::function<void()> &poll) {
             QDialog dialog;
             dialog.setWindowTitle("Choose");
             QTimer::singleShot(0, &dialog, [&] {
                 poll();
                 dialog.reject();
             });
             dialog.exec();
         }},
        {"the processing window's outcome",
         "the dialog \"Process Header Change Value\"",
         [&](const std::function<void()> &poll) {
             // A command the user started: its window shows "Done" and
             // waits for "OK".
             QTimer answer;
             QObject::connect(&answer, &QTimer::timeout, [&] {
                 FormProcess *run = FormProcess::Showing();
                 if (run == nullptr || run->RunCondition() != FormProcess::Condition::Finished) return;
                 answer.stop();
                 poll();
                 run->ButtonCancel_Click();
             });
             answer.start(10);
             ParamsPreloaded = true;
             EXPECT_TRUE(form->RunMenuCommand(
                 DispatchedCall("Process Header Change Value", series.path("h.img") + ", TITLE, User")));
             ParamsPreloaded = false;
             EXPECT_FALSE(answer.isActive());
         }},
    };
    // Played, the request writes a list.
    const QByteArray line =
        ("Batch Build List, \"" + out.filePath("made.lst") + ", LIST, A, 1, " + out.filePath("a.img") + "\"\r\n")
            .toUtf8();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        request("busy.req", line);
        c.busy([this] { tick(); });
        EXPECT_EQ(answer("busy"), refusal(c.task));
        EXPECT_FALSE(inOutput("made.lst"));
        EXPECT_FALSE(inInput("busy.req"));
        EXPECT_FALSE(inOutput("busy.lck"));
        QFile::remove(out.filePath("busy.ans"));
    }
    request("idle.req", line);
    tick();
    EXPECT_EQ(answer("idle"), "0\r\n\r\n");
    EXPECT_TRUE(inOutput("made.lst"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The refusal comes at the request's limit itself, not at a later poll: with
// the poll stopped after the tick that found the request waiting on the
// user, the answer still comes once the limit (a second) has passed, and
// not before.
TEST_F(Requests, ARefusalComesAtTheLimitItself) {
    Preferences.ComHoldWait = 1;
    SavePreferences();
    start();
    request("busy.req", "Batch Variable Set, \"a, 1\"\r\n");
    QDialog dialog;
    dialog.setWindowTitle("Choose");
    QElapsedTimer since;
    qint64 answeredAfter = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (inOutput("busy.ans")) answeredAfter = since.elapsed();
        if (answeredAfter >= 0 || since.elapsed() > 4000) dialog.reject();
    });
    QTimer::singleShot(0, &dialog, [&] {
        since.start();
        tick();
        // No poll after this one.
        mode().TimerCom().stop();
        look.start(5);
    });
    dialog.exec();
    // Within a second of the limit, however busy the machine.
    EXPECT_GE(answeredAfter, 1000);
    EXPECT_LT(answeredAfter, 2000);
    EXPECT_TRUE(answer("busy").startsWith("1\r\nError =  The program is busy with the dialog \"Choose\""))
        << answer("busy").toStdString();
    EXPECT_FALSE(inInput("busy.req"));
}

// A request whose limit ran out while it waited on the user is refused,
// never played, also when the poll that finds the user's wait over comes
// late (the program was too busy to look in time).
TEST_F(Requests, ARequestWhoseLimitRanOutBehindTheUserIsNeverPlayed) {
    Preferences.ComHoldWait = 1;
    SavePreferences();
    start();
    const QByteArray line =
        ("Batch Build List, \"" + out.filePath("made.lst") + ", LIST, A, 1, " + out.filePath("a.img") + "\"\r\n")
            .toUtf8();
    request("late.req", line);
    QDialog dialog;
    dialog.setWindowTitle("Choose");
    QTimer::singleShot(0, &dialog, [&] {
        tick();
        // The events wait past the limit; the user then closes the dialog.
        ::usleep(1200 * 1000);
        dialog.reject();
    });
    dialog.exec();
    tick();
    EXPECT_TRUE(answer("late").startsWith("1\r\nError =  The program is busy with the dialog \"Choose\""))
        << answer("late").toStdString();
    EXPECT_FALSE(inOutput("made.lst"));
    EXPECT_FALSE(inInput("late.req"));
    EXPECT_FALSE(inOutput("late.lck"));
    // A request within its limit when the user's wait ends is played.
    QFile::remove(out.filePath("late.ans"));
    request("soon.req", line);
    QDialog other;
    QTimer::singleShot(0, &other, [&] {
        tick();
        other.reject();
    });
    other.exec();
    tick();
    EXPECT_EQ(answer("soon"), "0\r\n\r\n");
    EXPECT_TRUE(inOutput("made.lst"));
}

// The program that cannot start (here a library missing beside it) answers
// each request already waiting "1" with the reason, removes it and leaves
// no lock: its requester learns why no other answer comes.
TEST_F(Requests, ARequestWaitingWhenALibraryIsRefusedIsAnswered) {
    request("early.req", "Batch Variable Set, \"a, 1\"\r\n");
    request("locked.req", "Batch Variable Set, \"a, 1\"\r\n");
    write(in.filePath("locked.lck"), "");
    QTemporaryDir empty;
    kept.replace(splashBox, [](FormMain &) {});
    form = std::make_unique<FormMain>(QDir(empty.path()).filePath(QStringLiteral("veldra51")), empty.path(), QString());
    ConnectKeepingTestSinks(links, *form, kept);
    EXPECT_EQ(form->Startup(), FormMain::StartupResult::EndProgram);
    const QByteArray refused = answer("early");
    EXPECT_TRUE(refused.startsWith("1\r\nError =  Unable to load libmvd5.so.")) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("\r\nRoutine =  FormMain.Startup\r\n\r\n")) << refused.toStdString();
    EXPECT_FALSE(inInput("early.req"));
    EXPECT_FALSE(inOutput("early.lck"));
    // Still being written by its requester: not answered.
    EXPECT_TRUE(inInput("locked.req"));
    EXPECT_FALSE(inOutput("locked.ans"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The refusal speaks the user's language, as the program's other reports
// do.
TEST_F(Requests, TheRefusalSpeaksTheUsersLanguage) {
    const struct {
        const char *language;
        qint16 offset;
        QByteArray says;
    } cases[] = {
        {"English", 0, "The program is busy with the dialog \"Choose\"; the request was not played."},
        {"French",
         10000,
         "Le programme est occupé par la boîte de dialogue \"Choose\" ; la requête n'a pas été exécutée."},
        {"Spanish", 20000, "El programa está ocupado con el cuadro de diálogo \"Choose\"; la solicitud no se ejecutó."},
    };
    Preferences.ComHoldWait = 0;
    SavePreferences();
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        LanguageOffset = c.offset;
        request("busy.req", "Batch Variable Set, \"a, 1\"\r\n");
        QDialog dialog;
        dialog.setWindowTitle("Choose");
        QTimer::singleShot(0, &dialog, [&] {
            tick();
            dialog.reject();
        });
        dialog.exec();
        const QByteArray refused = answer("busy");
        EXPECT_TRUE(refused.startsWith("1\r\n")) << refused.toStdString();
        EXPECT_TRUE(refused.contains(c.says)) << refused.toStdString();
        EXPECT_FALSE(inInput("busy.req"));
        QFile::remove(out.filePath("busy.ans"));
    }
    LanguageOffset = 0;
}

// The program's own work ends by itself: a request that comes while a play
// or a command runs waits for it, however many polls that takes and
// whatever its limit, and is played once it has ended.
TEST_F(Requests, ARequestWaitsForTheProgramsOwnWorkAndIsPlayedAfterIt) {
    SeriesFolder series;
    series.image("h.img", {1, 2, 3});
    write(series.path("play.bat"),
          ("Process Header Change Value, \"" + series.path("h.img") + ", TITLE, Played\"\r\n").toUtf8());
    Preferences.ComHoldWait = 0;
    SavePreferences();
    start();
    const QByteArray line =
        ("Batch Build List, \"" + out.filePath("made.lst") + ", LIST, A, 1, " + out.filePath("a.img") + "\"\r\n")
            .toUtf8();
    const struct {
        const char *label;
        std::function<void(const std::function<void()> &poll)> work;
    } cases[] = {
        {"a play",
         [&](const std::function<void()> &poll) {
             // Polled whenever the play lets events run.
             QTimer polls;
             QObject::connect(&polls, &QTimer::timeout, [&] {
                 if (CommandRunning()) poll();
             });
             polls.start(0);
             ParamsPreloaded = true;
             EXPECT_TRUE(form->RunMenuCommand(DispatchedCall("Batch Play", series.path("play.bat"))));
             ParamsPreloaded = false;
         }},
        {"a command",
         [](const std::function<void()> &poll) {
             const RunningCommand running("File Open Image");
             poll();
             poll();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        request("later.req", line);
        int polls = 0;
        c.work([&] {
            tick();
            ++polls;
            EXPECT_TRUE(inInput("later.req"));
            EXPECT_FALSE(inOutput("later.ans"));
        });
        EXPECT_GE(polls, 1);
        EXPECT_FALSE(inOutput("made.lst"));
        tick();
        EXPECT_EQ(answer("later"), "0\r\n\r\n");
        EXPECT_TRUE(inOutput("made.lst"));
        EXPECT_FALSE(inInput("later.req"));
        QFile::remove(out.filePath("later.ans"));
        QFile::remove(out.filePath("made.lst"));
    }
    EXPECT_TRUE(series.bytes("h.img").contains("Played"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The user's play waits for a file that another program holds (until the
// holder lets go, or someone presses Cancel): a request dropped meanwhile is
// answered as refused once its limit has passed, while the play still
// waits; the play then goes on and changes the file, and nothing is lost.
TEST_F(Requests, AUsersPlayThatWaitsForAHeldFileKeepsNoRequestWaiting) {
    SeriesFolder series;
    series.image("h.img", {1, 2, 3});
    const QByteArray before = series.bytes("h.img");
    write(series.path("play.bat"),
          ("Process Header Change Value, \"" + series.path("h.img") + ", TITLE, User\"\r\n").toUtf8());
    Preferences.ComHoldWait = 1;
    SavePreferences();
    start();
    FlockHolder holder(QFile::encodeName(series.path("h.img")).toStdString(), 20);
    ASSERT_TRUE(holder.held());
    request("r.req", "Batch Variable Set, \"x, 1\"\r\n");
    // The holder lets go once the request is answered.
    QTimer release;
    bool answeredWhileHeld = false;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (!inOutput("r.ans")) return;
        answeredWhileHeld = holder.held() && FlockHolder::locked(QFile::encodeName(series.path("h.img")).toStdString());
        holder.release();
        release.stop();
    });
    release.start(50);
    // Started as the command line starts it: its parameter text is taken
    // as it stands.
    ParamsPreloaded = true;
    EXPECT_TRUE(form->RunMenuCommand(DispatchedCall("Batch Play", series.path("play.bat"))));
    ParamsPreloaded = false;
    EXPECT_TRUE(answeredWhileHeld);
    const QByteArray refused = answer("r");
    EXPECT_TRUE(refused.startsWith("1\r\nError =  The program is busy with Batch Play; the request was not played."))
        << refused.toStdString();
    EXPECT_FALSE(inInput("r.req"));
    EXPECT_FALSE(inOutput("r.lck"));
    EXPECT_NE(series.bytes("h.img"), before);
    EXPECT_TRUE(series.bytes("h.img").contains("User"));
    EXPECT_EQ(BatchMode, kBatchIdle);
    for (const auto &m : messages.messages) ADD_FAILURE() << m.text.toStdString();
}

// A window that has closed serves no request: its poll has stopped.
TEST_F(Requests, NothingIsServedOnceTheWindowHasClosed) {
    start();
    ASSERT_TRUE(mode().Polling());
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(mode().Polling());
}

// The main window's close that comes while a request is served waits for
// that request, which is answered; no further request starts, and the poll
// stops with the window.
TEST_F(Requests, AWindowClosedWhileARequestIsServedStartsNoFurtherRequest) {
    SeriesFolder series;
    series.image("h.img", {1, 2, 3});
    start();
    request("a.req", ("Process Header Change Value, \"" + series.path("h.img") + ", TITLE, Served\"\r\n").toUtf8());
    request("b.req", "Batch Variable Set, \"a, 1\"\r\n");
    bool sent = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (sent || !ServingRequest()) return;
        sent = true;
        // As the window system sends it.
        window_input::close(*form);
        EXPECT_TRUE(form->isVisible());
    });
    closer.start(0);
    tick();
    closer.stop();
    EXPECT_TRUE(sent);
    EXPECT_EQ(answer("a"), "0\r\n\r\n");
    EXPECT_TRUE(series.bytes("h.img").contains("Served"));
    EXPECT_TRUE(inInput("b.req"));
    EXPECT_FALSE(inOutput("b.ans"));
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mode().Polling());
    tick();
    EXPECT_TRUE(inInput("b.req"));
    EXPECT_FALSE(inOutput("b.ans"));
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

// A full disk while a request saves: every file the request writes keeps
// its old content and the answer says "1" with the reason. The files here
// are larger than the limit and smaller than the toolkit's write buffer, the
// size whose failed last write went unseen.
TEST_F(Requests, SavesOnAFullDiskKeepTheOldFilesAndAnswerOne) {
    const QByteArray old = "the old content\r\n";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QImage scene(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x) scene.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
    ASSERT_TRUE(scene.save(data.filePath("scene.bmp"), "BMP"));
    QByteArray text;
    for (int i = 0; i < 200; ++i) text += "line " + QByteArray::number(i) + " of the text\r\n";
    write(data.filePath("big.txt"), text);
    QByteArray items;
    for (int i = 0; i < 200; ++i) items += ", " + QByteArray::number(i) + ", /d/image" + QByteArray::number(i) + ".img";
    const QByteArray dir = data.path().toUtf8();
    const struct {
        const char *target;
        QByteArray lines;
    } cases[] = {
        {"o.lst", "Batch Build List, \"" + dir + "/o.lst, LIST, A" + items + "\"\r\n"},
        {"o.txt", "File Open Text, \"" + dir + "/big.txt\"\r\nFile Save Text, \"" + dir + "/o.txt\"\r\n"},
        {"o.gif",
         "File Open Bitmap, \"" + dir + "/scene.bmp, 0, 0, 0, 0\"\r\nFile Save Bitmap, \"" + dir + "/o.gif\"\r\n"},
        {"o.bmp",
         "File Open Bitmap, \"" + dir + "/scene.bmp, 0, 0, 0, 0\"\r\nFile Save Bitmap, \"" + dir + "/o.bmp\"\r\n"},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = data.filePath(QString::fromLatin1(c.target));
        write(target, old);
        request("save.req", c.lines);
        {
            FileSizeLimit full(1024);
            ASSERT_TRUE(full.ok());
            tick();
        }
        const QByteArray text = answer("save");
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.target)) << text.toStdString();
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QFile::remove(target);
        QFile::remove(out.filePath("save.ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// An answer that cannot be written whole is no answer: the request and our
// lock stay, the failure goes to the log and no box waits for a person.
// Once the lock is removed and the disk has room, the request is served.
TEST_F(Requests, AnAnswerThatCannotBeWrittenLeavesTheRequestAndItsLock) {
    start();
    QByteArray lines;
    for (int i = 0; i < 300; ++i) lines += "Help Contents (F1), \"\"\r\n";
    const struct {
        const char *name;
        QByteArray lines;
        rlim_t room;
        QByteArray status;
    } cases[] = {
        {"small", "Foo Bar, \"\"\r\n", 8, "1\r\n"},
        {"large", lines, 8, "0\r\n"},
        {"larger than the room", lines, 4096, "0\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        request("r.req", c.lines);
        LogRecorder log;
        {
            FileSizeLimit full(c.room);
            ASSERT_TRUE(full.ok());
            tick();
        }
        EXPECT_FALSE(inOutput("r.ans"));
        EXPECT_TRUE(inInput("r.req"));
        EXPECT_TRUE(inOutput("r.lck"));
        EXPECT_TRUE(mode().Polling());
        EXPECT_TRUE(messages.messages.isEmpty());
        EXPECT_TRUE(log.lines().join(' ').contains("Unable to write answer file " + out.filePath("r.ans") + ": "))
            << qPrintable(log.lines().join(' '));
        ASSERT_TRUE(QFile::remove(out.filePath("r.lck")));
        tick();
        EXPECT_TRUE(answer("r").startsWith(c.status));
        EXPECT_GT(answer("r").size(), qsizetype(c.room));
        EXPECT_FALSE(inInput("r.req"));
        EXPECT_FALSE(inOutput("r.lck"));
        QFile::remove(out.filePath("r.ans"));
    }
}

// While a request is served nothing waits for a person: a question of the
// project window (the descriptor of a window opened while a project is open)
// goes into the answer and declines, and a dialog that only a person can
// close is not shown: the answer says so.
TEST_F(Requests, NothingWaitsForAPersonWhileARequestIsServed) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QImage scene(60, 40, QImage::Format_RGB32);
    scene.fill(Qt::darkGreen);
    ASSERT_TRUE(scene.save(data.filePath("scene.bmp"), "BMP"));
    const QByteArray dir = data.path().toUtf8();
    const QByteArray bitmap = "File Open Bitmap, \"" + dir + "/scene.bmp, 0, 0, 0, 0\"\r\n";
    write(data.filePath("blocks.prj"),
          "[Parameters]\r\nOne," + bitmap.left(bitmap.size() - 2) +
              "\r\n\r\n[Variables]\r\n\r\n[Settings]\r\n"
              "[Window1]\r\nOne, Y, \r\n");
    const struct {
        const char *name;
        QByteArray lines;
        QByteArray answer;
    } cases[] = {
        {"project",
         "File Open Project, \"" + dir + "/blocks.prj, 1, 1\"\r\n" + bitmap,
         "0\r\n" + GetText(8040).toUtf8() + "\r\n\r\n"},
        {"open while the project is open", bitmap, "0\r\n" + GetText(8040).toUtf8() + "\r\n\r\n"},
        {"print setup",
         "File Print Setup, \"\"\r\n",
         "1\r\nError =  The dialog \"Print Setup\" is not shown while a request is served.\r\n"
         "Routine =  FormMain.MenuFilePrintSetup_Click\r\n"},
        {"about",
         "Help About..., \"\"\r\n",
         "1\r\nError =  The dialog \"About\" is not shown while a request is served.\r\n"
         "Routine =  FormMain.MenuHelpAbout_Click\r\n"},
    };
    start();
    DialogWatch watch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        request("ask.req", c.lines);
        tick();
        const QByteArray text = answer("ask");
        EXPECT_TRUE(text.startsWith(c.answer)) << text.toStdString();
        EXPECT_FALSE(inInput("ask.req"));
        QFile::remove(out.filePath("ask.ans"));
    }
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_NE(FormProject::Current(), nullptr);
    ProjectChanged = false;
    CloseProject();
}

// A text or table window never takes an endless input or a line no text
// holds: the request is answered "1" with the reason, and no window gets the
// bytes.
TEST_F(Requests, EndlessInputsAndHugeLinesAreRefusedBeforeAWindowTakesThem) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    write(data.filePath("long.txt"), QByteArray(2 << 20, '7'));
    write(data.filePath("fits.txt"), QByteArray(4000, '7') + "\r\n1, 2\r\n");
    ASSERT_TRUE(QFile::link("/dev/zero", data.filePath("zero.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(data.filePath("pipe.txt")).constData(), 0600), 0);
    const struct {
        const char *file;
        const char *reason;
    } cases[] = {
        {"long.txt", "is longer than 1048576 bytes"},
        {"zero.txt", "is not a regular file"},
        {"pipe.txt", "is not a regular file"},
        {"fits.txt", nullptr},
    };
    start();
    for (const char *command : {"File Open Text", "File Open Table"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.file);
            request("big.req", QByteArray(command) + ", \"" + data.filePath(c.file).toUtf8() + "\"\r\n");
            tick();
            const QByteArray text = answer("big");
            if (c.reason != nullptr) {
                EXPECT_TRUE(text.startsWith("1\r\n")) << text.left(300).toStdString();
                EXPECT_TRUE(text.contains(c.reason)) << text.left(300).toStdString();
                EXPECT_LT(text.size(), 2000);
            } else {
                EXPECT_EQ(text, "0\r\n\r\n");
            }
            QFile::remove(out.filePath("big.ans"));
        }
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request dropped under the same name while the first is served is
// another request: it stays, and is played once the first's answer has been
// taken. Here the first request itself drops the second.
TEST_F(Requests, ASecondRequestOfTheSameNameIsNotLost) {
    start();
    const QByteArray first = "1\r\n" + kHalted + "Command = Foo Bar\r\nRoutine =  FormMain.BatchRun\r\n\r\n";
    request("same.req",
            ("Batch Build List, \"" + in.filePath("same.req") + ", Batch Pause, x\"\r\nFoo Bar, \"\"\r\n").toUtf8());
    tick();
    EXPECT_EQ(answer("same"), first);
    ASSERT_TRUE(inInput("same.req"));
    EXPECT_FALSE(inOutput("same.lck"));
    tick();  // the first answer is still there: the second waits
    EXPECT_EQ(answer("same"), first);
    ASSERT_TRUE(QFile::remove(out.filePath("same.ans")));
    tick();
    EXPECT_EQ(answer("same"), "0\r\n\r\n");
    EXPECT_FALSE(inInput("same.req"));
}

// A request that switches the request folders is answered where it came
// from, and our lock there is removed; the new folders are served from the
// next poll. Empty folders answer the same way and switch the mode off.
TEST_F(Requests, SwitchingTheFoldersAnswersInTheOldOnes) {
    QTemporaryDir in2;
    QTemporaryDir out2;
    ASSERT_TRUE(in2.isValid() && out2.isValid());
    start();
    request("switch.req", ("Options Communications, \"" + in2.path() + ", " + out2.path() + ", 1000\"\r\n").toUtf8());
    request("zlater.req", "Batch Variable Set, \"a, 1\"\r\n");
    tick();
    EXPECT_EQ(answer("switch"), "0\r\n\r\n");
    EXPECT_FALSE(inInput("switch.req"));
    EXPECT_FALSE(inOutput("switch.lck"));
    EXPECT_TRUE(QDir(out2.path()).entryList(QDir::Files).isEmpty());
    // The old folder's other request is no longer served.
    EXPECT_TRUE(inInput("zlater.req"));
    EXPECT_FALSE(inOutput("zlater.ans"));
    EXPECT_TRUE(mode().Polling());
    EXPECT_EQ(Preferences.ComInput, in2.path() + "/");
    EXPECT_EQ(form->windowTitle(), "veldra51" + GetText(7418));

    write(in2.filePath("next.req"), "Options Communications, \", , 1000\"\r\n");
    tick();
    QFile next(out2.filePath("next.ans"));
    ASSERT_TRUE(next.open(QIODevice::ReadOnly));
    EXPECT_EQ(next.readAll(), "0\r\n\r\n");
    EXPECT_FALSE(QFileInfo::exists(in2.filePath("next.req")));
    EXPECT_FALSE(QFileInfo::exists(out2.filePath("next.lck")));
    EXPECT_FALSE(QFileInfo::exists("next.ans"));
    EXPECT_FALSE(mode().Polling());
    EXPECT_EQ(form->windowTitle(), "veldra51");
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request whose file name is not valid UTF-8 (a Latin-1 name) is served
// and answered under the name its requester gave it.
TEST_F(Requests, ARequestNamedInLatin1IsAnswered) {
    start();
    const QByteArray input = QFile::encodeName(in.path()) + "/";
    const QByteArray output = QFile::encodeName(out.path()) + "/";
    {
        std::ofstream file((input + "r\xe9.req").constData(), std::ios::binary);
        file << "Batch Variable Set, \"x, 1\"\r\n";
    }
    {
        // Its requester still writes this one.
        std::ofstream file((input + "w\xe9.req").constData(), std::ios::binary);
        file << "Batch Variable Set, \"x, 1\"\r\n";
        std::ofstream lock((input + "w\xe9.lck").constData(), std::ios::binary);
    }
    tick();
    std::ifstream answered((output + "r\xe9.ans").constData(), std::ios::binary);
    ASSERT_TRUE(answered.good());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(answered), {}), "0\r\n\r\n");
    EXPECT_EQ(::access((input + "r\xe9.req").constData(), F_OK), -1);
    EXPECT_EQ(::access((input + "w\xe9.req").constData(), F_OK), 0);
    EXPECT_TRUE(QDir(in.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(messages.messages.isEmpty());
    // The toolkit cannot name these files to remove them.
    for (const QByteArray &name : {input + "w\xe9.req", input + "w\xe9.lck", output + "r\xe9.ans"})
        ::unlink(name.constData());
}

// Each kind of map and image opens from a request, into windows of their
// own, with nothing shown to a person. (The sanitizer build of the whole
// program runs this with the project and request tests.)
TEST_F(Requests, EveryKindOfMapOpensFromARequest) {
    SeriesFolder series;
    const auto put = [&series](const char *name, const std::string &bytes) {
        QFile file(series.path(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return series.path(QString::fromLatin1(name)).toUtf8();
    };
    const std::vector<engine::MapPoint> ring = {{20.5, 9.5}, {22.5, 9.5}, {22.5, 8.5}, {20.5, 8.5}, {20.5, 9.5}};
    const QByteArray bna =
        put("box.bna", "\"Box\",\"\",5\r\n20.5,9.5\r\n22.5,9.5\r\n22.5,8.5\r\n20.5,8.5\r\n20.5,9.5\r\n");
    const QByteArray gen = put("box.gen", "4\n20.5,9.5\n22.5,9.5\n22.5,8.5\n20.5,8.5\n20.5,9.5\nEND\nEND\n");
    const QByteArray vec =
        put("box.vec",
            "         4         5\n  20.50000   9.50000\n  22.50000   9.50000\n  22.50000   8.50000\n"
            "  20.50000   8.50000\n  20.50000   9.50000\n         0         0\n");
    const QByteArray shp = put("box.shp", shape_bytes::main_file(5, {shape_bytes::parts_record(5, {0}, ring)}));
    const QByteArray image = series.path("a.img").toUtf8();
    const QByteArray colours = put("a.clr", "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t255\t0\t128\t0\t\r\n");
    const struct {
        const char *kind;
        QByteArray line;
    } cases[] = {
        {"image", "File Open Image, \"" + image + ", , " + colours + "\""},
        {"BNA", "File Open Map, \"" + bna + ", 0, 0, 7, 0, , , \""},
        {"shapefile", "File Open ArcView Shape, \"" + shp + ", 0, 0, 7, 0\""},
        {"ArcInfo GEN", "File Open ArcInfo Gen, \"" + gen + ", 0, 0\""},
        {"IDRISI vector", "File Open Idrisi Vector, \"" + vec + ", 0, 0, 7, 0\""},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        request("map.req", c.line + "\r\n");
        tick();
        EXPECT_EQ(answer("map").toStdString(), "0\r\n\r\n");
        QFile::remove(out.filePath("map.ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// Two requests of one Latin-1 name: the second waits, unplayed and under
// its own name, until the first one's answer has been taken, as a request
// of a UTF-8 name does.
TEST_F(Requests, ASecondRequestOfALatin1NameWaitsForTheFirstAnswer) {
    start();
    const QByteArray request = QFile::encodeName(in.path()) + "/r\xe9.req";
    const QByteArray answerName = QFile::encodeName(out.path()) + "/r\xe9.ans";
    const auto put = [&request](const char *line) {
        std::ofstream file(request.constData(), std::ios::binary);
        file << line;
    };
    const auto answered = [&answerName] {
        std::ifstream file(answerName.constData(), std::ios::binary);
        return file.good() ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string("<none>");
    };
    put("Batch Variable Set, \"x, 1\"\r\n");
    tick();
    ASSERT_EQ(answered(), "0\r\n\r\n");
    put("Foo Bar, \"\"\r\n");
    tick();
    tick();
    EXPECT_EQ(answered(), "0\r\n\r\n");
    EXPECT_EQ(::access(request.constData(), F_OK), 0);
    EXPECT_TRUE(QDir(in.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(::unlink(answerName.constData()), 0);
    tick();
    EXPECT_EQ(answered(),
              "1\r\n" + kHalted.toStdString() + "Command = Foo Bar\r\nRoutine =  FormMain.BatchRun\r\n\r\n");
    EXPECT_EQ(::access(request.constData(), F_OK), -1);
    EXPECT_TRUE(messages.messages.isEmpty());
    ::unlink(answerName.constData());
}

// A save over what is no regular writable file is refused with the reason,
// and the target stays as it was (unwritable_targets.h).
TEST_F(Requests, SavesOverWhatIsNoRegularWritableFileAreRefused) {
    const UnwritableTargets targets("the old list\r\n");
    ASSERT_TRUE(targets.made());
    start();
    for (const UnwritableTargets::Target &target : UnwritableTargets::targets()) {
        SCOPED_TRACE(target.name);
        if (!targets.device() && QByteArray(target.name) == "null.lst") continue;
        request("save.req",
                "Batch Build List, \"" + targets.local(target.name) + ", LIST, A, 1, " + targets.local("a.img") +
                    ", 2, " + targets.local("b.img") + "\"\r\n");
        tick();
        const QByteArray text = answer("save");
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(target.name)) << text.toStdString();
        EXPECT_TRUE(text.contains(target.reason)) << text.toStdString();
        QFile::remove(out.filePath("save.ans"));
    }
    targets.expectUnchanged();
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A pipe, a device or a folder named as a project, a film, a played batch
// file, a map or an image, or dropped as a request: the answer says that it
// is no regular file, at once, and the next request is served. (The pipes
// are fed, so that a reader that waited for a writer would fail the test
// rather than hang it.)
TEST_F(Requests, PipesAndFoldersAreRefusedWithoutWaiting) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray dir = QFile::encodeName(data.path());
    FifoFeeder project(data.filePath("pipe.prj"));
    FifoFeeder film(data.filePath("pipe.flm"));
    FifoFeeder batch(data.filePath("pipe.bat"));
    FifoFeeder map(data.filePath("pipe.bna"));
    FifoFeeder image(data.filePath("pipe.img"));
    ASSERT_TRUE(project.ok() && film.ok() && batch.ok() && map.ok() && image.ok());
    ASSERT_TRUE(QFile::link("/dev/zero", data.filePath("zero.prj")));
    ASSERT_TRUE(QDir(data.path()).mkdir("folder.bat"));
    write(data.filePath("a.clr"), "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t255\t0\t128\t0\t\r\n");
    const struct {
        const char *name;
        QByteArray line;
        QByteArray reason;
    } cases[] = {
        {"project", "File Open Project, \"" + dir + "/pipe.prj, 1, 1\"", dir + "/pipe.prj is not a regular file"},
        {"device project",
         "File Open Project, \"" + dir + "/zero.prj, 1, 1\"",
         dir + "/zero.prj is not a regular file"},
        {"film", "File Open Film, \"" + dir + "/pipe.flm\"", dir + "/pipe.flm is not a regular file"},
        {"batch", "Batch Play, \"" + dir + "/pipe.bat\"", dir + "/pipe.bat is not a regular file"},
        {"batch folder", "Batch Play, \"" + dir + "/folder.bat\"", dir + "/folder.bat is a folder, not a file"},
        {"map", "File Open Map, \"" + dir + "/pipe.bna, 0, 0, 7, 0, , , \"", dir + "/pipe.bna is not a regular file"},
        {"image",
         "File Open Image, \"" + dir + "/pipe.img, , " + dir + "/a.clr\"",
         dir + "/pipe.img is not a regular file"},
        {"IDRISI",
         "File Open Idrisi Image, \"" + dir + "/pipe.img, 0, 0, 0, 0\"",
         dir + "/pipe.img is not a regular file"},
    };
    start();
    DialogWatch watch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        request("pipe.req", c.line + "\r\n");
        tick();
        const QByteArray text = answer("pipe");
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        QFile::remove(out.filePath("pipe.ans"));
    }
    // A pipe dropped as a request is answered, and removed.
    {
        FifoFeeder dropped(in.filePath("dropped.req"));
        ASSERT_TRUE(dropped.ok());
        tick();
    }
    const QByteArray text = answer("dropped");
    EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("dropped.req is not a regular file")) << text.toStdString();
    EXPECT_FALSE(inInput("dropped.req"));

    request("next.req", "Batch Variable Set, \"a, 1\"\r\n");
    tick();
    EXPECT_EQ(answer("next"), "0\r\n\r\n");
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request that is a symbolic link leading nowhere cannot be read: it is
// answered once, as any request that cannot be read, and removed, so the
// requester that takes the answer gets no second one.
TEST_F(Requests, LinksLeadingNowhereAreAnsweredOnceAndRemoved) {
    start();
    const struct {
        const char *name;
        const char *target;
    } cases[] = {
        {"dangling", "nothing"},
        {"loop", "loop.req"},  // a link to itself
        {"ring", "ring2.req"},
    };
    ASSERT_TRUE(QFile::link(QStringLiteral("ring.req"), in.filePath("ring2.req")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString request = QString::fromLatin1(c.name) + ".req";
        ASSERT_EQ(::symlink(c.target, QFile::encodeName(in.filePath(request)).constData()), 0);
        tick();
        const QByteArray text = answer(QString::fromLatin1(c.name));
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(QFile::encodeName(in.filePath(request)))) << text.toStdString();
        EXPECT_FALSE(QFileInfo(in.filePath(request)).isSymLink());
        EXPECT_FALSE(inOutput(QString::fromLatin1(c.name) + ".lck"));
        // The requester takes the answer: no new one comes.
        QFile::remove(out.filePath(QString::fromLatin1(c.name) + ".ans"));
        tick();
        EXPECT_FALSE(inOutput(QString::fromLatin1(c.name) + ".ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request is what the user lets in: it is read only from a regular file
// of the input folder, opened there without following a link. A link (to
// the user's own private file, to a request kept elsewhere, leading
// nowhere) and a pipe are answered "1" with the reason, never read, and
// removed; what they lead to stays as it was. A regular file that another
// user of the group wrote into the group's folder is played: that is how a
// colleague hands work over.
TEST_F(Requests, OnlyARegularFileOfTheInputFolderIsPlayed) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray dir = QFile::encodeName(data.path());
    const QString notes = data.filePath("notes.txt");
    write(notes, "my bank PIN is 4711\r\nsecond line\r\n");
    ASSERT_TRUE(QFile::setPermissions(notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString kept = data.filePath("kept.req");
    write(kept, "Process Images New, \"" + dir + "/linked.img, 3, 3, 1\"\r\n");
    // The input folder as a group hands work over in it.
    ASSERT_EQ(::chmod(QFile::encodeName(in.path()).constData(), 02770), 0);
    const QByteArray link = " is a symbolic link: a request is never read through a link";
    const struct {
        const char *name;
        std::function<void(const QString &request)> drop;
        QByteArray answerStart;
        QByteArray reason;
    } cases[] = {
        {"link to a private file", [&](const QString &r) { ASSERT_TRUE(QFile::link(notes, r)); }, "1\r\n", link},
        {"link to a request kept elsewhere",
         [&](const QString &r) { ASSERT_TRUE(QFile::link(kept, r)); },
         "1\r\n",
         link},
        {"relative link to a private file",
         [&](const QString &r) {
             ASSERT_EQ(::symlink(QFile::encodeName(QDir(in.path()).relativeFilePath(notes)).constData(),
                                 QFile::encodeName(r).constData()),
                       0);
         },
         "1\r\n",
         link},
        {"regular file of the group",
         [&](const QString &r) {
             write(r, "Process Images New, \"" + dir + "/group.img, 3, 3, 1\"\r\n");
             // Another user's, where the test may give it to one.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(r).constData(), 65534, ::getgid()), 0);
             }
         },
         "0\r\n\r\n",
         ""},
    };
    start();
    DialogWatch watch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString request = in.filePath("drop.req");
        c.drop(request);
        tick();
        const QByteArray text = answer("drop");
        EXPECT_TRUE(text.startsWith(c.answerStart)) << text.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(text.contains(QFile::encodeName(request) + c.reason)) << text.toStdString();
        }
        EXPECT_FALSE(text.contains("4711")) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(request) || QFileInfo(request).isSymLink());
        EXPECT_FALSE(inOutput("drop.lck"));
        QFile::remove(out.filePath("drop.ans"));
    }
    // Nothing a link led to was played or touched.
    EXPECT_FALSE(QFileInfo::exists(data.filePath("linked.img")));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("group.img")));
    EXPECT_TRUE(QFileInfo::exists(kept));
    QFile notesFile(notes);
    ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(notesFile.readAll(), "my bank PIN is 4711\r\nsecond line\r\n");
    // A pipe is no regular file either.
    {
        FifoFeeder dropped(in.filePath("pipe.req"), "Process Images New, \"" + dir + "/piped.img, 3, 3, 1\"\r\n");
        ASSERT_TRUE(dropped.ok());
        tick();
    }
    const QByteArray piped = answer("pipe");
    EXPECT_TRUE(piped.startsWith("1\r\n")) << piped.toStdString();
    EXPECT_TRUE(piped.contains("pipe.req is not a regular file")) << piped.toStdString();
    EXPECT_FALSE(inInput("pipe.req"));
    EXPECT_FALSE(QFileInfo::exists(data.filePath("piped.img")));
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// An input folder that every user may write (like /tmp) is refused when the
// mode starts, and at any poll that finds it so: whoever writes a request
// there commands the program with the user's rights, and there anyone
// could. The reason goes to the status line and to the log, once, no box
// comes up, and nothing in the folder is read or answered; the poll goes
// on, and serves the folder again at the first poll that finds it private
// again. A folder that only the user, or her group too, may write is
// served.
TEST_F(Requests, AnInputFolderThatEveryUserMayWriteIsRefused) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray folder = QFile::encodeName(in.path());
    const struct {
        mode_t mode;
        bool refused;
    } cases[] = {{01777, true}, {0777, true}, {0775, false}, {0770, false}, {0700, false}};
    start();
    const QString refusal = GetText(8859).arg(in.path() + "/");
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        const QString image = data.filePath(QString::number(c.mode, 8) + ".img");
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        request("m.req", "Process Images New, \"" + QFile::encodeName(image) + ", 3, 3, 1\"\r\n");
        LogRecorder log;
        mode().CommunicationsInit();
        EXPECT_TRUE(mode().Polling());
        tick();
        EXPECT_EQ(StatusMessageText(StatusMessage::Requests), c.refused ? refusal : QString());
        EXPECT_EQ(form->StatusPanel(kPanelMessage)->text(), c.refused ? refusal : QString());
        EXPECT_EQ(log.lines().filter(refusal).size(), c.refused ? 1 : 0) << qPrintable(log.lines().join("\n"));
        EXPECT_EQ(form->windowTitle(), "veldra51" + (c.refused ? QString() : GetText(7418)));
        EXPECT_EQ(QFileInfo::exists(image), !c.refused);
        EXPECT_EQ(inInput("m.req"), c.refused);
        EXPECT_EQ(answer("m"), c.refused ? QByteArray("<none>") : QByteArray("0\r\n\r\n"));
        QFile::remove(in.filePath("m.req"));
        QFile::remove(out.filePath("m.ans"));
    }
    // A folder opened to every user while the mode runs is refused at the
    // next poll.
    ASSERT_TRUE(mode().Polling());
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    request("late.req", "Process Images New, \"" + QFile::encodeName(data.filePath("late.img")) + ", 3, 3, 1\"\r\n");
    LogRecorder log;
    tick();
    tick();
    EXPECT_EQ(log.lines().filter(refusal).size(), 1);
    EXPECT_TRUE(mode().Polling());
    EXPECT_EQ(StatusMessageText(StatusMessage::Requests), refusal);
    EXPECT_EQ(form->windowTitle(), "veldra51");
    EXPECT_FALSE(QFileInfo::exists(data.filePath("late.img")));
    EXPECT_FALSE(inOutput("late.ans"));
    // Private again: the next poll serves it.
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    tick();
    EXPECT_EQ(StatusMessageText(StatusMessage::Requests), QString());
    EXPECT_EQ(form->windowTitle(), "veldra51" + GetText(7418));
    EXPECT_EQ(answer("late"), "0\r\n\r\n");
    EXPECT_TRUE(QFileInfo::exists(data.filePath("late.img")));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// What a message carries makes no line of the answer a requester reads: a
// name's control characters (a terminal's escapes, DEL, a line break of
// another user's name) are shown on their line as escapes.
TEST_F(Requests, NoLineOfAnAnswerIsMadeByAName) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray dir = QFile::encodeName(data.path());
    start();
    // A missing batch file whose name holds a terminal's escapes.
    request("esc.req", "Batch Play, \"" + dir + "/x\x1b]0;owned\x07\x1b[2J\x7f.bat\"\r\n");
    tick();
    const QByteArray escaped = answer("esc");
    EXPECT_TRUE(escaped.startsWith("1\r\n")) << escaped.toStdString();
    EXPECT_TRUE(escaped.contains("x\\x1B]0;owned\\x07\\x1B[2J\\x7F.bat")) << escaped.toStdString();
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const auto byte = static_cast<unsigned char>(escaped[i]);
        const bool lineEnd = (byte == '\r' && escaped.mid(i, 2) == "\r\n") || (byte == '\n' && escaped[i - 1] == '\r');
        EXPECT_TRUE((byte >= 0x20 && byte != 0x7f) || lineEnd) << i << ": " << escaped.toStdString();
    }
    if (::geteuid() != 0) GTEST_SKIP() << "only root may plant a file of another user";
    // Another user's file named as a copy of old content beside the output,
    // under a name of his choosing reached through his link: the line that
    // says so is one line, however many line breaks his name holds.
    const QByteArray hostile = "\r\nError = X\r\n1.img";
    const QByteArray copy = dir + "/" + hostile + ".veldra-before.Ab12Cd";
    write(QFile::decodeName(copy), "x");
    ASSERT_EQ(::chown(copy.constData(), 65534, 65534), 0);
    ASSERT_EQ(::symlink(hostile.constData(), (dir + "/out.img").constData()), 0);
    request("copy.req", "Process Images New, \"" + dir + "/out.img, 3, 3, 1\"\r\n");
    tick();
    const QList<QByteArray> lines = answer("copy").split('\n');
    ASSERT_EQ(lines.size(), 4) << answer("copy").toStdString();
    EXPECT_EQ(lines[0], "0\r");
    EXPECT_TRUE(lines[1].contains("\\r\\n")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "\r");
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The statistics viewer of the preferences (on by default) is not started
// while a request is served, and that is no failure: the table is written,
// the answer is "0" and the request's next line runs.
TEST_F(Requests, StatisticsAnswerZeroWithoutStartingTheViewer) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray dir = QFile::encodeName(data.path());
    start();
    ASSERT_EQ(Preferences.OpenStatsAppl, "Y");
    ASSERT_FALSE(Preferences.StatsApplication.isEmpty());
    QStringList started;
    const SeamGuard starter =
        programStarter.replace([&started](const QString &program, const QStringList &, QString *) {
            started.append(program);
            return true;
        });
    write(data.filePath("zones.bna"), "\"1\",\"\",1,0,0\r\n");
    write(data.filePath("season.lst"), dir + "/first.img\r\n");
    request("stats.req",
            "Process Images New, \"" + dir + "/first.img, 4, 3, 9\"\r\n" + "Process Stats Avg, \"" + dir +
                "/season.lst, " + dir + "/zones.bna, " + dir + "/zones.sta, 1\"\r\n" + "Process Images New, \"" + dir +
                "/after.img, 4, 3, 9\"\r\n");
    tick();
    EXPECT_EQ(answer("stats"), "0\r\n\r\n");
    EXPECT_TRUE(QFile::exists(data.filePath("zones.sta")));
    EXPECT_TRUE(QFile::exists(data.filePath("after.img")));
    EXPECT_TRUE(started.isEmpty()) << qPrintable(started.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());

    // "File Run" starts another program on purpose: it stays refused.
    request("run.req", "File Run, \"/bin/true\"\r\n");
    tick();
    EXPECT_TRUE(answer("run").startsWith("1\r\n")) << answer("run").toStdString();
    EXPECT_TRUE(started.isEmpty());
}

// A line without end in a project or a played batch file (a request is one
// too) is refused with the file and the line named, before it fills the
// memory.
TEST_F(Requests, EndlessLinesInProjectsAndBatchFilesAreRefused) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray endless(3 << 20, '7');
    write(data.filePath("long.prj"), "[Parameters]\r\n" + endless + "\r\n");
    write(data.filePath("long.bat"), "Batch Variable Set, \"a, 1\"\r\n" + endless);
    const QByteArray dir = QFile::encodeName(data.path());
    const struct {
        const char *name;
        QByteArray line;
        QByteArray reason;
    } cases[] = {
        {"project", "File Open Project, \"" + dir + "/long.prj, 1, 1\"", "Line 2 of " + dir + "/long.prj"},
        {"batch", "Batch Play, \"" + dir + "/long.bat\"", "Line 2 of " + dir + "/long.bat"},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        request("long.req", c.line + "\r\n");
        tick();
        const QByteArray text = answer("long");
        EXPECT_TRUE(text.startsWith("1\r\n")) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(c.reason + " is longer than 1048576 bytes")) << text.left(300).toStdString();
        EXPECT_LT(text.size(), 2000);
        QFile::remove(out.filePath("long.ans"));
    }
    request("long.req", "Batch Variable Set, \"a, 1\"\r\n" + endless + "\r\n");
    tick();
    const QByteArray text = answer("long");
    EXPECT_TRUE(text.startsWith("1\r\n")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("long.req is longer than 1048576 bytes")) << text.left(300).toStdString();
    EXPECT_LT(text.size(), 2000);
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A command refused because it would wait for a person, or because a line
// may not name it, says why in the answer, before the halt report.
TEST_F(Requests, RefusedCommandsSayWhy) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    write(data.filePath("debug.bat"), "Batch Variable Set, \"x, 1\"\r\n");
    const auto dialog = [](const char *name) {
        return "Error =  The dialog \"" + QByteArray(name) +
               "\" is not shown while a request is served.\r\nRoutine =  Options.GetOptions\r\n";
    };
    const auto notALine = [](const char *name) {
        return "Error =  " + QByteArray(name) + GetText(8288).toUtf8() + "\r\nRoutine =  FormMain.BatchRun\r\n";
    };
    const struct {
        QByteArray line;
        QByteArray reason;
        const char *command;
    } cases[] = {
        {"Batch Debug, \"" + QFile::encodeName(data.filePath("debug.bat")) + "\"",
         dialog("Batch Variable Set"),
         "Batch Variable Set"},
        {"Batch Variable Prompt, \"x, 1, Give x\"", dialog("Batch Variable Prompt"), "Batch Variable Prompt"},
        {"Catalog Edit, \"\"", notALine("Catalog Edit"), "Catalog Edit"},
        {"Batch Add, \"\"", notALine("Batch Add"), "Batch Add"},
        {"File Print, \"\"", notALine("File Print"), "File Print"},
        {"File Open Data, \"x\"", notALine("File Open Data"), "File Open Data"},
    };
    start();
    DialogWatch watch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        request("refused.req", c.line + "\r\n");
        tick();
        EXPECT_EQ(answer("refused"),
                  "1\r\n" + c.reason + kHalted + "Command = " + c.command + "\r\nRoutine =  FormMain.BatchRun\r\n\r\n");
        QFile::remove(out.filePath("refused.ans"));
    }
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request whose command would write an image of no column or no row
// over an existing one (a field that is no number reads as 0, as stored
// batch files expect) is answered "1" with the reason, and the image stays
// byte for byte.
TEST_F(Requests, OutputsWithoutPixelsAnswerOneAndKeepTheImage) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    engine::OrbHeader h;
    h.WIDTH = 4;
    h.HEIGHT = 3;
    write(data.filePath("keep.img"), orbImageBytes(h, QByteArray(12, '\x07')));
    h.WIDTH = h.HEIGHT = 3;
    write(data.filePath("in.img"), orbImageBytes(h, QByteArray(9, '\x05')));
    write(data.filePath("raw.bin"), QByteArray(12, '\x03'));
    write(data.filePath("two.lst"), (data.filePath("in.img") + "\r\n" + data.filePath("in.img") + "\r\n").toUtf8());
    const QString keep = data.filePath("keep.img"), in = data.filePath("in.img");
    const QByteArray width0 = "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767";
    const struct {
        QString line;
        QByteArray reason;
        const char *routine;
        const char *command;
    } cases[] = {
        {"Process Images New, \"" + keep + ", abc, 30, 9\"", width0, "pix_proc.process_new", "Process Images New"},
        {"Process Images New, \"" + keep + ", , 30, 9\"", width0, "pix_proc.process_new", "Process Images New"},
        {"Process Images New, \"" + keep + ", 30, 0, 9\"",
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "pix_proc.process_new",
         "Process Images New"},
        {"Process Images Compress, \"" + in + ", " + keep + ", 9\"",
         "Compression factor 9: image " + in.toUtf8() +
             " is 3 pixels wide and 3 high, so the compressed image would be 0 pixels wide and 0 high; give a "
             "factor of 1 to 3",
         "pix_proc.process_compress",
         "Process Images Compress"},
        {"Process Import Binary Image, \"" + data.filePath("raw.bin") + ", " + keep + ", abc, 3, 0, 1, 0, N\"",
         width0,
         "pix_proc.import_binary",
         "Process Import Binary Image"},
        {"Process Series Sum, \"" + data.filePath("two.lst") + ", " + keep + ", abc\"",
         "Factor 0 would make every valid pixel of the sum 0: give a factor other than 0",
         "pix_proc.process_images",
         "Process Series Sum"},
        // The played header edit reads its numbers strictly: a height of 0.
        {"Process Header Edit, \"" + keep + ", T, 0, 0, 0, 4, 0, 0, 2, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0\"",
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "ProcessHeaderSave",
         "Process Header Edit"},
    };
    start();
    const QByteArray before = [&] {
        QFile file(keep);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        request("empty.req", c.line.toUtf8() + "\r\n");
        tick();
        EXPECT_EQ(answer("empty"),
                  "1\r\nError =  " + c.reason + "\r\nRoutine =  " + c.routine + "\r\n" + kHalted +
                      "Command = " + c.command + "\r\nRoutine =  FormMain.BatchRun\r\n\r\n");
        QFile::remove(out.filePath("empty.ans"));
        QFile file(keep);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files).size(), 4);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

}  // namespace

// A request whose command waits for a file that another program holds (a
// stopped or slow holder) is answered "1" with the reason once the
// request's limit has passed, the file unchanged, and the next request is
// served: a save of the program's own, a command of the processing library
// and a step of the interpolation library (the limit is the process's,
// whichever library waits).
TEST_F(Requests, AWaitForAHeldFileEndsAfterTheRequestsLimit) {
    SeriesFolder series;
    series.image("h.img", {1, 2, 3});
    const QByteArray list = "the old list\r\n";
    write(series.path("h.lst"), list);
    write(series.path("bg.img"),
          orbImageBytes(geographicImageHeader(31, 21, 0.1, 10, 20), QByteArray(21 * 31, '\x64')));
    write(series.path("r.dat"), "21,9,2.5,10,4\r\n");
    write(series.path("g.grd"), "an earlier grid");
    const struct {
        const char *label;
        QString file;
        QByteArray line;
        QByteArray says;  // besides the reason
    } cases[] = {
        {"a save of the program",
         series.path("h.lst"),
         ("Batch Build List, \"" + series.path("h.lst") + ", LIST, A, 1, " + series.path("a.img") + "\"").toUtf8(),
         "h.lst"},
        {"a command of the processing library",
         series.path("h.img"),
         ("Process Header Change Value, \"" + series.path("h.img") + ", TITLE, FromRequest\"").toUtf8(),
         "h.img"},
        {"a step of the interpolation library",
         series.path("g.grd"),
         ("Process TORVA Grid, \"" + series.path("r.dat") + ", " + series.path("g.grd") + ", " + series.path("bg.img") +
          ", 20, 300, 4, -9999\"")
             .toUtf8(),
         "Output file"},
    };
    Preferences.ComHoldWait = 1;
    SavePreferences();
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray before = series.bytes(QFileInfo(c.file).fileName());
        FlockHolder holder(QFile::encodeName(c.file).toStdString());
        ASSERT_TRUE(holder.held());
        request("held.req", c.line + "\r\n");
        request("next.req", "Batch Variable Set, \"a, 1\"\r\n");
        QElapsedTimer clock;
        clock.start();
        tick();
        EXPECT_LT(clock.elapsed(), 60000);  // far less than the holder's ten minutes
        const QByteArray held = answer("held");
        EXPECT_TRUE(held.startsWith("1\r\n")) << held.toStdString();
        EXPECT_TRUE(held.contains("in use by another command")) << held.toStdString();
        EXPECT_TRUE(held.contains(c.says)) << held.toStdString();
        EXPECT_EQ(answer("next"), "0\r\n\r\n");
        EXPECT_EQ(series.bytes(QFileInfo(c.file).fileName()), before);
        QFile::remove(out.filePath("held.ans"));
        QFile::remove(out.filePath("next.ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The language of the interface, for the tests that hold in each.
class RequestsInEachLanguage : public Requests, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override {
        Requests::TearDown();
        SetLanguageOffset(QStringLiteral("English"));
        LoadFunctionNames();
    }
};

// A click on the status line while nothing runs stops nothing: a play of
// two lines and then a request of two lines each run both.
TEST_P(RequestsInEachLanguage, AClickOnTheStatusLineWhileNothingRunsStopsNothingLater) {
    QTemporaryDir images;
    ASSERT_TRUE(images.isValid());
    Preferences.LangName = QString::fromLatin1(GetParam());
    SavePreferences();
    start();
    ASSERT_FALSE(CommandRunning());
    QLabel *panel = form->StatusPanel(QStringLiteral("geo"));
    ASSERT_NE(panel, nullptr);
    PressOn(panel);
    const auto newImage = [&](const char *name) {
        return "Process Images New, \"" + QFile::encodeName(images.filePath(QString::fromLatin1(name))) +
               ", 10, 10, 9\"\r\n";
    };
    write(images.filePath(QStringLiteral("two.cmd")), newImage("p1.img") + newImage("p2.img"));
    EXPECT_TRUE(form->BatchRun(images.filePath(QStringLiteral("two.cmd"))));
    EXPECT_TRUE(QFile::exists(images.filePath(QStringLiteral("p1.img"))));
    EXPECT_TRUE(QFile::exists(images.filePath(QStringLiteral("p2.img"))));
    request("two.req", newImage("r1.img") + newImage("r2.img"));
    tick();
    EXPECT_EQ(answer("two"), "0\r\n\r\n");
    EXPECT_TRUE(QFile::exists(images.filePath(QStringLiteral("r1.img"))));
    EXPECT_TRUE(QFile::exists(images.filePath(QStringLiteral("r2.img"))));
    for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
}

// A name that names no command of the program (the console's short form
// "P I A", say, which the main program does not take) halts the request
// without a question, and the halt report, in the interface language,
// names it: "Batch file execution halted", then "Command = " (in the
// language) and the name.
TEST_P(RequestsInEachLanguage, AnUnknownNameIsNamedInTheHaltReport) {
    Preferences.LangName = QString::fromLatin1(GetParam());
    SavePreferences();
    start();
    DialogWatch watch;
    for (const QByteArray &name : {QByteArray("P I A"), QByteArray("Process Nothing")}) {
        request("unknown.req", name + ", \"a.img, b.img, c.img\"\r\n");
        tick();
        EXPECT_EQ(answer("unknown"),
                  "1\r\n" + GetText(8400).toUtf8() + " " + GetText(8598).toUtf8() + "\r\n" + GetText(9152).toUtf8() +
                      name + "\r\n" + GetText(8401).toUtf8() + " FormMain.BatchRun\r\n\r\n");
        QFile::remove(out.filePath("unknown.ans"));
    }
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request that is no regular file of the input folder is refused in the
// interface language, its name shown as the program shows a name: a link
// (to the user's own private text, which is never read) and a pipe.
TEST_P(RequestsInEachLanguage, ARequestThatIsNoFileIsRefusedInTheUsersLanguage) {
    const struct {
        const char *language;
        const char *link;
        const char *notAFile;
    } words[] = {
        {"English", "%1 is a symbolic link: a request is never read through a link", "%1 is not a regular file"},
        {"French",
         "%1 est un lien symbolique : une requête n'est jamais lue à travers un lien",
         "%1 n'est pas un fichier ordinaire"},
        {"Spanish",
         "%1 es un enlace simbólico: una solicitud nunca se lee a través de un enlace",
         "%1 no es un archivo normal"},
    };
    const auto *language = std::find_if(
        std::begin(words), std::end(words), [](const auto &w) { return QByteArray(w.language) == GetParam(); });
    ASSERT_NE(language, std::end(words));
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString notes = data.filePath("notes.txt");
    write(notes, "my bank PIN is 4711\r\n");
    ASSERT_TRUE(QFile::setPermissions(notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Preferences.LangName = QString::fromLatin1(GetParam());
    SavePreferences();
    start();
    DialogWatch watch;
    // A name with a line break of its own shows it as an escape.
    const QString link = in.filePath(QStringLiteral("leak\nError = X.req"));
    ASSERT_TRUE(QFile::link(notes, link));
    tick();
    const QString shownLink = in.filePath(QStringLiteral("leak\\nError = X.req"));
    EXPECT_EQ(answer(QStringLiteral("leak\nError = X")),
              "1\r\n" + QString::fromUtf8(language->link).arg(shownLink).toUtf8() + "\r\n\r\n");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    {
        FifoFeeder dropped(in.filePath("pipe.req"), "Batch Variable Set, \"a, 1\"\r\n");
        ASSERT_TRUE(dropped.ok());
        tick();
    }
    EXPECT_EQ(answer("pipe"),
              "1\r\n" + QString::fromUtf8(language->notAFile).arg(in.filePath("pipe.req")).toUtf8() + "\r\n\r\n");
    EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(watch.shown.join(", "));
    EXPECT_TRUE(messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, RequestsInEachLanguage, ::testing::Values("English", "French", "Spanish"));

}  // namespace VELDRA_TEST_FILE
