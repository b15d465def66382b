#include "projects/form_process.h"

#include "../../engine/flock_holder.h"
#include "../../engine/not_images.h"
#include "commands/current_command.h"
#include "common/user_name.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/program_libraries.h"
#include "core/running_command.h"
#include "export_stand_ins.h"
#include "message_recorder.h"
#include "projects/header_engine.h"
#include "series_fixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

class RunWindow : public ::testing::Test {
protected:
    void SetUp() override {
        BatchMode = kBatchIdle;
        CurrentFunction = QStringLiteral("Process Series Max");
        call = {.record = &kSeriesMax,
                .parameters = series.path("season.lst") + QStringLiteral(",") + series.path("max.img")};
    }
    void TearDown() override { BatchMode = kBatchIdle; }
    static constexpr CommandRecord kSeriesMax{.name = "Process Series Max"};
    SeriesFolder series;
    CommandCall call;  // the command the run window is handed
    MessageRecorder messages;
};

// The engine's ProcessFunction with a step of the test's before it, while
// the run window shows.
struct ProcessFunctionHook {
    static inline std::function<void(const char *name)> before;
    static inline decltype(&::ProcessFunction) engine = nullptr;
    static int32_t call(const char *name, const char *parameters) {
        if (before) before(name);
        return engine(name, parameters);
    }
};

// The processing library with ProcessFunction hooked for as long as it
// lives.
class HookedEngine {
public:
    explicit HookedEngine(std::function<void(const char *name)> before) {
        ProcessFunctionHook::engine = reinterpret_cast<decltype(&::ProcessFunction)>(standIns_.Real("ProcessFunction"));
        ProcessFunctionHook::before = std::move(before);
    }
    ~HookedEngine() { ProcessFunctionHook::before = nullptr; }
    HookedEngine(const HookedEngine &) = delete;
    HookedEngine &operator=(const HookedEngine &) = delete;

private:
    ExportStandIns standIns_{ProcessLibrary(),
                             QStringLiteral(PROGRAM_DIRECTORY),
                             {{"ProcessFunction", StandIn(&ProcessFunctionHook::call)}}};
};

int32_t cancelFlagRaised() {
    auto called = reinterpret_cast<decltype(&::ProcessRunAwayCalled)>(ProcessLibrary().Resolve("ProcessRunAwayCalled"));
    return called();
}

}  // namespace

TEST_F(RunWindow, SuccessShowsDoneAndWaitsForOK) {
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Finished);
    EXPECT_TRUE(form.RunSucceeded());
    EXPECT_EQ(form.windowTitle(), "Process Series Max");
    EXPECT_EQ(form.txtParem->toPlainText(), call.parameters);
    EXPECT_EQ(form.picProgress->ShownText(), "Done");
    EXPECT_EQ(form.picProgress->Picture().pixelColor(1, 10), QColor(0, 255, 0));
    EXPECT_EQ(form.ButtonCancel->text(), "OK");
    EXPECT_TRUE(messages.messages.isEmpty());
    // The shared strings keep their values.
    EXPECT_EQ(CurrentFunction, "Process Series Max");
    // The output is what the engine writes when it runs the command directly.
    auto direct = reinterpret_cast<decltype(&::ProcessFunction)>(ProcessLibrary().Resolve("ProcessFunction"));
    ASSERT_EQ(direct("Process Series Max",
                     (series.path("season.lst") + "," + series.path("direct.img")).toLocal8Bit().constData()),
              1);
    EXPECT_EQ(series.bytes("max.img"), series.bytes("direct.img"));
    EXPECT_EQ(series.bytes("max.img").mid(512), QByteArray("\x00\x1e\x65\x09", 4));

    form.ButtonCancel->click();
    EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(cancelFlagRaised(), 0);
}

TEST_F(RunWindow, FailureReportsTheEnginesMessageAndRoutineThenShowsTheFailure) {
    call.parameters = series.path("missing.lst") + QStringLiteral(",") + series.path("max.img");
    BatchMode = kBatchPlaying;
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_TRUE(messages.messages[0].text.startsWith("Error = ")) << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.contains("missing.lst"));
    EXPECT_TRUE(messages.messages[0].text.contains("\r\nRoutine = ")) << messages.messages[0].text.toStdString();
    // The report halted the batch, so the window waits for "OK".
    EXPECT_EQ(BatchMode, kBatchHalted);
    EXPECT_FALSE(form.RunSucceeded());
    EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Finished);
    // Never "Done" after a failure: the box turns red and says so.
    EXPECT_EQ(form.picProgress->ShownText(), "ERROR");
    EXPECT_EQ(form.picProgress->Picture().pixelColor(1, 10), QColor(255, 0, 0));
    EXPECT_EQ(form.ButtonCancel->text(), "OK");
    EXPECT_FALSE(QFile::exists(series.path("max.img")));
}

