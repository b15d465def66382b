#include "shell/menu_handlers.h"

#include "batch/batch_recording.h"
#include "batch/batch_store.h"
#include "commands/browse_field.h"
#include "commands/command_call.h"
#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "handler_bench.h"
#include "projects/form_header.h"
#include "projects/form_process.h"
#include "projects/header_export.h"
#include "shell/form_preferences.h"
#include "shell/status_progress.h"
#include "shell/viewer_watch.h"
#include "stored_parameter.h"
#include "ucal32_recorder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <deque>

namespace VELDRA_TEST_FILE {

namespace {

// The bench under a name of its own for these tests; it adds nothing.
class Handlers : public HandlerBench {};

// The statistics viewer of the preferences is the desktop's opener, found on
// the search path and started for real; here stand-ins of it, written into a
// folder put first on the search path, and statistics commands whose run
// writes their table into a second folder.
class ViewerHandlers : public Handlers {
protected:
    // Runs after the bench's SetUp so its seam replacements override the bench's recorders for the
    // program starter and the run window.
    void SetUp() override {
        Handlers::SetUp();
        ASSERT_TRUE(bin.isValid() && data.isValid());
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + searchPath);
        // An empty replacement puts the program's own starter back, so the viewer is started for
        // real and nothing is added to started.
        replaced.replace(programStarter, {});
        // Stands in for the run window without showing it: the table StaName names gets one header
        // line, and the run counts as succeeded only if both the open and the write did.
        replaced.replace(processWindowRunner, [](QWidget *, const CommandCall &) {
            QFile table(StaName);
            return table.open(QIODevice::WriteOnly) && table.write("zone\tavg\r\n") > 0;
        });
    }
    void TearDown() override {
        // PATH is restored before the bench tears down, from the value read when the fixture was
        // built.
        qputenv("PATH", searchPath);
        Handlers::TearDown();
    }
    // Writes the stand-in `name`: it notes the file it was asked to open
    // (as "<file>.seen"), then runs `body`.
    void opener(const char *name, const QByteArray &body) {
        QFile script(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n: > \"$1.seen\"\n" + body + "\n");
        script.close();
        // Owner read, write and execute are enough for the shell to run the script as a program.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Waits until every viewer started has ended and the program has seen
    // it end.
    static void ended() {
        // At most ten seconds; events are processed in 20 ms slices so the program can notice the
        // viewer's end and update its count.
        QDeadlineTimer deadline(10000);
        while (WatchedViewersRunning() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Fails the test if a viewer still runs at the deadline rather than waiting forever.
        EXPECT_EQ(WatchedViewersRunning(), 0);
    }
    // Runs a statistics command whose table is `name` and waits for its
    // viewer, which must have been asked to open the table.
    void statistics(const QString &name) {
        // Four rows: the series list, the zones file, the table in the data folder, and "1"; only
        // the table's name changes between calls.
        typed = {data.filePath("season.lst"), data.filePath("zones.bna"), data.filePath(name), "1"};
        dispatch("PROCESS STATS AVG");
        // Right after the dispatch one viewer is running: the start does not wait for the viewer
        // to end.
        EXPECT_EQ(WatchedViewersRunning(), 1);
        ended();
        EXPECT_TRUE(QFile::exists(data.filePath(name + ".seen"))) << name.toStdString();
    }

    QTemporaryDir bin, data;
    // Read when the fixture is built, before SetUp changes PATH, so TearDown can put it back.
    const QByteArray searchPath = qgetenv("PATH");
    // Both rollbacks restore the preferences when the fixture ends; "Y" asks for the viewer and
    // "xdg-open" is found on the search path set in SetUp.
    const QScopedValueRollback<QString> open{Preferences.OpenStatsAppl, QStringLiteral("Y")};
    const QScopedValueRollback<QString> viewer{Preferences.StatsApplication, QStringLiteral("xdg-open")};
};

}  // namespace

TEST_F(Handlers, WindowCommandsWithoutAWindowShowNoWindowAndNoDialog) {
    // Each of these needs a window; with none, each shows one message and dispatch still reports
    // the command as handled.
    for (const char *name : {"EDIT COPY", "FILE RETRIEVE IDRISI IMAGE", "VIEW REDRAW", "FILE SAVE BITMAP"}) {
        messages.messages.clear();
        EXPECT_TRUE(dispatch(name));
        ASSERT_EQ(messages.messages.size(), 1) << name;
        EXPECT_EQ(messages.messages[0].text, GetText(8599)) << name;
    }
    messages.messages.clear();
    // Saving text with no window shows a text of its own, distinct from the one above.
    dispatch("FILE SAVE TEXT");
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, GetText(8602));
    // No command here reached the parameter dialog.
    EXPECT_EQ(dialogs, 0);

    // A playing batch halts on the message.
    BatchMode = kBatchPlaying;
    // With a batch playing, the same message also halts the play.
    dispatch("EDIT CUT");
    EXPECT_EQ(BatchMode, kBatchHalted);
}

TEST_F(Handlers, WindowCommandsGoToTheActiveWindow) {
    window("Image");
    EXPECT_TRUE(dispatch("Edit Copy"));
    ASSERT_EQ(handed.size(), 1u);
    // The handed text is the window type, the command name in its menu casing, and the empty
    // parameter text after "|".
    EXPECT_EQ(handed[0], "Image:Edit Copy|");
}

TEST_F(Handlers, PanStepsNeedAnImageOrBitmapWindowAndAskNothing) {
    // A pan with no window shows nothing, not even the message other window commands show.
    dispatch("View Pan Up");  // no window: nothing at all
    EXPECT_TRUE(messages.messages.isEmpty());
    // Map, Text and Graph windows are handed no pan step.
    for (const char *type : {"Map", "Text", "Graph"}) {
        window(type);
        dispatch("View Pan Up");
        EXPECT_TRUE(handed.empty()) << type;
    }
    // Recording does not make the pan ask anything: dialogs stays 0.
    BatchMode = kBatchRecording;
    window("Bitmap");
    dispatch("View Pan Left");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "Bitmap:View Pan Left|");
    EXPECT_EQ(dialogs, 0);
}

