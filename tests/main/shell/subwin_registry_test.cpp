// The child-window registry and the Window menu on a real main window.
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/program_libraries.h"
#include "display/mvd5_calls.h"
#include "shell/form_main.h"

#include "named_command.h"
#include "shell_test_support.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// A main window whose child windows can be made to fail after a number of
// successful creations.
class TestMain : public FormMain {
public:
    using FormMain::FormMain;
    // Successful creations left before CreateSubWindow starts returning nullptr; for example, 2
    // lets two windows be made and fails the third.
    int creationsLeft = -1;  // negative: no limit

protected:
    // Decrements only while positive, so once the count reaches 0 every later call fails, and a
    // negative value is never touched.
    FormSub *CreateSubWindow() override {
        if (creationsLeft == 0) return nullptr;
        if (creationsLeft > 0) --creationsLeft;
        return FormMain::CreateSubWindow();
    }
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        // Counts each command run in a window and reports success, so a test can tell windows that
        // ran the current command from empty grid windows.
        seams.replace(WindowExecutor::standIn, [this](FormSub &, const CommandCall &) {
            ++commands;
            return true;
        });
        // The Window menu's dialogs: Select asks for the window number,
        // Define for the grid.
        seams.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            if (CurrentFunction == QLatin1String("Window Select")) {
                dialog.rows[0].text = QString::number(select);
            } else {
                dialog.rows[0].text = QString::number(across);
                dialog.rows[1].text = QString::number(down);
            }
            // Returning false makes the dialog count as cancelled, whatever values were written
            // into its rows.
            return answer;
        });
        // Collects the name of every command handed to the batch recorder, in order.
        seams.replace(veldra::commands::batchCommandRecorder,
                      [this](const QString &name, int, const veldra::commands::ParamSlots &) { recorded << name; });
        form = std::make_unique<TestMain>(QStringLiteral(MVP5_PATH), libraries.path(), QStringLiteral("x"));
        // ASSERT in SetUp ends the test at once if the main window does not start.
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        // A fixed size gives the Define and Cascade tests a known client area to lay windows out
        // in.
        form->resize(900, 700);
    }
    void TearDown() override {
        form->close();
        form.reset();
        seams.reset();
        BatchMode = kBatchIdle;
        ProjectOpen = false;
        DisplayLibrary().Release();
        ProcessLibrary().Release();
    }
    // Opens a window that runs the current command, which raises `commands` by one; on failure the
    // expectation fails but nullptr is still returned.
    FormSub *open() {
        FormSub *window = form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
        EXPECT_NE(window, nullptr);
        return window;
    }
    // SubWinList returns nullptr for an unused number, so `n` must name an open window.
    QString caption(qint16 n) const { return form->registry().SubWinList(n)->windowTitle(); }
    // The call of a Window menu command; a playing batch reads its values,
    // the window number or the grid, from its parameter text.
    CommandCall call(const char *name) const {
        // With the defaults, "Window Select" carries "1" and every other command carries "2,2".
        const QString values = QLatin1String(name) == QLatin1String("Window Select")
                                   ? QString::number(select)
                                   : QString::number(across) + u',' + QString::number(down);
        return NamedCall(QString::fromLatin1(name), CommandCall{.parameters = values});
    }

    LibraryDirectory libraries;
    std::unique_ptr<TestMain> form;
    int commands = 0;
    QStringList recorded;
    // The window number typed into the Select dialog.
    qint16 select = 1;
    // The grid typed into the Define dialog, across by down.
    qint16 across = 2;
    qint16 down = 2;
    bool answer = true;
    SeamScope seams;
};

// The caption is the number, " - " and an empty name, giving "1 - ".
TEST_F(RegistryTest, OpenSubRegistersNumbersAndRunsTheCommand) {
    FormSub *first = open();
    EXPECT_EQ(form->registry().SubWinCount, 1);
    EXPECT_EQ(first->getWindowSubID(), 1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("1 - "));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(form->windowMenu().activeFormSub(), first);
    EXPECT_EQ(commands, 1);  // the LabelBox trigger ran the current command
    for (const char *name :
         {"MenuEdit", "MenuView", "MenuDraw", "MenuFileRetrieve", "MenuFileSave", "MenuFilePrint", "MenuFileClose"})
        EXPECT_TRUE(form->MenuAction(name)->isEnabled()) << name;
}