TEST_F(RunWindow, AFailedRunLeavesAnExistingOutputAsItWas) {
    QFile old(series.path("max.img"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    call.parameters = series.path("missing.lst") + QStringLiteral(",") + series.path("max.img");
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    EXPECT_FALSE(form.RunSucceeded());
    EXPECT_EQ(messages.messages.size(), 1);
    EXPECT_NE(form.picProgress->ShownText(), "Done");
    EXPECT_EQ(series.bytes("max.img"), "kept");
}

// Process > Header > Change Value with a file that is no image (a colour
// table named in its dialog) is refused with the engine's reason; the file
// stays as it was.
TEST_F(RunWindow, AHeaderChangeOfAFileThatIsNoImageIsRefused) {
    static constexpr CommandRecord kChangeValue{.name = "Process Header Change Value"};
    const QByteArray colours = QByteArray::fromStdString(not_images::colour_table());
    const QString table = series.path("grey.clr");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(colours);
    file.close();
    FormProcess form(nullptr, {.record = &kChangeValue, .parameters = table + QStringLiteral(", TITLE, Changed")});
    form.show();
    form.FormActivate();
    EXPECT_FALSE(form.RunSucceeded());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Error =  " + table + " is a text file, not an ORB image.\r\nRoutine =  toplevel.proc_header_change");
    EXPECT_EQ(series.bytes("grey.clr"), colours);
}

TEST_F(RunWindow, BatchPlayClosesTheWindowAfterASuccessfulRun) {
    BatchMode = kBatchPlaying;
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
    EXPECT_TRUE(form.picProgress->ShownText().isEmpty());
    EXPECT_EQ(BatchMode, kBatchPlaying);
}

TEST_F(RunWindow, DebuggingShowsDoneAndOKKeepsTheState) {
    BatchMode = kBatchDebugging;
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    EXPECT_EQ(form.picProgress->ShownText(), "Done");
    form.ButtonCancel->click();
    EXPECT_EQ(BatchMode, kBatchDebugging);
}

TEST_F(RunWindow, CancelDuringTheRunStopsItAndClosesTheWindow) {
    BatchMode = kBatchPlaying;
    FormProcess *window = nullptr;
    // The click arrives while the engine works: at its first progress call,
    // where it lets the program's events run.
    const HookedEngine stopping([&](const char *) { QTimer::singleShot(0, [&] { window->ButtonCancel->click(); }); });
    FormProcess form(nullptr, call);
    window = &form;
    form.show();
    form.FormActivate();
    EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
    EXPECT_FALSE(form.isVisible());
    // The play halts with the reason.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Error =  Process has been aborted by user\r\nRoutine =  Process Series Max")
        << messages.messages[0].text.toStdString();
    EXPECT_EQ(BatchMode, kBatchHalted);
    // The engine stopped before it wrote a pixel: no output is left.
    EXPECT_FALSE(QFile::exists(series.path("max.img")));
    // The stop ended with the command.
    EXPECT_EQ(cancelFlagRaised(), 0);
}

// Once the outcome shows, Enter and Escape close the window as "OK" does;
// pressed while the command runs, they neither close it nor stop the run.
TEST_F(RunWindow, EnterAndEscapeCloseTheFinishedWindowOnly) {
    const auto press = [](QWidget *widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        FormProcess *window = nullptr;
        const HookedEngine pressing([&](const char *) { press(window->ButtonCancel, key); });
        FormProcess form(nullptr, call);
        window = &form;
        form.show();
        form.FormActivate();
        ASSERT_EQ(form.RunCondition(), FormProcess::Condition::Finished);
        EXPECT_TRUE(form.RunSucceeded());
        EXPECT_EQ(cancelFlagRaised(), 0);
        press(form.focusWidget() ? form.focusWidget() : &form, key);
        EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
        EXPECT_FALSE(form.isVisible());
    }
}

// Shown over the main window, the run window holds it: the main window is
// disabled (not blocked by a modal window, whose hold would drop the window
// system's close request to it) while the run window takes input, and is
// enabled again once the run window has closed after OK.
TEST_F(RunWindow, ShownOverTheMainWindowTheRunEndsWhenOKIsPressed) {
    QWidget mainWindow;
    mainWindow.show();
    int mainDisabled = 0;
    int runEnabled = 0;
    QTimer::singleShot(0, [&] {
        QTimer *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto *form = FormProcess::Showing();
            if (form == nullptr) return;
            mainDisabled += mainWindow.isEnabled() ? 0 : 1;
            runEnabled += form->isEnabled() ? 1 : 0;
            if (form->RunCondition() == FormProcess::Condition::Finished) {
                form->ButtonCancel->click();
                poll->deleteLater();
            }
        });
        poll->start(5);
    });
    EXPECT_TRUE(RunProcessWindow(&mainWindow, call));
    EXPECT_EQ(series.bytes("max.img").size(), 516);
    EXPECT_GT(mainDisabled, 0);
    EXPECT_EQ(runEnabled, mainDisabled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(FormProcess::Showing(), nullptr);
}

TEST_F(RunWindow, FrenchCaptionWhileTheEngineGetsTheEnglishName) {
    SetLanguageOffset(QStringLiteral("French"));
    LoadFunctionNames();
    std::string sent;
    const HookedEngine recording([&](const char *name) { sent = name; });
    FormProcess form(nullptr, call);
    form.show();
    form.FormActivate();
    const QString french = TranslateFunctionName(QStringLiteral("Process Series Max"));
    const QString done = GetText(8840);
    SetLanguageOffset(QStringLiteral("English"));
    LoadFunctionNames();
    EXPECT_EQ(sent, "Process Series Max");
    EXPECT_NE(french, "Process Series Max");
    EXPECT_EQ(form.windowTitle(), french);
    EXPECT_EQ(form.picProgress->ShownText(), done);
    EXPECT_NE(done, "Done");
    EXPECT_EQ(form.ButtonCancel->text(), "OK");
}

// A command that waits for a file another program holds says so under the
// box once the wait has lasted about a second, in the user's language: the
// file's name, shortened in its middle to 80 characters, and the reason,
// wrapped over lines that the window grows to hold, so that all of it
// reads; the engine's own English text, cut to its box, is not drawn. The
// button stops the wait, and the file stays as it was.
TEST_F(RunWindow, AWaitForAHeldFileShowsItsReasonAndCancelEndsIt) {
    static constexpr CommandRecord kChangeValue{.name = "Process Header Change Value"};
    const QString name =
        QStringLiteral("held_by_another_program_for_a_while_") + QString(60, u'n') + QStringLiteral(".img");
    series.image(name, {1, 2, 3});
    const QString image = series.path(name);
    const QByteArray before = series.bytes(name);
    FlockHolder holder(QFile::encodeName(image).toStdString());
    ASSERT_TRUE(holder.held());
    const qint16 offset = LanguageOffset;
    for (const char *language : {"English", "French"}) {
        SCOPED_TRACE(language);
        SetLanguageOffset(QString::fromLatin1(language));
        const ProgramHoldWaits program;
        FormProcess form(nullptr, {.record = &kChangeValue, .parameters = image + QStringLiteral(", TITLE, Changed")});
        const QSize designed = form.size();
        QString seen;
        QStringList lines;
        QString box;
        int height = 0;
        bool buttonBelow = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!seen.isEmpty() || !form.lblWaiting->isVisible()) return;
            seen = form.lblWaiting->Text();
            lines = form.lblWaiting->Lines(form.lblWaiting->width());
            // The note is as high as its lines.
            EXPECT_EQ(form.lblWaiting->height(), form.lblWaiting->heightForWidth(form.lblWaiting->width()));
            EXPECT_GE(form.lblWaiting->height(), int(lines.size()) * QFontMetrics(form.lblWaiting->font()).height());
            box = form.picProgress->ShownText();
            height = form.height();
            buttonBelow = form.ButtonCancel->geometry().top() > form.lblWaiting->geometry().bottom() &&
                          form.ButtonCancel->geometry().bottom() < form.height();
            for (const QString &line : lines)
                EXPECT_LE(QFontMetrics(form.lblWaiting->font()).horizontalAdvance(line.trimmed()),
                          form.lblWaiting->width())
                    << qPrintable(line);
            form.ButtonCancel->click();
        });
        poll.start(5);
        form.show();
        form.FormActivate();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen, WaitingText(image, HolderText({.user = engine::user_name(::geteuid()), .pid = holder.pid()})));
        EXPECT_TRUE(seen.contains(QChar(0x2026)) && seen.contains(QStringLiteral("nnnn.img"))) << qPrintable(seen);
        EXPECT_EQ(lines.join(QString()), seen);
        EXPECT_GT(lines.size(), 1);
        EXPECT_GT(height, designed.height());
        EXPECT_TRUE(buttonBelow);
        EXPECT_TRUE(box.isEmpty()) << qPrintable(box);
        EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
        EXPECT_EQ(series.bytes(name), before);
        EXPECT_TRUE(messages.messages.isEmpty());
        // The stop ended with the command: nothing of it is left.
        EXPECT_EQ(cancelFlagRaised(), 0);
    }
    LanguageOffset = offset;
}