TEST_F(Handlers, RunCommandsShowTheRunWindowForTheirCommand) {
    // The typed rows are joined with commas into the parameter text the run window gets.
    typed = {"season.lst", "max.img"};
    EXPECT_TRUE(dispatch("PROCESS SERIES MAX"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "Process Series Max|season.lst,max.img");
    // A cancelled dialog runs nothing, so runs keeps its one entry.
    pressOk = false;
    dispatch("PROCESS SERIES MIN");
    EXPECT_EQ(runs.size(), 1u);  // cancelled: nothing runs
}

TEST_F(Handlers, ThresholdOutOfRangeNeverReachesTheRunWindow) {
    // The values 10, 5, 50 are refused with one message before any run; 0, 0, 50 pass and reach
    // the run window as typed.
    typed = {"10", "5", "50"};
    dispatch("PROCESS THRESHOLD");
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, GetText(8594));
    typed = {"0", "0", "50"};
    dispatch("PROCESS THRESHOLD");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "Process Threshold|0,0,50");
}

TEST_F(Handlers, NewWindowsAndNewText) {
    // Three rows: the image, an empty row and a palette pattern; only the prefix of the handed
    // text is checked, so how the third row is handed is not pinned here.
    typed = {"a.img", "", "*.CLR"};
    dispatch("FILE OPEN IMAGE");
    ASSERT_EQ(form->registry().SubWinCount, 1);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].startsWith("New:File Open Image|a.img,,")) << handed[0].toStdString();

    std::vector<QString> recordedNames;
    {
        // The guard replaces the recorder only until the block ends; while in place it keeps each
        // recorded command's name.
        const SeamGuard recorder = veldra::commands::batchCommandRecorder.replace(
            [&](const QString &name, int, const veldra::commands::ParamSlots &) { recordedNames.push_back(name); });
        BatchMode = kBatchRecording;
        // While recording, the new text window's command is recorded once, under its menu name.
        dispatch("FILE NEW TEXT");
    }
    EXPECT_EQ(recordedNames, std::vector<QString>{"File New Text"});
    // Two windows: the image window opened above and the new text window.
    EXPECT_EQ(form->registry().SubWinCount, 2);
    EXPECT_EQ(handed.back(), "New:File New Text|");
}

TEST_F(Handlers, CloseAllLeavesRecordingRunning) {
    window("Image");
    window("Map");
    BatchMode = kBatchRecording;
    // Close All closes both windows yet leaves BatchMode at recording.
    dispatch("FILE CLOSE ALL");
    EXPECT_EQ(form->registry().SubWinCount, 0);
    EXPECT_EQ(BatchMode, kBatchRecording);
}

TEST_F(Handlers, FileRunStartsTheProgramWithoutSplittingItsName) {
    QTemporaryDir dir;
    // A program name with a space checks that the text is not split inside a name.
    const QString program = dir.filePath("my viewer");
    // The file only has to exist; its content is never run.
    QFile(program).open(QIODevice::WriteOnly);
    struct Case {
        QString text;
        QStringList expected;
    };
    // Quoted parts are kept whole, even for a file that does not exist, and a bare name stays as
    // written.
    const Case cases[] = {
        {program, {program}},
        {program + " -x \"a b\"", {program, "-x", "a b"}},
        {"\"" + dir.filePath("gone app") + "\" one", {dir.filePath("gone app"), "one"}},
        {"plainname", {"plainname"}},
        // A program of the search path by its bare name, with arguments.
        {"sh -c \"exit 0\"", {"sh", "-c", "exit 0"}},
    };
    for (const Case &c : cases) {
        // SplitProgramText gives the program and its arguments, compared here as one list.
        const auto [p, args] = SplitProgramText(c.text);
        EXPECT_EQ(QStringList{p} + args, c.expected) << c.text.toStdString();
    }
    // File Run splits the typed text the same way before handing it to the starter.
    typed = {program + " -x \"a b\""};
    dispatch("FILE RUN");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{program, "-x", "a b"}));

    // While a request is served (its lines play) the command is refused,
    // and said so in the answer.
    AnswerText.clear();
    {
        // The scope marks a request as being served for the lifetime of the block.
        RequestServingScope serving;
        BatchMode = kBatchPlaying;
        // A played line whose parameter text is AppName; the played call carries no command
        // record.
        dispatch("FILE RUN", CommandCall{.record = nullptr, .parameters = AppName});
        // Reset inside the block so the scope ends with the bench idle.
        BatchMode = kBatchIdle;
    }
    // The refused run starts nothing; the refusal is only written to AnswerText.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(AnswerText.contains("refused")) << AnswerText.toStdString();
}

