// The Batch menu and its three toolbar buttons on the main window,
// offscreen: the buttons run Record, Play and Stop, and opening the menu
// enables its items by the batch state.
#include "batch_bench.h"

#include "shell/batch_links.h"
#include "shell/menu_handlers.h"

#include "shell/form_main.h"

#include "core/running_command.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace VELDRA_TEST_FILE {

namespace {

class BatchMenuOnWindow : public BatchBench {
protected:
    std::unique_ptr<FormMain> form;
    void SetUp() override {
        BatchBench::SetUp();
        form = std::make_unique<FormMain>(QString(), dir.path(), QString());
        const BatchSeams bench = *Batchwrk;
        // The window's Batch menu is bound for this test only.
        replaced.replace(statusPanels, form->Panels());
        replaced.replace(batchMenuOpened, ProgramBatchMenu(*form));
        replaced.replace(Batchwrk,
                         ProgramBatchSeams(*form, [this](const CommandCall &call) { return dispatch(call); }));
        // The window's handlers come from the command table, as in the program.
        replaced.replace(handlerRunner, RunRecordHandler);
        InstallMenuHandlers(*form);
        InstallBatchLinks(*form);
        // The language keeps the bench's evaluator; the window adds nothing else here.
        Batchwrk->evaluate = bench.evaluate;
    }
    void TearDown() override {
        form.reset();
        BatchBench::TearDown();
    }
    bool enabled(const char *item) { return form->MenuAction(item)->isEnabled(); }
    // The Batch menu opens: its enabling runs.
    void openMenu() { emit form->MenuAction("MenuBatch")->menu()->aboutToShow(); }
    // A click on main-toolbar button `key`.
    void click(const char *key) { form->ToolButtonAction(key)->trigger(); }
};

TEST_F(BatchMenuOnWindow, ToolbarRecordsAndStops) {
    const QString file = path("rec.cmd");
    typing.push_back({file});
    click("BatchRecord");
    ASSERT_EQ(BatchMode, kBatchRecording);
    openMenu();
    EXPECT_TRUE(enabled("MenuBatchRun"));
    EXPECT_FALSE(enabled("MenuBatchNew"));
    EXPECT_TRUE(enabled("MenuBatchClose"));
    EXPECT_TRUE(enabled("MenuBatchIf"));
    EXPECT_FALSE(enabled("MenuBatchIfElse"));
    EXPECT_FALSE(enabled("MenuBatchVariableList"));
    typing.push_back({"1"});
    form->RunHandler(CommandCall{.record = FindCommandByControl("MenuBatchIfBegin")});
    openMenu();
    EXPECT_TRUE(enabled("MenuBatchIfElse"));
    EXPECT_TRUE(enabled("MenuBatchIfEnd"));
    click("BatchStop");
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(read(file), "Batch If Begin, \"1\"\r\nBatch If End, \"\"\r\n");
    openMenu();
    EXPECT_TRUE(enabled("MenuBatchNew"));
    EXPECT_FALSE(enabled("MenuBatchClose"));
    EXPECT_FALSE(enabled("MenuBatchIf"));
}

TEST_F(BatchMenuOnWindow, ToolbarPlays) {
    const QString file = write("a.cmd", {line("File Open Text", "x")});
    typing.push_back({file});
    click("BatchPlay");
    EXPECT_EQ(played, QStringList({line("File Open Text", "x")}));
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_FALSE(form->StatusPanel("batch")->isVisibleTo(form.get()));
}

TEST_F(BatchMenuOnWindow, ChildWindowBatchPlayReachesThePlayLoop) {
    const QString file = write("a.cmd", {line("File Open Text", "from a window")});
    BatchMode = kBatchPlaying;
    FormSubHost &host = *form;
    EXPECT_TRUE(host.BatchRun(file));
    EXPECT_EQ(played, QStringList({line("File Open Text", "from a window")}));
    EXPECT_EQ(BatchMode, kBatchIdle);
}

TEST_F(BatchMenuOnWindow, StopWithNothingToStopIsReported) {
    click("BatchStop");
    EXPECT_EQ(messages(), QStringList({"Don't have batch file to close"}));
}

// While a command runs (a map the user opened), Stop is offered whatever
// the batch state, and stops that command without a report; the batch
// state stays as it was.
TEST_F(BatchMenuOnWindow, WhileACommandRunsStopIsOfferedAndStopsIt) {
    for (const qint16 mode : {kBatchIdle, kBatchRecording}) {
        SCOPED_TRACE(mode);
        BatchMode = mode;
        {
            const RunningCommand running(QStringLiteral("File Open Map"));
            openMenu();
            EXPECT_TRUE(enabled("MenuBatchClose"));
            form->MenuAction("MenuBatchClose")->trigger();
            click("BatchStop");
            EXPECT_EQ(BatchMode, mode);
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
        openMenu();
        EXPECT_EQ(enabled("MenuBatchClose"), mode == kBatchRecording);
    }
    BatchMode = kBatchIdle;
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