// However a wait for a held file is stopped (here as a click on the status
// line stops it, where the main window takes input), the command ends as
// stopped: the window says so in the user's language, never "Done", the
// file keeps its content byte for byte, and a play or request that ran it
// halts with the reason. The stop ends with the command.
TEST_F(RunWindow, ACommandWhoseWaitIsStoppedEndsAsStopped) {
    static constexpr CommandRecord kChangeValue{.name = "Process Header Change Value"};
    series.image("held.img", {1, 2, 3});
    const QString image = series.path("held.img");
    const QByteArray before = series.bytes("held.img");
    FlockHolder holder(QFile::encodeName(image).toStdString());
    ASSERT_TRUE(holder.held());
    const qint16 offset = LanguageOffset;
    enum class By { User, Play, Request };
    const struct {
        const char *language;
        By by;
        const char *reason;
    } cases[] = {
        {"English", By::User, "Process has been aborted by user"},
        {"French", By::User, "Traitement interrompu par l'utilisateur"},
        {"Spanish", By::User, "Proceso interrumpido por el usuario"},
        {"English", By::Play, "Process has been aborted by user"},
        {"English", By::Request, "Process has been aborted by user"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.by == By::User ? " user" : c.by == By::Play ? " play" : " request"));
        SetLanguageOffset(QString::fromLatin1(c.language));
        messages.messages.clear();
        AnswerText.clear();
        BatchMode = c.by == By::User ? kBatchIdle : kBatchPlaying;
        std::optional<RequestServingScope> serving;
        if (c.by == By::Request) serving.emplace();
        const ProgramHoldWaits program;
        FormProcess form(nullptr, {.record = &kChangeValue, .parameters = image + QStringLiteral(", TITLE, Changed")});
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (HoldWaitUnderWay()) StopRunningCommand();
        });
        poll.start(5);
        {
            // The stop is the user's stop of the command that runs.
            const RunningCommand running(QStringLiteral("Process Header Change Value"));
            form.show();
            form.FormActivate();
        }
        poll.stop();
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_FALSE(form.RunSucceeded());
        EXPECT_EQ(series.bytes("held.img"), before);
        EXPECT_EQ(cancelFlagRaised(), 0);
        if (c.by == By::User) {
            // Said in the window, in full, in place of "Done"; nothing else.
            EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Finished);
            EXPECT_EQ(form.picProgress->ShownText(), reason);
            EXPECT_LE(QFontMetrics(form.picProgress->font()).horizontalAdvance(reason), form.picProgress->width());
            EXPECT_EQ(form.ButtonCancel->text(), "OK");
            EXPECT_TRUE(messages.messages.isEmpty());
            EXPECT_EQ(BatchMode, kBatchIdle);
        } else if (c.by == By::Play) {
            // The play halts with the reason; the window waits for "OK".
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_TRUE(messages.messages[0].text.contains(reason)) << messages.messages[0].text.toStdString();
            EXPECT_EQ(BatchMode, kBatchHalted);
            EXPECT_EQ(form.picProgress->ShownText(), reason);
        } else {
            // The reason goes into the answer; the window closes itself.
            EXPECT_TRUE(messages.messages.isEmpty());
            EXPECT_TRUE(AnswerText.contains(reason)) << AnswerText.toStdString();
            EXPECT_EQ(BatchMode, kBatchHalted);
            EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
        }
    }
    AnswerText.clear();
    LanguageOffset = offset;
}