// Traced: "/data/rain0101.img" gives "rain0101", with the directory and extension dropped.
// "C:\maps\mali.regions.bna" gives "mali", so backslashes also separate and everything from the
// first dot goes. A given title such as "Histogram" replaces the file name.
TEST_F(RegistryTest, ClosingTheMiddleWindowRenumbersTheLaterOnes) {
    open();
    FormSub *second = open();
    FormSub *third = open();
    third->SetWindowCaption(QString(), QStringLiteral("/data/rain0101.img"));
    EXPECT_EQ(caption(3), QStringLiteral("3 - rain0101"));
    second->SetWindowCaption(QString(), QStringLiteral("C:\\maps\\mali.regions.bna"));  // a stored name
    EXPECT_EQ(caption(2), QStringLiteral("2 - mali"));
    second->SetWindowCaption(QStringLiteral("Histogram"), QString());
    EXPECT_EQ(caption(2), QStringLiteral("2 - Histogram"));
    third->setDisplayId(7);
    WindowCurrent = 7;
    // getWindowCurrent maps the engine's current window, display id 7, to registry number 3.
    EXPECT_EQ(form->getWindowCurrent(), 3);

    // Closing window 2 shifts the third window into slot 2: its number and caption are rebuilt,
    // and slot 3 becomes empty.
    EXPECT_TRUE(second->close());
    EXPECT_EQ(form->registry().SubWinCount, 2);
    EXPECT_EQ(form->registry().SubWinList(2), third);
    EXPECT_EQ(caption(2), QStringLiteral("2 - rain0101"));
    EXPECT_EQ(third->getWindowSubID(), 2);
    EXPECT_EQ(form->registry().SubWinList(3), nullptr);
    // A closing window leaves no current engine window behind.
    EXPECT_EQ(WindowCurrent, -1);
    EXPECT_EQ(form->getWindowCurrent(), -1);
    // The lookup goes by display id, so 7 now yields 2, while the unknown 9 and 0 both yield -1.
    WindowCurrent = 7;
    EXPECT_EQ(form->getWindowCurrent(), 2);  // the window, whatever its number
    WindowCurrent = 9;
    EXPECT_EQ(form->getWindowCurrent(), -1);
    WindowCurrent = 0;
    EXPECT_EQ(form->getWindowCurrent(), -1);
}

// ButtonBarUpdate("Image") enables ZoomIn first, so its disabling can only come from the last
// window closing.
TEST_F(RegistryTest, ClosingTheLastWindowSwitchesToNone) {
    FormSub *only = open();
    form->ButtonBarUpdate(QStringLiteral("Image"));
    EXPECT_TRUE(form->ToolButtonAction("ZoomIn")->isEnabled());
    only->close();
    EXPECT_EQ(form->registry().SubWinCount, 0);
    EXPECT_FALSE(form->ExistFormSub());
    for (const char *name :
         {"MenuEdit", "MenuView", "MenuDraw", "MenuFileRetrieve", "MenuFileSave", "MenuFilePrint", "MenuFileClose"})
        EXPECT_FALSE(form->MenuAction(name)->isEnabled()) << name;
    for (const char *key : {"Print", "Cut", "ZoomIn", "Point"})
        EXPECT_FALSE(form->ToolButtonAction(key)->isEnabled()) << key;
}

// Activation through the MDI area alone updates the toolbar: a Map window has Point but not
// ZoomIn, while an Image window enables ZoomIn and makes its display id 3 the engine's current
// window.
TEST_F(RegistryTest, ActivationUpdatesTheToolbarForTheWindowType) {
    FormSub *map = open();
    map->setSubWinType(QStringLiteral("Map"));
    FormSub *image = open();
    image->setSubWinType(QStringLiteral("Image"));
    image->setDisplayId(3);
    form->mdiArea()->setActiveSubWindow(map);
    EXPECT_FALSE(form->ToolButtonAction("ZoomIn")->isEnabled());
    EXPECT_TRUE(form->ToolButtonAction("Point")->isEnabled());
    form->mdiArea()->setActiveSubWindow(image);
    EXPECT_TRUE(form->ToolButtonAction("ZoomIn")->isEnabled());
    EXPECT_EQ(WindowCurrent, 3);
    // Window 3 is no window of the display engine: selecting it left the
    // engine's error pending, and closing the window would leave another.
    // Neither is this test's subject nor may it reach the next test.
    std::array<char, MVD5_TEXT_SIZE> message{}, routine{};
    // Reading the error takes it off the engine, and the routine name shows where it arose.
    MVD5(mvdGetError)(message.data(), message.size(), routine.data(), routine.size());
    EXPECT_STREQ(routine.data(), "mvd5.DisplayWindowSelect");
    image->setDisplayId(0);
}