TEST_F(Handlers, StatisticsViewerStartsOnlyWhenAsked) {
    struct Case {
        const char *open, *file, *viewer;
        bool serving, starts;
    };
    // The viewer starts only for an "Y" preference in that exact case, a non-empty viewer, a
    // ".sta" table (".xls" in either case does not) and no request being served.
    const Case cases[] = {
        {"Y", "zones.sta", "viewer", false, true},
        {"Y", "zones.XLS", "viewer", false, false},
        {"Y", "zones.xls", "viewer", false, false},
        {"y", "zones.sta", "viewer", false, false},
        {"Y", "zones.sta", "", false, false},
        {"Y", "zones.sta", "viewer", true, false},
    };
    for (const Case &c : cases) {
        started.clear();
        Preferences.OpenStatsAppl = c.open;
        Preferences.StatsApplication = c.viewer;
        StaName = c.file;
        if (c.serving) {
            // The serving scope covers only this call.
            RequestServingScope serving;
            LoadStatistics();
        } else {
            LoadStatistics();
        }
        EXPECT_EQ(started.size(), c.starts ? 1u : 0u) << c.file << " " << c.open << " " << c.viewer;
        if (c.starts) {
            // The viewer is the program and the table its only argument.
            EXPECT_EQ(started[0], (QStringList{"viewer", "zones.sta"}));
        }
    }
    // A viewer given with arguments of its own gets the file after them.
    started.clear();
    Preferences.OpenStatsAppl = "Y";
    // A viewer text with its own argument is split as File Run splits it; the table comes last.
    Preferences.StatsApplication = "sh -x";
    StaName = "zones.sta";
    LoadStatistics();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{"sh", "-x", "zones.sta"}));
    // Left at "N" so the preference does not ask for a viewer after this test.
    Preferences.OpenStatsAppl = "N";
}

TEST_F(Handlers, StatisticsViewerStartsOnlyAfterARunThatWroteTheTable) {
    Preferences.OpenStatsAppl = "Y";
    Preferences.StatsApplication = "viewer";
    QTemporaryDir dir;
    const QString table = dir.filePath("avg.sta");
    // The third row names the table whose run decides whether the viewer starts.
    typed = {dir.filePath("season.lst"), dir.filePath("zones.bna"), table, "1"};

    // A run that ended well opens the table, one that failed does not.
    for (const bool succeeded : {true, false}) {
        started.clear();
        // Replaced for this pass only: the runner runs nothing and returns the pass's outcome.
        const SeamGuard run =
            processWindowRunner.replace([succeeded](QWidget *, const CommandCall &) { return succeeded; });
        dispatch("PROCESS STATS AVG");
        // The viewer starts after a run that succeeded and not after one that failed.
        EXPECT_EQ(started.size(), succeeded ? 1u : 0u) << succeeded;
    }

    // The program's own run window and processing library: the run fails
    // (nothing to read, no folder to write into), its OK is pressed, and
    // the viewer is not started on a table that was never written.
    started.clear();
    messages.messages.clear();
    // An empty replacement brings back the program's own run window and processing library for the
    // rest of the test.
    const SeamGuard window = processWindowRunner.replace({});
    // A table in a folder that does not exist, so the run cannot write it.
    typed[2] = dir.filePath("none/avg.sta");
    int pressed = 0;
    // A timer standing in for the user: the dispatch blocks while the run window shows, and every
    // 20 ms the timer looks for it.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&pressed] {
        auto *run = FormProcess::Showing();
        // The button is clicked only once it reads "OK", which counts as the one press expected.
        if (run != nullptr && run->ButtonCancel->text() == QStringLiteral("OK")) {
            ++pressed;
            run->ButtonCancel->click();
        }
    });
    person.start(20);
    dispatch("PROCESS STATS AVG");
    person.stop();
    EXPECT_EQ(pressed, 1);
    // The failed run reported itself in at least one message.
    EXPECT_FALSE(messages.messages.isEmpty());
    EXPECT_TRUE(started.empty());
    // The table was never written, so a viewer start would have had nothing to open.
    EXPECT_FALSE(QFile::exists(dir.filePath("none/avg.sta")));
    Preferences.OpenStatsAppl = "N";
}

TEST_F(Handlers, ImportOrbLutsReportsTheDisplayEnginesFailure) {
    QTemporaryDir dir;
    // The look-up table is missing and the middle row empty.
    typed = {dir.filePath("missing.lut"), "", dir.filePath("out.clr")};
    dispatch("PROCESS IMPORT ORB LUTS");
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    // The failure is the display engine's own message under "ERROR", not the success text.
    EXPECT_NE(messages.messages[0].text, GetText(8287));
    // After the failure no palette is named: PalName is a single space.
    EXPECT_EQ(PalName, " ");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.clr")));

    QFile lut(dir.filePath("ok.lut"));
    lut.open(QIODevice::WriteOnly);
    // A look-up table of two lines that the display engine accepts.
    lut.write("0 255 0 0\n1 0 255 0\n");
    lut.close();
    messages.messages.clear();
    typed = {dir.filePath("ok.lut"), "", dir.filePath("out.clr")};
    dispatch("PROCESS IMPORT ORB LUTS");
    ASSERT_EQ(messages.messages.size(), 1);
    // The success box uses the language table's title and text.
    EXPECT_EQ(messages.messages[0].title, GetText(3671));
    EXPECT_EQ(messages.messages[0].text, GetText(8287));
    EXPECT_TRUE(QFile::exists(dir.filePath("out.clr")));
}

TEST_F(Handlers, FileExitSavesNothingOfTheWindowPlace) {
    // A marker value, so any save of the window place shows as a change.
    const QString unset = QStringLiteral("unset");
    SaveParameter(QStringLiteral("MainWinLeft"), unset);
    SaveParameter(QStringLiteral("MainWinTop"), unset);
    form->show();
    // File Exit hides the main window without writing its place.
    dispatch("FILE EXIT");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(StoredParameter(QStringLiteral("MainWinLeft"), QString()), unset);
    EXPECT_EQ(StoredParameter(QStringLiteral("MainWinTop"), QString()), unset);

    // A normal close saves it.
    FormMain other(QStringLiteral("veldra51"), QStringLiteral(PROGRAM_DIRECTORY), QString());
    other.show();
    other.close();
    EXPECT_NE(StoredParameter(QStringLiteral("MainWinLeft"), QString()), unset);
}

