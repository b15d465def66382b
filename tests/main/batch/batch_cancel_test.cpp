// Stopping a played batch of processing lines through the main window,
// offscreen, against the processing library of the build: the run window's
// Cancel and the toolbar's Stop end the play after the command under way,
// which is reported once (after the reason when the command itself was
// stopped), and no later line writes its output.
#include "batch_bench.h"
#include "program_wiring.h"

#include "../../engine/grid_image.h"

#include "core/language.h"
#include "core/program_libraries.h"
#include "image/orb_header.h"
#include "projects/form_process.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace VELDRA_TEST_FILE {

namespace {

constexpr int kLines = 8;

class BatchCancel : public BatchBench {
protected:
    void SetUp() override {
        BatchBench::SetUp();
        engine::OrbHeader h = grid_header(200, 200, 200, 3, 10, 20, 0, 0, 0.1, 0.1);
        h.UPPER = 254;
        h.MISSING = 255;
        h.M = 1;
        QFile file(dir.filePath("bg.img"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(orb_file_bytes(h, std::string(200 * 200, char(100)))));
    }
    void TearDown() override {
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
    }
    QString output(int k) const { return dir.filePath(QStringLiteral("out%1.img").arg(k)); }

    // Plays kLines algebra lines from the program's command line; `person`
    // is called at every turn of the event loop while the play goes on,
    // `after` once the play has ended.
    void play(const std::function<void(FormMain &form)> &person,
              const std::function<void(FormMain &form)> &after = {}) {
        QStringList lines;
        for (int k = 1; k <= kLines; ++k)
            lines << line("Process Images Algebra", "A+1, " + output(k) + ", A, " + dir.filePath("bg.img"));
        write("main.cmd", lines);
        ProgramLinks links;
        const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
        FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + dir.path() + "/main.cmd\"");
        replaced.replace(batchMenuOpened, *batchMenuOpened);
        ConnectKeepingTestSinks(links, form, replaced);
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] { person(form); });
        watcher.start(0);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
        watcher.stop();
        if (after) after(form);
    }
    static FormProcess *runWindow() { return FormProcess::Showing(); }
    // A click of the mouse on a widget, as a person gives it.
    static void click(QWidget *widget) {
        const QPointF at = QRectF(widget->rect()).center();
        QMouseEvent press(
            QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
    QByteArray bytes(const QString &file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int written() const {
        int count = 0;
        for (int k = 1; k <= kLines; ++k) count += QFileInfo::exists(output(k)) ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(BatchCancel, CancelOrStopEndsThePlayAfterTheCommandWithOneReport) {
    enum class When { WindowShows, CommandReturned, BetweenCommands };
    const struct {
        const char *name;
        When when;
        bool stopButton;  // the toolbar's Stop, else the run window's Cancel
        int whole;        // outputs written, all whole
        bool stopped;     // the command was stopped: its reason is reported first
    } cases[] = {
        {"Cancel as the second run window shows", When::WindowShows, false, 1, true},
        {"Cancel once the second command has written its output", When::CommandReturned, false, 2, false},
        {"Stop between the second and the third command", When::BetweenCommands, true, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        for (int k = 1; k <= kLines; ++k) QFile::remove(output(k));
        int windows = 0;
        QPointer<FormProcess> last;
        bool pressed = false;
        play([&](FormMain &form) {
            FormProcess *run = runWindow();
            if (run != nullptr && run != last) {
                last = run;
                ++windows;
            }
            if (pressed) return;
            const bool second = windows == 2;
            if (c.when == When::WindowShows && second && run != nullptr) {
                pressed = true;
                click(run->ButtonCancel);
            } else if (c.when == When::CommandReturned && second && run != nullptr && QFileInfo::exists(output(2))) {
                pressed = true;
                click(run->ButtonCancel);
            } else if (c.when == When::BetweenCommands && second && run == nullptr && QFileInfo::exists(output(2))) {
                pressed = true;
                for (QObject *object : form.ToolButtonAction(QStringLiteral("BatchStop"))->associatedObjects())
                    if (auto *button = qobject_cast<QToolButton *>(object)) click(button);
            }
        });
        EXPECT_TRUE(pressed);
        EXPECT_EQ(written(), c.whole);
        const QByteArray first = bytes(output(1));
        for (int k = 1; k <= c.whole; ++k) EXPECT_EQ(bytes(output(k)), first) << k;
        ASSERT_EQ(reports().size(), c.stopped ? 2u : 1u);
        if (c.stopped) {
            EXPECT_EQ(reports()[0].message, GetText(8920)) << reports()[0].message.toStdString();
        }
        EXPECT_TRUE(reports().back().message.startsWith(GetText(8598))) << reports().back().message.toStdString();
        EXPECT_EQ(BatchMode, kBatchIdle);
    }
}

// The run window holds the main window while it is up, so the toolbar's
// Stop cannot act then: it shows so, and is back as it was once the window
// has gone, between the lines and after the play.
TEST_F(BatchCancel, StopShowsItCannotActWhileTheRunWindowHoldsTheMainWindow) {
    reports().clear();
    // Whether the Stop button on the toolbar can be pressed.
    const auto pressable = [](FormMain &form) {
        QAction *stop = form.ToolButtonAction(QStringLiteral("BatchStop"));
        for (QObject *object : stop->associatedObjects())
            if (auto *button = qobject_cast<QToolButton *>(object)) return stop->isEnabled() && button->isEnabled();
        return false;
    };
    int held = 0, heldPressable = 0, free = 0, freeNotPressable = 0;
    bool before = false, after = false;
    play(
        [&](FormMain &form) {
            if (held == 0 && free == 0) before = pressable(form);
            if (runWindow() != nullptr) {
                ++held;
                heldPressable += pressable(form) ? 1 : 0;
            } else {
                ++free;
                freeNotPressable += pressable(form) ? 0 : 1;
            }
        },
        [&](FormMain &form) { after = pressable(form); });
    EXPECT_EQ(written(), kLines);
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(before);
    EXPECT_GE(held, kLines);
    EXPECT_EQ(heldPressable, 0);
    EXPECT_EQ(freeNotPressable, 0);
    EXPECT_TRUE(after);
}

}  // namespace VELDRA_TEST_FILE
