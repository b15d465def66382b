// The program's command line runs one command through the dispatcher, its
// handler and the processing run window, as veldra51 does at start-up.
#include "core/program_libraries.h"
#include "message_recorder.h"
#include "program_wiring.h"
#include "projects/form_process.h"
#include "series_fixture.h"
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "window_input.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

// Presses the run window's button once it has finished, noting what the
// window showed.
struct RunWindowWatcher {
    QString shown;
    QString button;
    int windows = 0;
    QTimer timer;
    RunWindowWatcher() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *form = FormProcess::Showing();
            if (form == nullptr || form->RunCondition() != FormProcess::Condition::Finished) return;
            ++windows;
            shown = form->picProgress->ShownText();
            button = form->ButtonCancel->text();
            form->ButtonCancel->click();
        });
        timer.start(5);
    }
};

int runStartup(const QString &commandLine) {
    SeamScope kept;
    ProgramLinks links;
    FormMain form(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                  QStringLiteral(PROGRAM_DIRECTORY),
                  commandLine);
    ConnectKeepingTestSinks(links, form, kept);
    return form.Startup() == FormMain::StartupResult::Running ? 0 : 1;
}

}  // namespace

TEST(CommandLine, SeriesMaxRunsThroughTheRunWindow) {
    SeriesFolder series;
    MessageRecorder messages;
    RunWindowWatcher watcher;
    const QString line = QStringLiteral("Process Series Max, \"") + series.path("season.lst") + QStringLiteral(", ") +
                         series.path("out.img") + QStringLiteral("\"");
    EXPECT_EQ(runStartup(line), 0);
    EXPECT_EQ(watcher.windows, 1);
    EXPECT_EQ(watcher.shown, "Done");
    EXPECT_EQ(watcher.button, "OK");
    EXPECT_TRUE(messages.messages.isEmpty());

    auto direct = reinterpret_cast<decltype(&::ProcessFunction)>(ProcessLibrary().Resolve("ProcessFunction"));
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct("PROCESS SERIES MAX",
                     (series.path("season.lst") + ", " + series.path("direct.img")).toLocal8Bit().constData()),
              1);
    EXPECT_EQ(series.bytes("out.img").size(), 516);
    EXPECT_EQ(series.bytes("out.img"), series.bytes("direct.img"));
}

TEST(CommandLine, AFailingCommandShowsTheEnginesMessageAndRoutine) {
    SeriesFolder series;
    MessageRecorder messages;
    RunWindowWatcher watcher;
    const QString line = QStringLiteral("Process Series Max, \"") + series.path("none.lst") + QStringLiteral(", ") +
                         series.path("out.img") + QStringLiteral("\"");
    runStartup(line);
    ASSERT_GE(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_TRUE(messages.messages[0].text.contains("none.lst"));
    EXPECT_TRUE(messages.messages[0].text.contains("Routine = ")) << messages.messages[0].text.toStdString();
    // The run window tells the failure, never "Done", and no output is left.
    EXPECT_EQ(watcher.shown, "ERROR");
    EXPECT_FALSE(QFile::exists(series.path("out.img")));
}

TEST(CommandLine, AnUnknownCommandIsReported) {
    MessageRecorder messages;
    runStartup(QStringLiteral("Process Nothing, \"a, b\""));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains("Process Nothing")) << messages.messages[0].text.toStdString();
}

// When the window system's close request reaches the main window while the
// command line's command runs in the run window.
enum class CloseWhen {
    Running,   // while the engine runs the command
    Finished,  // while the window shows the outcome and waits for "OK"
};

struct CloseCase {
    const char *name;
    CloseWhen when;
};

void PrintTo(const CloseCase &c, std::ostream *out) { *out << c.name; }

class CloseDuringTheRun : public ::testing::TestWithParam<CloseCase> {};

// The close is put off while the command runs, and carried out once it has
// ended: the run window closes itself as soon as its run has returned,
// without waiting for "OK", and the main window then closes. The command
// ran whole.
TEST_P(CloseDuringTheRun, TheMainWindowClosesOnceTheCommandEnds) {
    SeriesFolder series;
    MessageRecorder messages;
    SeamScope kept;
    ProgramLinks links;
    const QString line = QStringLiteral("Process Series Max, \"") + series.path("season.lst") + QStringLiteral(", ") +
                         series.path("out.img") + QStringLiteral("\"");
    FormMain form(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                  QStringLiteral(PROGRAM_DIRECTORY),
                  line);
    ConnectKeepingTestSinks(links, form, kept);
    int asked = 0;
    int okPressed = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        FormProcess *run = FormProcess::Showing();
        if (run == nullptr) return;
        const bool finished = run->RunCondition() == FormProcess::Condition::Finished;
        if (asked == 0 && (GetParam().when == CloseWhen::Finished) == finished &&
            run->RunCondition() != FormProcess::Condition::Opening) {
            ++asked;
            window_input::close(form);
        } else if (finished && asked > 0) {
            // The close was lost: "OK" ends the command, so that the test
            // fails instead of waiting.
            ++okPressed;
            run->ButtonCancel->click();
        }
    });
    user.start(1);
    EXPECT_EQ(form.Startup(), FormMain::StartupResult::Running);
    QCoreApplication::processEvents();
    user.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(okPressed, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(FormProcess::Showing(), nullptr);
    EXPECT_EQ(series.bytes("out.img").size(), 516);
    EXPECT_TRUE(messages.messages.isEmpty());
}

constexpr CloseCase kCloseCases[] = {
    {"WhileTheEngineRuns", CloseWhen::Running},
    {"WhileTheOutcomeWaitsForOK", CloseWhen::Finished},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, CloseDuringTheRun, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

}  // namespace VELDRA_TEST_FILE