TEST_F(RegistryTest, UnknownCommandInAWindowIsReported) {
    seams.replace(WindowExecutor::standIn, {});
    BoxRecorder boxes;
    // The window whose command failed is closed again: nothing stays behind.
    EXPECT_EQ(form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters)), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Error =  Unknown function\r\nRoutine =  FormSub.RunFunction"));
    EXPECT_EQ(form->registry().SubWinCount, 0);
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
}

// With creation failing at once, two boxes appear: the creation routine's own, then OpenSub's. No
// window is registered.
TEST_F(RegistryTest, OpenSubFailureShowsItsText) {
    form->creationsLeft = 0;
    BoxRecorder boxes;
    EXPECT_EQ(form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters)), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("FormMain.SubWinNew")));
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("Error =  Unable to open new window\r\nRoutine =  FormMain.OpenSub"));
    EXPECT_EQ(form->registry().SubWinCount, 0);
}

// Item states are computed each time the menu opens. With no windows only Define is enabled; with
// two, Select and Cascade are enabled too.
TEST_F(RegistryTest, WindowMenuStatesWhenItOpens) {
    const auto enabled = [&](const char *name) { return form->MenuAction(name)->isEnabled(); };
    form->windowMenu().MenuWindow_Click();
    EXPECT_TRUE(enabled("MenuWindowDefine"));
    for (const char *name : {"MenuWindowCascade",
                             "MenuWindowTileHorizontally",
                             "MenuWindowTileVertically",
                             "MenuWindowArrange",
                             "MenuWindowSelect"})
        EXPECT_FALSE(enabled(name)) << name;
    open();
    open();
    form->windowMenu().MenuWindow_Click();
    EXPECT_TRUE(enabled("MenuWindowSelect"));
    EXPECT_TRUE(enabled("MenuWindowCascade"));
    // The open windows are listed below the items.
    const QList<QAction *> items = form->MenuAction("MenuWindow")->menu()->actions();
    // The window list follows the items: the active window 2 is last, with its number as
    // accelerator, and checked.
    EXPECT_EQ(items.last()->text(), QStringLiteral("&2 - "));
    EXPECT_TRUE(items.last()->isChecked());
    // A file name holding "&" is listed as it reads, the number stays the key.
    form->registry().SubWinList(2)->SetWindowCaption(QString(), QStringLiteral("/data/R&D plots.img"));
    form->windowMenu().MenuWindow_Click();
    // The "&" in the file name is doubled so it displays as written, while the number keeps the
    // single "&" as accelerator.
    EXPECT_EQ(form->MenuAction("MenuWindow")->menu()->actions().last()->text(), QStringLiteral("&2 - R&&D plots"));
    // With a project open, both Define and Select are disabled.
    ProjectOpen = true;
    form->windowMenu().MenuWindow_Click();
    EXPECT_FALSE(enabled("MenuWindowDefine"));
    EXPECT_FALSE(enabled("MenuWindowSelect"));
}