TEST_F(Handlers, FileMenuStatesFollowTheActiveWindow) {
    // Running a parent menu item updates its items' enabled states; with no window, Retrieve is
    // disabled.
    runMenuItem("MenuFile");
    EXPECT_FALSE(form->MenuAction("MenuFileRetrieve")->isEnabled());
    // A Map window enables Retrieve and its ArcView item, but not the image one.
    window("Map");
    runMenuItem("MenuFile");
    EXPECT_TRUE(form->MenuAction("MenuFileRetrieve")->isEnabled());
    EXPECT_TRUE(form->MenuAction("MenuFileRetrieveArcView")->isEnabled());
    EXPECT_FALSE(form->MenuAction("MenuFileRetrieveImage")->isEnabled());
    // The Draw menu is updated separately; its quantiles legend is enabled for a map.
    runMenuItem("MenuDraw");
    EXPECT_TRUE(form->MenuAction("MenuDrawLegendQuantiles")->isEnabled());
    // A Text window: both File and View are updated before the checks.
    window("Text");
    runMenuItem("MenuFile");
    runMenuItem("MenuView");
    EXPECT_TRUE(form->MenuAction("MenuFileSaveText")->isEnabled());
    EXPECT_FALSE(form->MenuAction("MenuFileSaveBitmap")->isEnabled());
    EXPECT_FALSE(form->MenuAction("MenuViewZoom")->isEnabled());
}

TEST_F(Handlers, CheckMemoryAppendsToTheLog) {
    QTemporaryDir dir;
    // The log is written in the current folder, so the test works in a temporary one and moves
    // back before reading.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    dispatch("CHECK MEMORY");
    dispatch("CHECK MEMORY");
    QDir::setCurrent(previous);
    QFile file(dir.filePath("veldra51.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two runs leave two CRLF-ended lines: each run appends a line rather than rewriting the file.
    EXPECT_EQ(file.readAll().count("\r\n"), 2);
}

TEST_F(Handlers, ViewSelectNeedsNoParameters) {
    // "VIEW" names the parent menu only and opens nothing.
    dispatch("VIEW");               // parent menu only
    // Selecting with no window does nothing and shows no message.
    runMenuItem("MenuViewSelect");  // no window: nothing
    window("Image");
    // With an Image window, selecting asks no dialog and hands nothing to the window.
    runMenuItem("MenuViewSelect");
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(Handlers, MinimumAndMaximumRowsTakeTheRangeOfTheDataField) {
    QTemporaryDir dir;
    const QString table = dir.filePath("rain.csv");
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // RAIN values 3, 12.5 and 7: the minimum is 3 and the maximum 12.5, written as the data
        // has them.
        file.write("NAME,RAIN\r\nKENYA,3\r\nUGANDA,12.5\r\nSUDAN,7\r\n");
    }
    // DatName and DatField name the table and the column the browse reads.
    DatName = table;
    DatField = QStringLiteral("RAIN");
    QString minimum = QStringLiteral("typed");
    QString maximum = QStringLiteral("typed");
    // Rows 0 and 1 start as "typed", so a filled row shows the browse replaced it.
    SetupOptionField(0, QStringLiteral("Minimum"), &minimum, veldra::commands::DataMinType, QString());
    SetupOptionField(1, QStringLiteral("Maximum"), &maximum, veldra::commands::DataMaxType, QString());
    // Each browse fills its own row from the data field's range without a message.
    BrowseField(0);
    BrowseField(1);
    EXPECT_EQ(veldra::commands::FormOpts().rows[0].text, "3");
    EXPECT_EQ(veldra::commands::FormOpts().rows[1].text, "12.5");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Handlers, TheParameterDialogsHelpButtonOpensTheHelpViewer) {
    QStringList opened;
    // The help viewer is replaced so each file it is asked to open is counted instead of shown.
    const SeamGuard viewer = helpViewer.replace([&](const QString &file) {
        opened << file;
        return true;
    });
    veldra::commands::formOptsWindow().helpButton()->click();
    // The help file beside the program is opened, or a plain message says it
    // is not there: either way the button does something.
    EXPECT_EQ(opened.size() + messages.messages.size(), 1);
}

// Help > Contents names its key in its caption: the key, an action of the
// whole window, runs the item while it is enabled, and nothing while not.
TEST_F(Handlers, TheKeyNamedInACaptionRunsItsItemWhileEnabled) {
    // Counts opens; the sum of opens and messages shows whether the key did anything.
    int opened = 0;
    const SeamGuard viewer = helpViewer.replace([&](const QString &) {
        ++opened;
        return true;
    });
    // The key is a window action of its own, found by object name.
    auto *key = form->findChild<QAction *>(QStringLiteral("MenuHelpContentsKey"));
    ASSERT_NE(key, nullptr);
    key->trigger();
    // The help file beside the program is opened, or a plain message says it
    // is not there.
    EXPECT_EQ(opened + int(messages.messages.size()), 1);
    // With its item disabled, the key does nothing: the sum stays at 1.
    form->MenuAction(QStringLiteral("MenuHelpContents"))->setEnabled(false);
    key->trigger();
    EXPECT_EQ(opened + int(messages.messages.size()), 1);
}

TEST_F(Handlers, PrintCommandsWithoutAWindowSayWhatIsMissing) {
    // Each print command shows its own text with no window; names dispatch in either casing.
    const struct {
        const char *name;
        qint16 text;
    } cases[] = {{"FILE PRINT CURRENT WINDOW", 8600}, {"File Print All Windows", 8599}};
    for (const auto &c : cases) {
        messages.messages.clear();
        EXPECT_TRUE(dispatch(c.name)) << c.name;
        ASSERT_EQ(messages.messages.size(), 1) << c.name;
        EXPECT_EQ(messages.messages[0].text, GetText(c.text)) << c.name;
    }
    EXPECT_EQ(dialogs, 0);
}

TEST_F(Handlers, ToolsOptionsShowsThePreferencesThenRestartsTheRequestMode) {
    int restarts = 0;
    // Counts restarts of the request mode.
    const SeamGuard restart = communicationsInit.replace([&] { ++restarts; });
    form->show();
    // Starts from default preferences.
    InitPreferences(Preferences);
    Preferences.StatsApplication.clear();  // the desktop's opener may be missing here
    const struct {
        bool ok;
        bool barsShown;
        QString stored;
    } cases[] = {{false, true, "<none>"}, {true, false, "N"}};
    for (const auto &c : cases) {
        bool shown = false;
        // Queued at zero delay, the lambda runs inside the modal dialog's loop, which runMenuItem
        // is blocked in.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<FormPreferences *>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog == nullptr) return;
            dialog->CheckBox(QStringLiteral("chkShowButtonBar"))->setChecked(false);
            dialog->CheckBox(QStringLiteral("chkShowStatusBar"))->setChecked(false);
            (c.ok ? dialog->cmdOK : dialog->cmdCancel)->click();
            if (dialog->isVisible()) dialog->reject();  // a refusal fails the test instead of waiting
        });
        runMenuItem(QStringLiteral("MenuToolsOptions"));
        EXPECT_TRUE(shown);
        // OK shows or hides the bars at once.
        EXPECT_EQ(form->Toolbar1()->isVisible(), c.barsShown) << c.ok;
        EXPECT_EQ(form->Toolbar2()->isVisible(), c.barsShown) << c.ok;
        EXPECT_EQ(form->statusBar()->isVisible(), c.barsShown) << c.ok;
        EXPECT_EQ(StoredParameter(QStringLiteral("ShowButtonBar"), QStringLiteral("<none>")), c.stored) << c.ok;
    }
    EXPECT_EQ(restarts, 2);  // after Cancel as after OK
    // Defaults and an empty settings store so the bar settings do not reach later tests.
    InitPreferences(Preferences);
    OpenSettingsStore()->clear();
}

