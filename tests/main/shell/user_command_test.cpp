// The one gate of what the user starts: while a command runs, every action
// and button of the program that a person can reach (the main window's
// menus, shortcuts and toolbars, the colour-table editors, the legend
// editor, the project window, the Window menu's list of windows) is refused
// with the busy text on the status line, except the few that the written
// list lets through; with nothing running they run.
#include "commands/user_command.h"
#include "colour/form_editor.h"
#include "colour/form_legend.h"
#include "colour/form_lut_editor.h"
#include "core/batch_state.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "handler_bench.h"
#include "projects/form_project.h"
#include "shell/toolbar_table.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class Gate : public HandlerBench {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        // What the status line is told: its message line (where the busy
        // text goes), the notify panel and the status bar's message area.
        const StatusPanels panels = *statusPanels;
        replaced.replace(statusPanels,
                         StatusPanels{[this, panels](const QString &key, const QString &text) {
                                          if ((key == kPanelMessage || key == kPanelNotify) && !text.isEmpty()) ++told;
                                          if (panels.setText) panels.setText(key, text);
                                      },
                                      panels.setVisible});
        QObject::connect(form->statusBar(), &QStatusBar::messageChanged, form.get(), [this](const QString &text) {
            if (!text.isEmpty()) ++told;
        });
        // A window that a command that was not refused opens is closed at
        // once, and named: the test fails instead of waiting for a person.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened << (modal->windowTitle().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                          : modal->windowTitle());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        watch.start(50);
    }
    void TearDown() override {
        watch.stop();
        // The editors go; deleting one may take others with it.
        QList<QPointer<QWidget>> editors;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<colour::FormEditor *>(top) || qobject_cast<colour::FormLegend *>(top) ||
                qobject_cast<colour::FormLUTeditor *>(top))
                editors.append(top);
        for (const QPointer<QWidget> &editor : editors) delete editor.data();
        CloseProject();
        HandlerBench::TearDown();
    }

    // Whether `run` was refused: the status line was told so. The busy text
    // stays while the command runs, so it is taken away before each try.
    bool refused(const std::function<void()> &run) {
        SetStatusMessage(StatusMessage::Busy, QString());
        const int before = told;
        run();
        QCoreApplication::processEvents();
        return told > before;
    }

    int told = 0;
    QStringList opened;
    QTimer watch;
};

// The actions and buttons of the program that a person reaches, each named
// by its window's and its own object name.
struct Reached {
    QString name;
    std::function<void()> start;
};

QList<Reached> walkWidgets() {
    QList<Reached> reached;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        const QString window = top->objectName();
        // A display window's own menu (restore, move, size, close) arranges
        // the window, as its title bar's buttons do: no command.
        QSet<QAction *> arranging;
        for (QMdiSubWindow *sub : top->findChildren<QMdiSubWindow *>())
            if (QMenu *menu = sub->systemMenu())
                for (QAction *action : menu->actions()) arranging.insert(action);
        for (QToolBar *bar : top->findChildren<QToolBar *>()) arranging.insert(bar->toggleViewAction());
        for (QAction *action : top->findChildren<QAction *>()) {
            // A toolbar's place of a widget (the processing toolbar's buttons,
            // walked as buttons) runs nothing.
            if (action->isSeparator() || action->menu() != nullptr || arranging.contains(action) ||
                qobject_cast<QWidgetAction *>(action) != nullptr)
                continue;
            // A disabled item is enabled, so that the gate, not the item's
            // state, is what refuses it.
            action->setEnabled(true);
            reached.append({window + u'.' + action->objectName() + u' ' + action->text() + u' ' +
                                QString::fromLatin1(action->parent()->metaObject()->className()) + u' ' +
                                action->parent()->objectName(),
                            [action] { action->trigger(); }});
        }
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>()) {
            // Toolbar buttons are their actions; a button with a menu opens
            // it; the toolkit's own buttons (a toolbar's extension) are none.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool == nullptr && qobject_cast<QPushButton *>(button) == nullptr) continue;
            if (button->objectName().startsWith(QLatin1String("qt_"))) continue;
            if (tool != nullptr && (tool->defaultAction() != nullptr || tool->menu() != nullptr)) continue;
            button->setEnabled(true);
            reached.append(
                {window + u'.' + button->objectName() + u' ' + button->text(), [button] { button->click(); }});
        }
    }
    return reached;
}

// What the written list lets through while a play runs, by object name: Stop
// (the Batch menu's item and the toolbar's button), the Window menu's list
// of windows, its Cascade and its Tile.
bool onTheList(const QString &name) {
    for (const char *let : {".MenuBatchClose ",
                            ".BatchStop ",
                            ".MenuWindowList ",
                            ".MenuWindowCascade ",
                            ".MenuWindowTileHorizontally ",
                            ".MenuWindowTileVertically "})
        if (name.contains(QLatin1String(let))) return true;
    return false;
}