// The Cancel of a command ends that command only: a header saved after it
// (the header editor), with nobody having asked the library about the stop,
// is written.
TEST_F(RunWindow, ACancelledCommandLeavesNoStopForTheNextHeaderSave) {
    static constexpr CommandRecord kChangeValue{.name = "Process Header Change Value"};
    series.image("h.img", {1, 2, 3});
    const QString image = series.path("h.img");
    {
        FlockHolder holder(QFile::encodeName(image).toStdString());
        ASSERT_TRUE(holder.held());
        const ProgramHoldWaits program;
        FormProcess form(nullptr, {.record = &kChangeValue, .parameters = image + QStringLiteral(", TITLE, Changed")});
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (form.lblWaiting->isVisible()) form.ButtonCancel->click();
        });
        poll.start(5);
        form.show();
        form.FormActivate();
        EXPECT_EQ(form.RunCondition(), FormProcess::Condition::Closed);
    }
    ImageHeader header{};
    ASSERT_TRUE(LoadImageHeader(image, header, QString()));
    std::strcpy(header.Title, "After the cancel");
    EXPECT_TRUE(SaveImageHeader(image, header, QString()));
    ImageHeader saved{};
    ASSERT_TRUE(LoadImageHeader(image, saved, QString()));
    EXPECT_STREQ(saved.Title, "After the cancel");
    EXPECT_TRUE(messages.messages.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