// The TORVA menu items: their option sets, then the runner, against a
// recording stand-in of the interpolation library.
namespace {

// A bench whose option dialogs are fed, in order, from sets; shown keeps each dialog's first row
// as it came up; library records the interpolation calls; TxtName and TorvaTempDir are put back
// when the test ends.
class TorvaHandlers : public HandlerBench {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        // Each dialog types the next set of rows; the last one keeps what it shows.
        replaced.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            // Kept before any set is typed over it, so a test can see what the handler proposed.
            shown.push_back(dialog.rows[0].text);
            if (!sets.empty()) {
                // A set may be shorter than the dialog: only its first rows are typed, and an
                // empty set leaves every row as shown.
                for (std::size_t k = 0; k < sets.front().size(); ++k) dialog.rows[k].text = sets.front()[k];
                sets.pop_front();
            }
            // pressOk decides every dialog, fed or not.
            return pressOk;
        });
    }
    std::deque<std::vector<QString>> sets;
    std::vector<QString> shown;
    Ucal32Recorder library;
    QScopedValueRollback<QString> txtName_{TxtName};
    QScopedValueRollback<QString> tempDir_{TorvaTempDir};
};

}  // namespace

TEST_F(TorvaHandlers, AutomaticAsksForBothSetsThenRunsAllSteps) {
    // Two sets, one per dialog of the automatic command.
    sets = {{"/data/tmp", "/data/st.dat", "/data/bg.img", "N", "5", "SPACE", "-1"},
            {"25", "300", "6", "/data/rain.img", "10", "0.5", "1"}};
    runMenuItem(QStringLiteral("MenuProcessTorvaAutomatic"));
    const auto steps = library.steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].function, "CalAll");
    // One CalAll call takes both sets: the folder gains a trailing "/", "0" follows it, "SPACE"
    // becomes " ", and the second set follows the first.
    EXPECT_EQ(steps[0].arguments,
              (QStringList{"/data/tmp/",
                           "0",
                           "/data/st.dat",
                           "/data/bg.img",
                           "N",
                           "5",
                           " ",
                           "-1",
                           "25",
                           "300",
                           "6",
                           "/data/rain.img",
                           "10",
                           "0.5",
                           "1"}));
    // The handler leaves CurrentFunction as the automatic command's batch name.
    EXPECT_EQ(CurrentFunction, "Process TORVA Automatic B");
    // A cancelled first or second set runs nothing.
    for (int cancelled : {0, 1}) {
        library.calls.clear();
        sets = {{}, {}};
        int dialog = 0;
        // A later replace of the same seam in the bench's scope, put back at TearDown.
        replaced.replace(veldra::commands::optionsDialogRunner,
                         [&](veldra::commands::OptionsForm &) { return dialog++ != cancelled; });
        runMenuItem(QStringLiteral("MenuProcessTorvaAutomatic"));
        EXPECT_TRUE(library.steps().empty()) << cancelled;
    }
}

