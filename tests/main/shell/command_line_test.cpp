// The program's command line runs one command through the dispatcher, its
// handler and the processing run window, as veldra51 does at start-up.
#include "core/program_libraries.h"
#include "message_recorder.h"
#include "program_wiring.h"
#include "projects/form_process.h"
#include "series_fixture.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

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
            auto *form = qobject_cast<FormProcess *>(QApplication::activeModalWidget());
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