TEST_F(Gate, EveryActionAndButtonIsRefusedWhileAPlayRunsExceptTheWrittenList) {
    // A display window (for the Window menu's list), the project window with
    // its own, and the editors.
    form->show();
    window(QStringLiteral("Image"));
    ASSERT_TRUE(dispatch(QStringLiteral("File New Project")));
    ASSERT_NE(FormProject::Current(), nullptr);
    colour::OptionsEditColorTable();
    colour::OptionsEditLegendFile();
    auto *lut = new colour::FormLUTeditor(nullptr);
    lut->show();
    // The Window menu lists the windows as it opens.
    QMenu *windowMenu = form->MenuAction(QStringLiteral("MenuWindow"))->menu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QCoreApplication::processEvents();
    opened.clear();

    BatchMode = kBatchPlaying;
    const RunningCommand play(CommandName(FindCommandByControl(QStringLiteral("MenuBatchRun"))));
    QSet<QString> windows;
    QStringList letThrough;
    const QList<Reached> reached = walkWidgets();
    for (const Reached &r : reached) {
        windows.insert(r.name.section(u'.', 0, 0));
        if (onTheList(r.name)) {
            letThrough << r.name.section(u' ', 0, 0).section(u'.', 1);
            continue;
        }
        EXPECT_TRUE(refused(r.start)) << r.name.toStdString() << " was not refused";
    }
    BatchMode = kBatchIdle;
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    // The walk reached every window, and found what the list names.
    for (const char *window : {"FormMain", "FormEditor", "FormLegend", "FormLUTeditor"})
        EXPECT_TRUE(windows.contains(QLatin1String(window))) << window;
    EXPECT_TRUE(letThrough.contains(QStringLiteral("MenuBatchClose")));
    EXPECT_TRUE(letThrough.contains(QStringLiteral("BatchStop")));
    EXPECT_TRUE(letThrough.contains(QStringLiteral("MenuWindowList")));
    // The project window's buttons were among them.
    bool projectButtons = false;
    for (const Reached &r : reached) projectButtons |= r.name.contains(QLatin1String("cmdDraw"));
    EXPECT_TRUE(projectButtons);
}

// The gate by case: whether `run` runs, by what runs and what is started.
struct GateCase {
    const char *name;
    const char *control;  // the record started
    bool commandRuns;
    qint16 batchMode;
    bool modalShows;  // a modal window shows, which the running command waits for
    bool runs;
};

void PrintTo(const GateCase &c, std::ostream *out) { *out << c.name; }

class GateCases : public Gate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateCases, RunsOrIsRefused) {
    const GateCase &c = GetParam();
    BatchMode = c.batchMode;
    std::unique_ptr<RunningCommand> running;
    if (c.commandRuns) running = std::make_unique<RunningCommand>(QStringLiteral("File Open Map"));
    QDialog modal;
    if (c.modalShows) {
        watch.stop();
        modal.setModal(true);
        modal.show();
    }
    const CommandRecord *record = FindCommandByControl(QString::fromLatin1(c.control));
    ASSERT_NE(record, nullptr);
    bool ran = false;
    bool heldWhileRunning = false;
    const bool answered = StartUserCommand(CommandCall{.record = record}, [&] {
        ran = true;
        heldWhileRunning = CommandRunning();
    });
    modal.hide();
    BatchMode = kBatchIdle;
    EXPECT_EQ(answered, c.runs);
    EXPECT_EQ(ran, c.runs);
    // What runs is held as a command for as long as it runs.
    if (c.runs) {
        EXPECT_TRUE(heldWhileRunning);
    }
    EXPECT_EQ(told > 0, !c.runs);
}

constexpr GateCase kGateCases[] = {
    {"NothingRunsAMenuItemRuns", "MenuFileOpenMap", false, kBatchIdle, false, true},
    {"NothingRunsStopRuns", "MenuBatchClose", false, kBatchIdle, false, true},
    {"ADrawingRunsAMenuItemIsRefused", "MenuFileOpenMap", true, kBatchIdle, false, false},
    {"APlayRunsAMenuItemIsRefused", "MenuFileOpenMap", true, kBatchPlaying, false, false},
    {"APlayRunsStopRuns", "MenuBatchClose", true, kBatchPlaying, false, true},
    {"ADebuggedPlayRunsStopRuns", "MenuBatchClose", true, kBatchDebugging, false, true},
    {"ADrawingRunsStopRuns", "MenuBatchClose", true, kBatchIdle, false, true},
    {"ADrawingRunsAWindowPickRuns", "MenuWindowList", true, kBatchIdle, false, true},
    {"ADrawingRunsCascadeRuns", "MenuWindowCascade", true, kBatchIdle, false, true},
    {"ADrawingRunsWindowSelectIsRefused", "MenuWindowSelect", true, kBatchIdle, false, false},
    {"AToolbarButtonIsRefused", "ToolbarMap", true, kBatchPlaying, false, false},
    {"InTheRunningCommandsModalWindowItRuns", "MenuFileOpenMap", true, kBatchIdle, true, true},
};

INSTANTIATE_TEST_SUITE_P(Gate, GateCases, ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase> &info) { return std::string(info.param.name); });

// A command's name comes from its record: the toolbar's own buttons go by
// their tooltips in the user's language, the played and the replayed
// command by their records' names.
TEST_F(Gate, ARunningCommandGoesByItsRecordsName) {
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuFileClose"))), QStringLiteral("File Close"));
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuBatchRun"))), QStringLiteral("Batch Play"));
    const QString map = CommandName(FindCommandByControl(QStringLiteral("ToolbarMap")));
    EXPECT_EQ(map, form->ToolButtonAction(QStringLiteral("Map"))->toolTip());
    EXPECT_FALSE(map.isEmpty());
    // A menu item without a name of its own goes by its caption.
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuToolsImageInfo"))),
              form->MenuAction(QStringLiteral("MenuToolsImageInfo"))->text().remove(u'&'));
}

}  // namespace