TEST_F(TorvaHandlers, EveryStepIsReachedFromItsMenuItemAndFromABatchLine) {
    // Each item runs exactly one step of its own library function.
    for (const auto &[item, function] : {std::pair<const char *, const char *>{"MenuProcessTorvaRatioFile", "CalRatio"},
                                         {"MenuProcessTorvaGrid", "CalGrid"},
                                         {"MenuProcessTorvaImage", "CalImage"},
                                         {"MenuProcessTorvaAssisted", "CalAssisted"}}) {
        library.calls.clear();
        // Set on every pass, so the assisted step opens no settings file.
        BatchMode = kBatchPlaying;  // the assisted step opens nothing
        runMenuItem(QString::fromLatin1(item));
        ASSERT_EQ(library.steps().size(), 1u) << item;
        EXPECT_EQ(library.steps()[0].function, function);
    }
    library.calls.clear();
    // The batch name of the automatic command reaches the same CalAll step.
    EXPECT_TRUE(dispatch("PROCESS TORVA AUTOMATIC B"));
    ASSERT_EQ(library.steps().size(), 1u);
    EXPECT_EQ(library.steps()[0].function, "CalAll");
}

// In idle state a successful assisted step asks for its settings file in
// the dialog of "File Open Text".
TEST_F(TorvaHandlers, AssistedOpensItsSettingsFile) {
    // Five rows for the assisted step's dialog.
    sets = {{"/data/tmp", "/data/st.dat", "/data/bg.img", "/data/rain.img", "-9999"}};
    pressOk = false;  // the second dialog, File Open Text, is cancelled
    // Returns OK only while a set is fed, so the second dialog, that of File Open Text, is
    // cancelled.
    replaced.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
        shown.push_back(dialog.rows[0].text);
        if (!sets.empty()) {
            for (std::size_t k = 0; k < sets.front().size(); ++k) dialog.rows[k].text = sets.front()[k];
            sets.pop_front();
            return true;
        }
        return false;
    });
    runMenuItem(QStringLiteral("MenuProcessTorvaAssisted"));
    // The second dialog proposes assist.ini in the temporary folder, to which a "/" was added.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "/data/tmp/assist.ini");
    // TxtName names the settings file even though its dialog was cancelled.
    EXPECT_EQ(TxtName, "/data/tmp/assist.ini");
}

TEST_F(TorvaHandlers, AClickOnTheStatusBarStopsTheStep) {
    // Called while a step runs; the status bar click stands in for the user.
    library.duringStep = [this] { form->StatusBarClick(); };
    sets = {{"/data/ratio.dat", "/data/grid.grd", "/data/bg.img", "50", "500", "10", "-9999"}};
    runMenuItem(QStringLiteral("MenuProcessTorvaGrid"));
    std::vector<QString> functions;
    for (const Ucal32Call &call : library.calls) functions.push_back(call.function);
    // The click makes CalRunAwayCancel follow the step; a second CalRunAwaySetup comes after it.
    EXPECT_EQ(functions, (std::vector<QString>{"CalRunAwaySetup", "CalGrid", "CalRunAwayCancel", "CalRunAwaySetup"}));
    // The first call is given the progress panel's sink.
    EXPECT_EQ(library.calls[0].sink, form->ProgressPanel()->sink());
}

namespace {

// Closes the header editor with Exit once it has filled itself, keeping its
// caption.
class HeaderEditorCloser {
public:
    // Polls every 10 ms for a modal header editor.
    HeaderEditorCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *form = qobject_cast<FormHeader *>(QApplication::activeModalWidget());
            // An empty image type list means the editor has not filled itself yet, so the poll
            // waits.
            if (form == nullptr || form->ImageTypeCombo->count() == 0) return;
            caption = form->windowTitle();
            timer_.stop();
            // Rejecting stands for Exit; the timer was stopped first, so the editor is closed only
            // once.
            form->reject();
        });
        timer_.start();
    }
    QString caption;

private:
    QTimer timer_;
};

}  // namespace

TEST_F(Handlers, HeaderEditShowsTheEditorAndRecordsNoQuestion) {
    QTemporaryDir dir;
    // A header of a 1 by 1 image, written by the processing library itself.
    ImageHeader header{};
    header.ImageType = 1;
    header.Height = header.Width = 1;
    const QString image = dir.filePath("h.img");
    // The library's save, resolved by name and cast to its declared type; 1 is its success value.
    auto save = reinterpret_cast<decltype(&::ProcessHeaderSave)>(ProcessLibrary().Resolve("ProcessHeaderSave"));
    ASSERT_EQ(save(&header, image.toUtf8().constData()), 1);
    QFile pixel(image);
    ASSERT_TRUE(pixel.open(QIODevice::Append));
    // The pixel byte after the header makes the file an image the editor opens.
    pixel.write("\x07", 1);  // its one pixel: an image, which the editor opens
    pixel.close();

    // A recording level is started so its lines can be checked after the editor closes.
    BatchRecordStart(dir.filePath("rec.cmd"));
    BatchMode = kBatchRecording;
    typed = {image};
    HeaderEditorCloser closer;
    EXPECT_TRUE(dispatch("PROCESS HEADER EDIT"));
    // One dialog, the file question; the editor itself is not a parameter dialog.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(closer.caption, "Header - " + image);
    // The question was not recorded as a line, and recording goes on.
    EXPECT_TRUE(BatchCurrentLevel()->Lines.isEmpty());
    EXPECT_EQ(BatchMode, kBatchRecording);
    // Ends the recording level started above.
    BatchPopLevel(false);
}