TEST_F(RegistryTest, SelectGivesTheFocusOrReportsTheNumber) {
    FormSub *first = open();
    open();
    open();
    select = 1;
    form->windowMenu().MenuWindowSelect_Click(call("Window Select"));
    EXPECT_EQ(form->windowMenu().activeFormSub(), first);
    // 0 is below the first number, and 4 and 7 are beyond the three open windows. Each gives one
    // box, and the focus stays on the first window.
    for (qint16 bad : {qint16(0), qint16(4), qint16(7)}) {
        BoxRecorder boxes;
        select = bad;
        form->windowMenu().MenuWindowSelect_Click(call("Window Select"));
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Illegal window number - %1'").arg(bad));
        EXPECT_EQ(form->windowMenu().activeFormSub(), first);
    }
    // A cancelled dialog changes nothing and shows nothing.
    BoxRecorder boxes;
    // Even the illegal number 9 shows no box once the dialog is cancelled.
    answer = false;
    select = 9;
    form->windowMenu().MenuWindowSelect_Click(call("Window Select"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// A grid of 11 by 10 is refused with a box. The one existing window stays, so the limit is checked
// before any window is closed.
TEST_F(RegistryTest, DefineTooManyLeavesTheWindowsAlone) {
    open();
    BoxRecorder boxes;
    across = 11;
    down = 10;
    // Playing mode makes the error box halt the batch, which the test checks as kBatchHalted.
    BatchMode = kBatchPlaying;
    form->windowMenu().MenuWindowDefine_Click(call("Window Define"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Error =  Stop bothering me and get a life!\r\nRoutine =  Window Define"));
    EXPECT_EQ(BatchMode, kBatchHalted);  // the message halts a playing batch
    EXPECT_EQ(form->registry().SubWinCount, 1);
}

// A zero in the grid leaves the two windows open and shows nothing.
TEST_F(RegistryTest, DefineWithZeroDoesNothing) {
    open();
    open();
    across = 0;
    BoxRecorder boxes;
    form->windowMenu().MenuWindowDefine_Click(call("Window Define"));
    EXPECT_EQ(form->registry().SubWinCount, 2);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Define closes the two windows and makes 3 by 2 = 6, numbered row by row. Each is a third of the
// viewport wide and half of it high; for example, a 600-wide viewport gives width 200 with window
// 2 at x = 200, and window 4 starts the second row.
TEST_F(RegistryTest, DefineClosesEveryWindowAndLaysOutTheGrid) {
    open();
    open();
    across = 3;
    down = 2;
    form->windowMenu().MenuWindowDefine_Click(call("Window Define"));
    ASSERT_EQ(form->registry().SubWinCount, 6);
    const QSize area = form->mdiArea()->viewport()->size();
    const int width = area.width() / 3;
    const int height = area.height() / 2;
    EXPECT_EQ(form->registry().SubWinList(1)->geometry(), QRect(0, 0, width, height));
    EXPECT_EQ(form->registry().SubWinList(2)->geometry(), QRect(width, 0, width, height));
    EXPECT_EQ(form->registry().SubWinList(4)->geometry(), QRect(0, height, width, height));
    EXPECT_EQ(caption(6), QStringLiteral("6 - "));
    // The grid's windows are empty: no command ran in them.
    EXPECT_EQ(commands, 2);
}

// Four windows are wanted but only two can be made. Other boxes may precede the last one, as a
// failed creation reports itself too (see OpenSubFailureShowsItsText), so only the last is
// compared.
TEST_F(RegistryTest, DefineStopsWhenNoMoreWindowsCanBeMade) {
    across = 2;
    down = 2;
    form->creationsLeft = 2;
    BoxRecorder boxes;
    form->windowMenu().MenuWindowDefine_Click(call("Window Define"));
    EXPECT_EQ(form->registry().SubWinCount, 2);
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_EQ(boxes.boxes.last().text,
              QStringLiteral("Error =  Unable to open more windows\r\nRoutine =  Window Define"));
}

// Outside recording mode, nothing reaches the recorder; in kBatchRecording, each arrangement is
// recorded by name in the order run.
TEST_F(RegistryTest, ArrangingCommandsAreRecordedWhileABatchIsMade) {
    open();
    open();
    form->windowMenu().MenuWindowCascade_Click(call("Window Cascade"));
    EXPECT_TRUE(recorded.isEmpty());
    BatchMode = kBatchRecording;
    form->windowMenu().MenuWindowCascade_Click(call("Window Cascade"));
    form->windowMenu().MenuWindowTileHorizontally_Click(call("Window Tile Horizontally"));
    form->windowMenu().MenuWindowTileVertically_Click(call("Window Tile Vertically"));
    form->windowMenu().MenuWindowArrange_Click(call("Window Arrange"));
    EXPECT_EQ(recorded,
              (QStringList{"Window Cascade", "Window Tile Horizontally", "Window Tile Vertically", "Window Arrange"}));
    // Tiled vertically: side by side over the whole height.
    const QRect a = form->registry().SubWinList(1)->geometry();
    const QRect b = form->registry().SubWinList(2)->geometry();
    EXPECT_EQ(a.top(), 0);
    EXPECT_EQ(b.top(), 0);
    EXPECT_EQ(b.left(), a.width());
}

// The third window is made larger than the client area, so the cascade has to shrink it to fit.
TEST_F(RegistryTest, CascadeKeepsTheWindowsUsable) {
    FormSub *first = open();
    FormSub *second = open();
    FormSub *third = open();
    third->resize(5000, 4000);  // larger than the client area
    const QSize firstSize = first->size();
    const QSize secondSize = second->size();
    form->windowMenu().MenuWindowCascade_Click(call("Window Cascade"));
    const QRect area(QPoint(0, 0), form->mdiArea()->viewport()->size());
    // One below and to the right of the other, in the order of opening.
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    const QPoint step = second->pos() - first->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.x(), step.y());
    EXPECT_EQ(third->pos() - second->pos(), step);
    // Each keeps its size where the area has room, and fits it otherwise.
    EXPECT_EQ(first->size(), firstSize);
    EXPECT_EQ(second->size(), secondSize);
    EXPECT_TRUE(area.contains(third->geometry())) << third->geometry().width() << "x" << third->geometry().height();
    for (FormSub *w : {first, second, third}) {
        // Content over 50 pixels each way shows that fitting did not squash the windows.
        EXPECT_GT(w->widget()->height(), 50);
        EXPECT_GT(w->widget()->width(), 50);
    }
}

// The first window is made active, so the cascade moves it after the other two.
TEST_F(RegistryTest, CascadePutsTheActiveWindowLastAndOnTop) {
    FormSub *first = open();
    FormSub *second = open();
    FormSub *third = open();
    form->mdiArea()->setActiveSubWindow(first);
    form->windowMenu().MenuWindowCascade_Click(call("Window Cascade"));
    // The others keep their order; the active one comes last, in front.
    const QPoint step = third->pos() - second->pos();
    EXPECT_EQ(second->pos(), QPoint(0, 0));
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(first->pos() - third->pos(), step);
    EXPECT_EQ(form->windowMenu().activeFormSub(), first);
    // Stacking order runs from bottom to top, so the active window is in front.
    const QList<QMdiSubWindow *> stacking = form->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stacking, (QList<QMdiSubWindow *>{second, third, first}));
    // No window covers the title bar of one below it.
    const int titleBar = form->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // For each window, the top-left corner of its title bar must lie outside every window stacked
    // above it.
    for (qsizetype below = 0; below < stacking.size(); ++below) {
        const QRect title(stacking[below]->pos(), QSize(stacking[below]->width(), titleBar));
        for (qsizetype above = below + 1; above < stacking.size(); ++above)
            EXPECT_FALSE(stacking[above]->geometry().contains(title.topLeft())) << below << " under " << above;
    }
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Returning false lets each paint event go on to its widget; the filter only counts.
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Each case pairs a label, a pointer to the WindowMenu handler and the command name passed in its
// call.
TEST_F(RegistryTest, ArrangedWindowsAreDrawnAgainWhole) {
    // After an arrangement every window is drawn again, or parts of them
    // keep the picture of the place they had before.
    const struct {
        const char *what;
        void (WindowMenu::*arrange)(const CommandCall &);
        const char *name;
    } cases[] = {
        {"tile horizontally", &WindowMenu::MenuWindowTileHorizontally_Click, "Window Tile Horizontally"},
        {"tile vertically", &WindowMenu::MenuWindowTileVertically_Click, "Window Tile Vertically"},
        {"cascade", &WindowMenu::MenuWindowCascade_Click, "Window Cascade"},
    };
    open();
    open();
    open();
    // Shown and processed first, so the windows have been drawn before any counting starts.
    form->show();
    QApplication::processEvents();
    for (const auto &c : cases) {
        std::vector<std::unique_ptr<PaintCounter>> counters;
        for (qint16 n = 1; n <= 3; ++n) {
            QWidget *content = form->registry().SubWinList(n)->widget();
            counters.push_back(std::make_unique<PaintCounter>());
            // Only visible children are watched, since hidden ones receive no paint events.
            for (QWidget *child : content->findChildren<QWidget *>())
                if (child->isVisible()) child->installEventFilter(counters.back().get());
        }
        (form->windowMenu().*c.arrange)(call(c.name));
        // Paints delivered while the arrangement ran are discarded, so only those from the
        // following event processing count.
        for (auto &counter : counters) counter->paints = 0;  // what the arranging itself drew
        QApplication::processEvents();
        for (qint16 n = 1; n <= 3; ++n) EXPECT_GT(counters[size_t(n - 1)]->paints, 0) << c.what << " window " << n;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