TEST_F(Handlers, HeaderEditInPlayAppliesTheLineAtOnce) {
    QTemporaryDir dir;
    const QString image = dir.filePath("played.img");
    // The played line carries the file and every header field; the checks below read two of them
    // back.
    BatchLine = "Process Header Edit, \"" + image +
                ", Played, 200, 3, 4, 5, 1.5, -2.25, 5, 6, 1000, 1000.5, 0, 0, 1, 250, 0, 0.5, -10, 2\"";
    BatchMode = kBatchPlaying;
    // In play the line is applied with no dialog and no message.
    EXPECT_TRUE(dispatch("PROCESS HEADER EDIT"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(messages.messages.isEmpty());
    ImageHeader read{};
    auto load = reinterpret_cast<decltype(&::ProcessHeaderLoad)>(ProcessLibrary().Resolve("ProcessHeaderLoad"));
    // The header was written to a file that did not exist before the play.
    ASSERT_EQ(load(&read, image.toUtf8().constData()), 1);
    EXPECT_EQ(read.Width, 5);
    EXPECT_EQ(read.UpperLimit, 250);
}

TEST_F(Handlers, HeaderWorkbooksOpenInTheStatisticsViewer) {
    // A viewer with an argument of its own; the workbook comes after it.
    const QScopedValueRollback<QString> viewer(Preferences.StatsApplication, QStringLiteral("sh -x"));
    statisticsViewer(QStringLiteral("/d/header.xlsx"), QStringLiteral("FormHeader.btnExport_Click"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{"sh", "-x", "/d/header.xlsx"}));
    {
        // While a request is served no viewer starts.
        RequestServingScope serving;
        statisticsViewer(QStringLiteral("/d/header.xlsx"), QStringLiteral("FormHeader.btnExport_Click"));
    }
    EXPECT_EQ(started.size(), 1u);
}

// A viewer that could not open the table says so once, with its reason, and
// no further failure of it is shown until it has opened a table again.
TEST_F(ViewerHandlers, AViewerThatCannotOpenTheTableSaysSoOnce) {
    const QByteArray opens = "exit 0";
    const QByteArray fails = "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3";
    const QByteArray crashes = "kill -SEGV $$";
    const struct {
        const char *name;
        const QByteArray &viewer;
        int messages;  // in all, after this table
    } cases[] = {
        {"opened.xlsx", opens, 0},
        {"avg.xlsx", fails, 1},
        {"max.xlsx", fails, 1},  // the same failure: told already
        {"min.xlsx", fails, 1},
        {"count.xlsx", opens, 1},    // the viewer works again ...
        {"range.xlsx", crashes, 2},  // ... so its next failure is told
    };
    // The counts in cases are running totals from here.
    messages.messages.clear();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        opener("xdg-open", c.viewer);
        statistics(QString::fromLatin1(c.name));
        ASSERT_EQ(messages.messages.size(), c.messages);
    }
    // The first message, for avg.xlsx, names the table, says it was written and quotes the
    // viewer's reason.
    const QString told = messages.messages[0].text;
    EXPECT_TRUE(told.contains(data.filePath("avg.xlsx"))) << told.toStdString();
    EXPECT_TRUE(told.contains("was written")) << told.toStdString();
    EXPECT_TRUE(told.contains("xdg-open: no method available for opening '" + data.filePath("avg.xlsx") + "'"))
        << told.toStdString();
    const QString crashed = messages.messages[1].text;
    EXPECT_TRUE(crashed.contains(data.filePath("range.xlsx"))) << crashed.toStdString();
    EXPECT_TRUE(crashed.contains("crashed")) << crashed.toStdString();
    // The failures change nothing of the batch state.
    EXPECT_EQ(BatchMode, kBatchIdle);

    // A played batch that writes three tables while the viewer fails on
    // each: the play goes on to its end, and the user is told once.
    opener("xdg-open", opens);
    // A successful open first clears the memory, so the play's first failure is told.
    statistics(QStringLiteral("again.xlsx"));
    opener("xdg-open", fails);
    messages.messages.clear();
    // Three lines, each of which writes a table; paths go in encoded with QFile::encodeName.
    QFile batch(data.filePath("tables.bat"));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    for (const char *table : {"loop1.xlsx", "loop2.xlsx", "loop3.xlsx"})
        batch.write("Process Stats Avg, \"" + QFile::encodeName(data.filePath("season.lst")) + ", " +
                    QFile::encodeName(data.filePath("zones.bna")) + ", " + QFile::encodeName(data.filePath(table)) +
                    ", 1\"\r\n");
    batch.close();
    BatchMode = kBatchPlaying;
    // BatchRun plays the file; ended then waits for the three viewers.
    EXPECT_TRUE(form->BatchRun(batch.fileName()));
    ended();
    for (const char *table : {"loop1.xlsx", "loop2.xlsx", "loop3.xlsx"})
        EXPECT_TRUE(QFile::exists(data.filePath(QString::fromLatin1(table) + ".seen"))) << table;
    // One message for the three failures, naming one of the loop tables.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains("loop")) << messages.messages[0].text.toStdString();
    // The play ran to its end and left BatchMode idle.
    EXPECT_EQ(BatchMode, kBatchIdle);
}

// An opener that tries one way after another says why it failed in its last
// line: the box shows that line, and what the opener wrote before it is a
// click away. Once told, a failing viewer is told again after its setting
// has changed in the preferences and back.
TEST_F(ViewerHandlers, AViewersReasonIsItsLastLineAndASettingChangeTellsAgain) {
    // What earlier tests told is forgotten before and after.
    ForgetToldViewers();
    // Runs on leaving the test, even after a failed check.
    const auto forget = qScopeGuard([] { ForgetToldViewers(); });
    for (const char *name : {"xdg-open", "other-viewer"})
        opener(name,
               "for n in $(seq 1 20); do echo \"xdg-open: 882: browser-$n: not found\" >&2; done\n"
               "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3");
    // The viewer of the preferences, changed with the dialog's OK.
    const auto setViewer = [](const QString &text) {
        // The dialog's OK stores the viewer field into Preferences.StatsApplication.
        FormPreferences dialog;
        dialog.txtEditor->setText(text);
        dialog.cmdOK->click();
        EXPECT_EQ(Preferences.StatsApplication, text);
    };
    messages.messages.clear();
    statistics(QStringLiteral("first.xlsx"));
    ASSERT_EQ(messages.messages.size(), 1);
    const RecordedMessage &told = messages.messages[0];
    EXPECT_TRUE(told.text.endsWith("xdg-open: no method available for opening '" + data.filePath("first.xlsx") + "'"))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("was written")) << told.text.toStdString();
    // The earlier lines stay out of the box's text; the details below hold all of them.
    EXPECT_FALSE(told.text.contains("browser-")) << told.text.toStdString();
    for (const char *line : {"browser-1: not found", "browser-20: not found", "no method available"})
        EXPECT_TRUE(told.details.contains(QLatin1String(line))) << line << '\n' << told.details.toStdString();

    statistics(QStringLiteral("again.xlsx"));
    // The same failure is not told again.
    EXPECT_EQ(messages.messages.size(), 1);  // told already

    // A change to another viewer and back counts as a change, so the next failure is told.
    setViewer(QStringLiteral("other-viewer"));
    setViewer(QStringLiteral("xdg-open"));
    statistics(QStringLiteral("after.xlsx"));
    ASSERT_EQ(messages.messages.size(), 2);
    EXPECT_TRUE(messages.messages[1].text.contains(data.filePath("after.xlsx")))
        << messages.messages[1].text.toStdString();

    // The dialog's OK that changes nothing of the viewer keeps the memory.
    setViewer(QStringLiteral("xdg-open"));
    // An OK that leaves the viewer as it was keeps the memory: still two messages.
    statistics(QStringLiteral("unchanged.xlsx"));
    EXPECT_EQ(messages.messages.size(), 2);
}

// The box of a viewer that could not open the table speaks the interface
// language; the viewer's own words stay as it wrote them.
TEST_F(ViewerHandlers, AViewersBoxSpeaksTheInterfaceLanguage) {
    ForgetToldViewers();
    // Also puts the language back, so later tests read English.
    const auto forget = qScopeGuard([] {
        ForgetToldViewers();
        SetLanguageOffset(QStringLiteral("English"));
    });
    const struct {
        const char *language;
        const char *written;
        const char *crashed;
    } cases[] = {
        {"French",
         "a été écrit, mais la visionneuse de statistiques xdg-open n'a pas pu l'ouvrir :",
         "xdg-open s'est arrêté anormalement."},
        {"Spanish",
         "se escribió, pero el visor de estadísticas xdg-open no pudo abrirlo:",
         "xdg-open terminó de forma anormal."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        // Forgotten for each language, so each language's first failure is told.
        ForgetToldViewers();
        messages.messages.clear();
        opener("xdg-open", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3");
        statistics(QStringLiteral("avg.xlsx"));
        ASSERT_EQ(messages.messages.size(), 1);
        const QString told = messages.messages[0].text;
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.written))) << told.toStdString();
        EXPECT_TRUE(told.endsWith("xdg-open: no method available for opening '" + data.filePath("avg.xlsx") + "'"))
            << told.toStdString();
        // A good open clears the memory, so the crash after it is told in the language.
        opener("xdg-open", "exit 0");
        statistics(QStringLiteral("ok.xlsx"));
        opener("xdg-open", "kill -SEGV $$");
        statistics(QStringLiteral("range.xlsx"));
        ASSERT_EQ(messages.messages.size(), 2);
        EXPECT_TRUE(messages.messages[1].text.endsWith(QString::fromUtf8(c.crashed)))
            << messages.messages[1].text.toStdString();
    }
}

// The map drawing commands hand nothing on while the map exists (an empty
// name counts as existing) and is not to be appended to.
TEST_F(Handlers, MapDrawingRefusesAnExistingMapUnlessAppending) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A map file that exists; what it holds does not matter here.
    const QString existing = dir.filePath(QStringLiteral("roads.bna"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"A\",\"\",1\r\n0,0\r\n");
    }
    const QString missing = dir.filePath(QStringLiteral("new.bna"));
    // A Map window to hand the drawing commands to.
    window("Map");
    const struct {
        const char *command;
        QString map;
        const char *append;
        bool refused;
    } cases[] = {
        {"Draw Map Line", existing, "N", true},
        {"Draw Map Line", existing, "y", false},
        {"Draw Map Line", QString(), "N", true},
        {"Draw Map Line", QString(), "Y", false},
        {"Draw Map Line", missing, "N", false},
        {"Draw Map Region", existing, "no", true},
        {"Draw Map Point", existing, "N", true},
        {"Draw Map Point", missing, "N", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.map.toStdString() + " " + c.append);
        messages.messages.clear();
        handed.clear();
        // The point command has one row more, so its append flag sits one row later than in the
        // others.
        const bool point = QLatin1String(c.command) == QLatin1String("Draw Map Point");
        typed = point ? std::vector<QString>{c.map, "4", "10", "1", "A", "B", c.append, ""}
                      : std::vector<QString>{c.map, "4", "0", "A", "B", c.append, ""};
        // Lowercase "y" allows appending, "no" does not, and an empty map name counts as existing.
        EXPECT_TRUE(dispatch(c.command));
        if (c.refused) {
            ASSERT_EQ(messages.messages.size(), 1);
            // A refusal shows one message and hands nothing to the Map window.
            EXPECT_EQ(messages.messages[0].text, GetText(8605));
            EXPECT_TRUE(handed.empty());
        } else {
            EXPECT_TRUE(messages.messages.isEmpty());
            ASSERT_EQ(handed.size(), 1u);
            EXPECT_TRUE(handed[0].startsWith(QStringLiteral("Map:") + c.command)) << handed[0].toStdString();
        }
    }
}

}  // namespace VELDRA_TEST_FILE
