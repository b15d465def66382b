// The main window offscreen: start-up with a fresh settings store, menus in
// three languages, the place saved at shutdown, the command line, the
// toolbars and the status bar.
#include "shell/form_main.h"
#include "commands/current_command.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/running_command.h"
#include "core/settings_store.h"
#include "core/status_panels.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/picture_box.h"
#include "projects/form_process.h"
#include "shell/form_about.h"
#include "shell/language_captions.h"
#include "shell/menu_handlers.h"
#include "shell/program_links.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/status_progress.h"
#include "shell/toolbar_table.h"

#include "mvd5.h"

#include "../../engine/flock_holder.h"
#include "common/user_name.h"
#include "export_stand_ins.h"
#include "panel_press.h"
#include "series_fixture.h"
#include "shell_test_support.h"
#include "stored_parameter.h"
#include "window_input.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// Stand-ins of the display engine's progress calls, counting.
struct DisplayCalls {
    static inline int cancels = 0;
    static inline int setups = 0;
    static inline int releases = 0;
    static int16_t cancel() {
        ++cancels;
        return 1;
    }
    // A sink is handed over; none takes it back.
    static int16_t setup(const Mvp5ProgressSink *sink) {
        ++(sink != nullptr ? setups : releases);
        return 1;
    }
};

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        // The splash box only counts.
        panels.replace(splashBox, [this](FormMain &) { ++splashes; });
    }
    void TearDown() override {
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        LanguageOffset = 0;
    }

    // A main window over `libraries` whose splash box only counts.
    std::unique_ptr<FormMain> makeForm(const QString &commandLine = QString()) {
        auto form = std::make_unique<FormMain>(QStringLiteral(MVP5_PATH), libraries.path(), commandLine);
        // The core's status texts go to its panels, and its menus and
        // buttons run their records, as the program's links connect them.
        panels.replace(statusPanels, form->Panels());
        // The user's stop reaches the libraries, as the links bind it.
        panels.replace(stopTargets, ProgramStopTargets());
        form->ConnectCommands();
        return form;
    }
    static QString stored(const QString &key) { return StoredParameter(key, QStringLiteral("<none>")); }

    LibraryDirectory libraries;
    int splashes = 0;
    SeamScope panels;
};

TEST_F(FormMainTest, StartsWithAFreshSettingsStore) {
    BoxRecorder boxes;
    auto form = makeForm();
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("veldra51"));  // the request mode is off
    EXPECT_EQ(splashes, 1);
    EXPECT_TRUE(SplashDone);
    EXPECT_TRUE(DisplayLibrary().IsLoaded());
    EXPECT_TRUE(ProcessLibrary().IsLoaded());
    EXPECT_EQ(form->size(), QSize(600, 420));  // the stored place's defaults
    EXPECT_EQ(form->MenuAction("MenuFile")->text(), QStringLiteral("&File"));
    EXPECT_EQ(form->MenuAction("MenuFileRetrieveText")->text(), QStringLiteral("&Tex"));
    EXPECT_TRUE(form->HelpFile().endsWith(QStringLiteral("/MVD5HELP.HLP")));
    // No child window: the menus that need one are off, and only the
    // always-on buttons are enabled.
    for (const char *name : {"MenuEdit", "MenuView", "MenuDraw", "MenuFileRetrieve", "MenuFileClose"})
        EXPECT_FALSE(form->MenuAction(name)->isEnabled()) << name;
    for (const char *name : {"MenuFileOpen", "MenuBatch", "MenuWindow", "MenuFileCloseAll"})
        EXPECT_TRUE(form->MenuAction(name)->isEnabled()) << name;
    for (const char *key : {"Project", "Image", "Map", "BatchRecord", "BatchStop", "BatchPlay"})
        EXPECT_TRUE(form->ToolButtonAction(key)->isEnabled()) << key;
    for (const char *key : {"Print", "Cut", "ZoomIn", "Histogram", "Point", "Text"})
        EXPECT_FALSE(form->ToolButtonAction(key)->isEnabled()) << key;
    EXPECT_TRUE(form->Toolbar1()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Toolbar2()->isVisibleTo(form.get()));
    // The status panels are cleared at the end of the start-up.
    EXPECT_EQ(form->StatusPanel("screen")->text(), QString());
    EXPECT_FALSE(form->StatusPanel("batch")->isVisibleTo(form.get()));
    form->close();
}

TEST_F(FormMainTest, MenusAndToolbarsInTheUsersLanguage) {
    const struct {
        const char *language;
        const char *arcView;
        const char *file;
        const char *cutTip;
        const char *series;
    } cases[] = {
        {"English", "Arc&View Shape", "&File", "Cut", "&Series"},
        {"French", "&Forme ArcView", nullptr, nullptr, nullptr},
        {"Spanish", "&Forma ArcView", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        ClearSettingsStore();
        SaveParameter(QStringLiteral("LangName"), QString::fromLatin1(c.language));
        BoxRecorder boxes;
        auto form = makeForm(QStringLiteral("no command"));
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        EXPECT_TRUE(boxes.boxes.isEmpty()) << c.language;
        // Export takes the text of Import's id.
        EXPECT_EQ(form->MenuAction("MenuProcessImportArcViewShape")->text(), QString::fromUtf8(c.arcView));
        EXPECT_EQ(form->MenuAction("MenuProcessExportArcViewShape")->text(), QString::fromUtf8(c.arcView));
        // View > Select and View > Pan > Dynamic too.
        EXPECT_EQ(form->MenuAction("MenuViewSelect")->text(), GetText(9086)) << c.language;
        EXPECT_EQ(form->MenuAction("MenuViewPanDyn")->text(), GetText(9087)) << c.language;
        // Every caption, tooltip and entry is the language's text.
        EXPECT_EQ(form->MenuAction("MenuFile")->text(), GetText(1000)) << c.language;
        EXPECT_EQ(form->MenuAction("MenuHelpAbout")->text(), GetText(1810)) << c.language;
        // A tooltip shows the menu text without its access-key marker.
        EXPECT_EQ(form->ToolButtonAction("Cut")->toolTip(), GetText(1110).remove(u'&')) << c.language;
        EXPECT_EQ(form->ToolButtonAction("Fit")->toolTip(), GetText(1209).remove(u'&')) << c.language;
        for (const MainToolButtonDef &row : MainToolButtons())
            EXPECT_FALSE(form->ToolButtonAction(QString::fromLatin1(row.key))->toolTip().contains(u'&'))
                << c.language << " " << row.key;
        // Help > Contents names its key in the caption; the menu does not
        // show it again, and the key still opens the help.
        EXPECT_TRUE(form->MenuAction("MenuHelpContents")->text().endsWith(QStringLiteral("(F1)"))) << c.language;
        EXPECT_TRUE(form->MenuAction("MenuHelpContents")->shortcut().isEmpty()) << c.language;
        const auto *helpKey = form->findChild<QAction *>(QStringLiteral("MenuHelpContentsKey"));
        ASSERT_NE(helpKey, nullptr);
        EXPECT_EQ(helpKey->shortcut(), QKeySequence(Qt::Key_F1));
        EXPECT_EQ(form->ProcessButton("TORVA")->text(), GetText(1655)) << c.language;
        EXPECT_EQ(form->ProcessItemAction("TORVAStep3")->text(), GetText(1662)) << c.language;
        // Alt and a letter open the menus, never a processing button.
        for (const char *key : {"Series", "Images", "Stats", "Header", "TORVA"})
            EXPECT_TRUE(form->ProcessButton(key)->shortcut().isEmpty()) << c.language << " " << key;
        if (c.file != nullptr) {
            EXPECT_EQ(form->MenuAction("MenuFile")->text(), QString::fromLatin1(c.file));
            EXPECT_EQ(form->ToolButtonAction("Cut")->toolTip(), QString::fromLatin1(c.cutTip));
            EXPECT_EQ(form->ProcessButton("Series")->text(), QString::fromLatin1(c.series));
        } else {
            EXPECT_NE(form->MenuAction("MenuFile")->text(), QStringLiteral("&File")) << c.language;
        }
        form->close();
        DisplayLibrary().Release();
        ProcessLibrary().Release();
    }
}

// At the first-run size, in each language, a refused command's busy text
// reads whole on the status line, in place of the panels (which give their
// room to it), painted at once; a click there stops what runs, as on the
// panels; once the command ends the panels are back. A waiting text too
// long for the line keeps its reason whole.
TEST_F(FormMainTest, TheBusyTextReadsWholeAtTheFirstRunSizeInEachLanguage) {
    int &cancels = DisplayCalls::cancels;
    const ExportStandIns engine(
        DisplayLibrary(), libraries.path(), {{"DisplayRunAwayCancel", StandIn(&DisplayCalls::cancel)}});
    const struct {
        const char *language;
        const char *busy;
        const char *reason;
        const char *holder;
    } cases[] = {
        {"English",
         "Busy: wait for Batch Play to finish, or press Stop",
         ", in use by another command",
         " (tom, process 4242)"},
        {"French",
         "Occupé : attendez la fin de Macro Exécuter, ou appuyez sur Arrêter",
         ", utilisé par une autre commande",
         " (tom, processus 4242)"},
        {"Spanish",
         "Ocupado: espere a que termine Ejecutar Comandos, o pulse Detener",
         ", en uso por otro comando",
         " (tom, proceso 4242)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ClearSettingsStore();
        SaveParameter(QStringLiteral("LangName"), QString::fromLatin1(c.language));
        auto form = makeForm(QStringLiteral("no command"));
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        ASSERT_EQ(form->size(), QSize(600, 420));
        auto *line = qobject_cast<StatusLine *>(form->StatusPanel(kPanelMessage));
        ASSERT_NE(line, nullptr);
        QLabel *notify = form->StatusPanel(kPanelNotify);
        EXPECT_FALSE(line->isVisible());
        {
            const RunningCommand play(QStringLiteral("Batch Play"));
            EXPECT_FALSE(MayStartCommand());
            const QString busy = QString::fromUtf8(c.busy);
            EXPECT_EQ(line->text(), busy);
            EXPECT_TRUE(line->isVisible());
            EXPECT_FALSE(notify->isVisible());
            EXPECT_EQ(line->ShownText(), busy);
            EXPECT_LE(line->fontMetrics().horizontalAdvance(busy), line->contentsRect().width());
            // The line lies inside the window, beside the progress display.
            const QRect inWindow(line->mapTo(form.get(), QPoint(0, 0)), line->size());
            EXPECT_TRUE(form->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.width();
            EXPECT_FALSE(inWindow.intersects(
                QRect(form->ProgressPanel()->mapTo(form.get(), QPoint(0, 0)), form->ProgressPanel()->size())));
            // A window's start empties the panels, not the line.
            ClearStatusPanels();
            EXPECT_EQ(line->text(), busy);
            cancels = 0;
            PressOn(line);
            EXPECT_EQ(cancels, 1);
            // A wait told meanwhile: the file's name gives way, the reason
            // and the holder stay (a holder takes room from the name).
            const QString head = WaitingText(QStringLiteral("|")).section(u'|', 0, 0);
            for (const bool held : {false, true}) {
                const QString waiting = WaitingText(QStringLiteral("/srv/seasons/2024/") + QString(80, u'd') +
                                                        QStringLiteral("/ndvi_maximum_of_the_season_01.img"),
                                                    held ? HolderText({.user = "tom", .pid = 4242}) : QString());
                SetStatusMessage(StatusMessage::Waiting, waiting);
                EXPECT_EQ(line->text(), waiting);
                const QString fitted = line->ShownText();
                EXPECT_TRUE(fitted.endsWith(QString::fromUtf8(c.reason) + (held ? c.holder : "")))
                    << qPrintable(fitted);
                EXPECT_TRUE(fitted.startsWith(head + (held ? QStringLiteral("/") : QStringLiteral("/srv/"))))
                    << qPrintable(fitted);
                EXPECT_TRUE(fitted.contains(QChar(0x2026))) << qPrintable(fitted);
                EXPECT_LE(line->fontMetrics().horizontalAdvance(fitted), line->contentsRect().width());
            }
            SetStatusMessage(StatusMessage::Waiting, QString());
            EXPECT_EQ(line->text(), busy);
        }
        EXPECT_FALSE(line->isVisible());
        EXPECT_TRUE(notify->isVisible());
        EXPECT_EQ(line->text(), QString());
        form->close();
        DisplayLibrary().Release();
        ProcessLibrary().Release();
    }
}

TEST_F(FormMainTest, CaptionLoaderFailureIsReportedOnceAndKeepsTheTexts) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    BoxRecorder boxes;
    LanguageOffset = 30000;  // no text can be fetched at this offset
    LoadFormMainMenu(*form);
    LanguageOffset = 0;
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QStringLiteral("Routine =  Language.LoadFormMainMenu")));
    EXPECT_EQ(form->MenuAction("MenuFile")->text(), QStringLiteral("&File"));
    form->close();
}

TEST_F(FormMainTest, CloseSavesThePlaceByWindowState) {
    const QStringList placeKeys{"MainWinMaximize", "MainWinWidth", "MainWinHeight", "MainWinTop", "MainWinLeft"};
    const struct {
        Qt::WindowState state;
        QStringList expected;  // the five keys after closing
    } cases[] = {
        {Qt::WindowNoState, {"N", "640", "480", "30", "20"}},
        {Qt::WindowMaximized, {"Y", "111", "222", "33", "44"}},
        {Qt::WindowMinimized, {"old", "111", "222", "33", "44"}},
    };
    for (const auto &c : cases) {
        ClearSettingsStore();
        SaveParameter(QStringLiteral("MainWinMaximize"), QStringLiteral("old"));
        SaveParameter(QStringLiteral("MainWinWidth"), QStringLiteral("111"));
        SaveParameter(QStringLiteral("MainWinHeight"), QStringLiteral("222"));
        SaveParameter(QStringLiteral("MainWinTop"), QStringLiteral("33"));
        SaveParameter(QStringLiteral("MainWinLeft"), QStringLiteral("44"));
        auto form = makeForm(QStringLiteral("x"));
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        form->setWindowState(Qt::WindowNoState);
        form->move(20, 30);
        form->resize(640, 480);
        form->setWindowState(c.state);
        FileTypeFilter = QStringLiteral("Image (*.img)|*.img");
        EXPECT_TRUE(form->close());
        QStringList got;
        for (const QString &key : placeKeys) got << stored(key);
        EXPECT_EQ(got, c.expected) << int(c.state);
        EXPECT_EQ(stored(QStringLiteral("FileTypeFilter")), QStringLiteral("Image (*.img)|*.img"));
        EXPECT_FALSE(DisplayLibrary().IsLoaded());
        EXPECT_FALSE(ProcessLibrary().IsLoaded());
    }
}

TEST_F(FormMainTest, FileExitSavesNothingAndReleasesTheLibraries) {
    auto form = makeForm(QStringLiteral("x"));
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    form->move(20, 30);
    form->resize(640, 480);
    FileTypeFilter = QStringLiteral("Image (*.img)|*.img");
    form->ExitProgram();
    EXPECT_FALSE(form->isVisible());
    for (const char *key :
         {"MainWinMaximize", "MainWinWidth", "MainWinHeight", "MainWinTop", "MainWinLeft", "FileTypeFilter"})
        EXPECT_EQ(stored(QString::fromLatin1(key)), QStringLiteral("<none>")) << key;
    EXPECT_FALSE(DisplayLibrary().IsLoaded());
    EXPECT_FALSE(ProcessLibrary().IsLoaded());
}

TEST_F(FormMainTest, StoredPlaceIsRestored) {
    SaveParameter(QStringLiteral("MainWinWidth"), QStringLiteral("700"));
    SaveParameter(QStringLiteral("MainWinHeight"), QStringLiteral("500"));
    SaveParameter(QStringLiteral("MainWinMaximize"), QStringLiteral("y"));  // lower case: not maximized
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    EXPECT_EQ(form->size(), QSize(700, 500));
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    form->close();
    ClearSettingsStore();
    SaveParameter(QStringLiteral("MainWinMaximize"), QStringLiteral("Y"));
    auto maximized = makeForm(QStringLiteral("x"));
    maximized->Startup();
    EXPECT_TRUE(maximized->windowState() & Qt::WindowMaximized);
    maximized->close();
}

// A library that cannot be loaded ends the start-up before the splash: its
// message shows in a box, or, while the preferences switch the request mode
// on (no one may be there to close a box), as one line on the standard error.
TEST_F(FormMainTest, MissingDisplayLibraryEndsTheProgramWithTheMessage) {
    const QString message = QStringLiteral("Unable to load libmvd5.so.  Error # ");
    const QScopedValueRollback keepPreferences(Preferences);
    for (const bool requestMode : {false, true}) {
        SCOPED_TRACE(requestMode ? "request mode" : "no request mode");
        ClearSettingsStore();
        QTemporaryDir requests;
        if (requestMode) {
            SaveParameter(QStringLiteral("ComPolling"), QStringLiteral("Y"));
            SaveParameter(QStringLiteral("ComInput"), requests.path());
            SaveParameter(QStringLiteral("ComOutput"), requests.path());
        }
        BoxRecorder boxes;
        LibraryDirectory noDisplay(/*withDisplay=*/false);
        auto form = std::make_unique<FormMain>(QStringLiteral(MVP5_PATH), noDisplay.path(), QString());
        testing::internal::CaptureStderr();
        const FormMain::StartupResult result = form->Startup();
        const QStringList lines = QString::fromLocal8Bit(testing::internal::GetCapturedStderr()).split(u'\n');
        EXPECT_EQ(result, FormMain::StartupResult::EndProgram);
        const QStringList reported = lines.filter(QStringLiteral("libmvd5.so"));
        if (requestMode) {
            EXPECT_TRUE(boxes.boxes.empty());
            ASSERT_EQ(reported.size(), 1) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(reported[0].startsWith(message)) << reported[0].toStdString();
        } else {
            EXPECT_TRUE(reported.isEmpty()) << lines.join(u'\n').toStdString();
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("ERROR"));
            EXPECT_TRUE(boxes.boxes[0].text.startsWith(message));
            // The loader's own explanation follows directly.
            EXPECT_GT(boxes.boxes[0].text.size(), message.size());
            EXPECT_FALSE(boxes.boxes[0].text.contains(QStringLiteral("Routine")));
        }
        EXPECT_EQ(splashes, 0);  // the start-up ended before the splash
        EXPECT_FALSE(DisplayLibrary().IsLoaded());
        EXPECT_FALSE(ProcessLibrary().IsLoaded());
    }
}

TEST_F(FormMainTest, CommandLineRunsThroughTheDispatcher) {
    QString function;
    QString parameters;
    bool preloadedDuringRun = false;
    // The dispatcher runs the handler of the command's record with its call:
    // the record and the command line's parameter text.
    const SeamGuard handler = handlerRunner.replace([&](FormMain &, const CommandCall &call) {
        function = call.name();
        parameters = call.parameters;
        preloadedDuringRun = ParamsPreloaded;
    });
    {
        BoxRecorder boxes;
        auto form = makeForm(QStringLiteral("File Open Image, \"rain.img, , \""));
        form->Startup();
        EXPECT_EQ(function, QStringLiteral("File Open Image"));
        EXPECT_EQ(parameters, QStringLiteral("rain.img, , "));
        EXPECT_TRUE(preloadedDuringRun);
        EXPECT_FALSE(ParamsPreloaded);
        EXPECT_EQ(splashes, 0);
        EXPECT_TRUE(boxes.boxes.isEmpty());
        form->close();
    }
    {
        BoxRecorder boxes;
        auto form = makeForm(QStringLiteral("Fly Away, \"x\""));
        form->Startup();
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Unable to execute command-line function\r\nFly Away, \"x\""));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("veldra51"));  // start-up went on
        EXPECT_FALSE(ParamsPreloaded);
        form->close();
    }
    {
        BoxRecorder boxes;
        function.clear();
        auto form = makeForm(QStringLiteral(",File Open Image"));
        form->Startup();
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_TRUE(function.isEmpty());
        EXPECT_EQ(splashes, 0);
        form->close();
    }
}

TEST_F(FormMainTest, StoredThresholdsGoToTheLoadedProcessingLibrary) {
    const struct {
        const char *lower, *upper, *percent;
        bool reported;
    } cases[] = {
        {"10", "200", "60", false},  // sent and accepted
        {"0", "0", "50", false},     // nothing sent
        {"10", "5", "50", true},     // refused before anything is sent
    };
    for (const auto &c : cases) {
        ClearSettingsStore();
        SaveParameter(QStringLiteral("StaLower"), QString::fromLatin1(c.lower));
        SaveParameter(QStringLiteral("StaUpper"), QString::fromLatin1(c.upper));
        SaveParameter(QStringLiteral("StaPercent"), QString::fromLatin1(c.percent));
        BoxRecorder boxes;
        auto form = makeForm(QStringLiteral("x"));
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        EXPECT_EQ(!boxes.boxes.isEmpty(), c.reported) << c.lower << "," << c.upper << "," << c.percent;
        form->close();
    }
}

TEST_F(FormMainTest, CompilingShowsTheSplashAndKeepsTheLibraries) {
    auto form = makeForm(QStringLiteral("compiling"));
    form->Startup();
    EXPECT_EQ(splashes, 1);
    form->close();
    EXPECT_TRUE(DisplayLibrary().IsLoaded());
    EXPECT_TRUE(ProcessLibrary().IsLoaded());
}

// The splash box of the start-up, once it is shown.
static FormAbout *shownSplash() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *about = qobject_cast<FormAbout *>(widget); about != nullptr && about->isVisible()) return about;
    return nullptr;
}

// The start-up waits for its splash box and the main window takes no input
// meanwhile; the window manager's close request for the main window during
// that wait ends the splash and then the program (it used to be dropped),
// and a click on the splash lets the main window take input again.
TEST_F(FormMainTest, StartupSplashHoldsTheMainWindowButNotItsCloseRequest) {
    enum class Act { CloseRequest, ClickSplash };
    // The program's own splash box.
    const SeamGuard splash = splashBox.replace({});
    for (const Act act : {Act::CloseRequest, Act::ClickSplash}) {
        ClearSettingsStore();
        FormMain form(QStringLiteral(MVP5_PATH), libraries.path(), QString());
        bool mainTookInput = true;
        bool acted = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            FormAbout *splash = shownSplash();
            if (splash == nullptr || acted) return;
            acted = true;
            watch.stop();
            mainTookInput = form.isEnabled();
            if (act == Act::CloseRequest) {
                // Sent as the window system sends it, not through QWindow::close().
                window_input::close(form);
            } else {
                QMouseEvent press(QEvent::MouseButtonPress,
                                  QPointF(10, 10),
                                  QPointF(10, 10),
                                  Qt::LeftButton,
                                  Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(splash, &press);
            }
        });
        watch.start(10);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
        EXPECT_TRUE(acted);
        EXPECT_FALSE(mainTookInput);
        EXPECT_EQ(shownSplash(), nullptr);
        if (act == Act::CloseRequest) {
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(stored(QStringLiteral("MainWinMaximize")), QStringLiteral("N"));
            EXPECT_FALSE(DisplayLibrary().IsLoaded());
        } else {
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.isEnabled());
            EXPECT_TRUE(form.close());
        }
    }
}

// Without the splash the main window shows while the start-up still goes
// on (the libraries, the request mode, the command line). A close request
// that reaches it then, in French as in English, closes it: one that comes
// between two steps once the step it came in ends, one that comes while the
// command line's command runs as any command's would. Its shutdown runs and
// the start-up goes no further, so that nothing the start-up would load or
// start outlives the closed window.
TEST_F(FormMainTest, ACloseRequestDuringTheStartupClosesTheWindow) {
    const struct {
        const char *language;
        const char *commandLine;  // empty: the request comes at the first event pass after the show
    } cases[] = {
        {"French", ""},
        {"English", ""},
        {"French", "File Open Image, \"rain.img, , \""},
    };
    for (const auto &c : cases) {
        const QString label = QString::fromLatin1(c.language) + u'/' + QLatin1String(c.commandLine);
        ClearSettingsStore();
        SaveParameter(QStringLiteral("LangName"), QString::fromLatin1(c.language));
        SaveParameter(QStringLiteral("ShowSplashScreen"), QStringLiteral("N"));
        int requestModeStarts = 0;
        const SeamGuard requestMode = communicationsInit.replace([&] { ++requestModeStarts; });
        auto form = makeForm(QString::fromLatin1(c.commandLine));
        bool sent = false;
        const auto closeRequest = [&] {
            sent = true;
            // Sent as the window system sends it.
            window_input::close(*form);
        };
        // The command line's command sends it; without one, the start-up.
        const SeamGuard runner = handlerRunner.replace([&](FormMain &, const CommandCall &) { closeRequest(); });
        QTimer watch;
        if (*c.commandLine == '\0') {
            QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
                if (sent || !form->isVisible()) return;
                watch.stop();
                closeRequest();
            });
            watch.start(0);
        }
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running) << qPrintable(label);
        ASSERT_TRUE(sent) << qPrintable(label);
        EXPECT_EQ(splashes, 0) << qPrintable(label);
        EXPECT_FALSE(form->isVisible()) << qPrintable(label);
        EXPECT_EQ(stored(QStringLiteral("MainWinMaximize")), QStringLiteral("N")) << qPrintable(label);
        EXPECT_FALSE(DisplayLibrary().IsLoaded()) << qPrintable(label);
        EXPECT_FALSE(ProcessLibrary().IsLoaded()) << qPrintable(label);
        // The request mode starts before the command line's command, so
        // that requests are answered while it runs; without one, the close
        // came first.
        EXPECT_EQ(requestModeStarts, *c.commandLine == '\0' ? 0 : 1) << qPrintable(label);
        // Closed for good: a later request finds nothing left to refuse.
        EXPECT_TRUE(form->close()) << qPrintable(label);
    }
}

// The window system's close request may come at any pass of the start-up's
// events: while the window menus are set, during the splash, as the request
// mode starts, while the command line's command runs, or just as the
// start-up ends. Queued as the window system queues it, it closes the
// window every time, by the end of the start-up or at the event loop's
// first pass; no later step of the start-up begins, and nothing the
// start-up loads outlives the window.
TEST_F(FormMainTest, ACloseRequestAtAnyPassOfTheStartupEndsTheProgram) {
    // Each step lets events run, as the splash's wait and a command do.
    const auto lettingEventsRun = [] {
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    };
    // A step that starts while a close request waits: the start-up went
    // further than the request let it.
    QStringList startedAfterTheClose;
    const auto step = [&](FormMain &form, const char *name) {
        if (form.ClosePending()) startedAfterTheClose << QString::fromLatin1(name);
        lettingEventsRun();
    };
    const SeamGuard splash = splashBox.replace([&](FormMain &form) { step(form, "splash"); });
    const SeamGuard runner =
        handlerRunner.replace([&](FormMain &form, const CommandCall &) { step(form, "command line"); });
    FormMain *starting = nullptr;
    const SeamGuard requestMode = communicationsInit.replace([&] { step(*starting, "request mode"); });
    for (const char *commandLine : {"", "File Open Image, \"rain.img, , \""}) {
        for (int at = 1;; ++at) {
            const QString label = QStringLiteral("pass %1 of \"%2\"").arg(at).arg(QLatin1String(commandLine));
            ClearSettingsStore();
            auto form = makeForm(QString::fromLatin1(commandLine));
            starting = form.get();
            startedAfterTheClose.clear();
            int passes = 0;
            bool sent = false;
            QTimer pass;
            QObject::connect(&pass, &QTimer::timeout, &pass, [&] {
                if (!form->isVisible() || ++passes != at) return;
                sent = true;
                window_input::close<QWindowSystemInterface::AsynchronousDelivery>(*form);
            });
            pass.start(0);
            ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running) << qPrintable(label);
            pass.stop();
            if (!sent) {
                // The start-up let events run fewer times.
                EXPECT_TRUE(form->isVisible()) << qPrintable(label);
                EXPECT_TRUE(form->close()) << qPrintable(label);
                EXPECT_GT(at, 2) << qPrintable(label);
                break;
            }
            EXPECT_TRUE(startedAfterTheClose.isEmpty()) << qPrintable(label + u' ' + startedAfterTheClose.join(u','));
            // The event loop's first pass, as the program's main() starts it.
            QCoreApplication::processEvents();
            EXPECT_FALSE(form->isVisible()) << qPrintable(label);
            EXPECT_FALSE(form->ClosePending()) << qPrintable(label);
            EXPECT_FALSE(DisplayLibrary().IsLoaded()) << qPrintable(label);
            EXPECT_FALSE(ProcessLibrary().IsLoaded()) << qPrintable(label);
        }
    }
}

TEST_F(FormMainTest, ToolbarVisibilityRules) {
    SaveParameter(QStringLiteral("ShowButtonBar"), QStringLiteral("yes"));
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    // At start-up the exact "Y" is needed.
    EXPECT_FALSE(form->Toolbar1()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Toolbar2()->isVisibleTo(form.get()));
    // The preferences dialog's rule reads the first letter.
    form->ApplyVisualPreferences();
    EXPECT_TRUE(form->Toolbar1()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Toolbar2()->isVisibleTo(form.get()));
    Preferences.ShowButtonBar = QStringLiteral("Y");
    Preferences.ShowToolProcess = QStringLiteral("N");
    form->SetToolbars();
    EXPECT_TRUE(form->Toolbar1()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Toolbar2()->isVisibleTo(form.get()));
    Preferences.ShowStatusBar = QStringLiteral("n");
    form->ApplyVisualPreferences();
    EXPECT_FALSE(form->statusBar()->isVisibleTo(form.get()));
    form->close();
}

TEST_F(FormMainTest, ButtonsFollowTheWindowType) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    const auto enabled = [&](const char *key) { return form->ToolButtonAction(key)->isEnabled(); };
    form->ButtonBarUpdate(QStringLiteral("Text"));
    for (const char *key : {"Print", "Cut", "Copy", "Paste"}) EXPECT_TRUE(enabled(key)) << key;
    for (const char *key : {"Redraw", "ZoomIn", "ColorTable", "Point", "Text"}) EXPECT_FALSE(enabled(key)) << key;
    form->ButtonBarUpdate(QStringLiteral("Map"));
    for (const char *key : {"Print", "Cut", "Point", "Rectangle"}) EXPECT_TRUE(enabled(key)) << key;
    for (const char *key : {"Fit", "Pan", "Histogram"}) EXPECT_FALSE(enabled(key)) << key;
    form->ButtonBarUpdate(QStringLiteral("Data"));
    EXPECT_TRUE(enabled("Print"));
    EXPECT_FALSE(enabled("Copy"));
    form->close();
}

TEST_F(FormMainTest, ButtonsAndItemsRunTheirMenuHandlers) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    QStringList ran;
    // The records run are noted; the toolbar's own buttons' records run
    // their handlers, which hand on to the menu items' records.
    const SeamGuard runner = handlerRunner.replace([&ran](FormMain &f, const CommandCall &call) {
        ran << QString::fromLatin1(call.record->control);
        if (QByteArray(call.record->control).startsWith("Toolbar")) RunRecordHandler(f, call);
    });
    const auto click = [&](const char *key) { form->ToolButtonAction(QString::fromLatin1(key))->trigger(); };
    // Without a window the buttons that act on the current one run their
    // menu items (enabled here as over an image window).
    form->ButtonBarUpdate(QStringLiteral("Image"));
    click("Map");
    click("Histogram");
    click("ColorTable");
    form->ProcessItemAction(QStringLiteral("TORVAStep3"))->trigger();
    form->MenuAction(QStringLiteral("MenuEditCut"))->trigger();
    EXPECT_EQ(ran,
              (QStringList{"ToolbarMap",
                           "MenuFileOpenMap",
                           "ToolbarHistogram",
                           "MenuViewGraphHistogram",
                           "ToolbarColorTable",
                           "MenuToolsEditLUT",
                           "MenuProcessTorvaImage",
                           "MenuEditCut"}));
    // With a child window the Map button adds the map to it.
    const SeamGuard executor = WindowExecutor::standIn.replace([](FormSub &, const CommandCall &) { return true; });
    form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
    ran.clear();
    click("Map");
    EXPECT_EQ(ran, (QStringList{"ToolbarMap", "MenuFileRetrieveMap"}));
    form->close();
}

TEST_F(FormMainTest, UnbuiltItemsAnswerNotImplemented) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    BoxRecorder boxes;
    form->MenuAction(QStringLiteral("MenuProcessReproject"))->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Message"));
    form->close();
}

TEST_F(FormMainTest, HistogramButtonOpensAGraphOfTheCurrentImage) {
    QString function;
    QString parameters;
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    // The command each window is handed.
    const SeamGuard executor = WindowExecutor::standIn.replace([&](FormSub &, const CommandCall &call) {
        function = call.name();
        parameters = call.parameters;
        return true;
    });
    // The button's record runs its handler.
    const SeamGuard runner = handlerRunner.replace(RunRecordHandler);
    FormSub *image = form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
    image->commandList().ListFunctions = {QStringLiteral("File Open Image\t/data/ndvi1.img,,grey.clr,0,0,0,0")};
    image->setDisplayId(5);
    WindowCurrent = 5;
    form->ButtonBarUpdate(QStringLiteral("Image"));
    form->ToolButtonAction(QStringLiteral("Histogram"))->trigger();
    EXPECT_EQ(function, QStringLiteral("View Graph Histogram"));
    EXPECT_EQ(parameters, QStringLiteral("/data/ndvi1.img"));
    EXPECT_EQ(form->registry().SubWinCount, 2);
    // Window 5 is no window of the display engine: closing it would leave
    // the engine's error pending for the next test.
    image->setDisplayId(0);
    form->close();
}

TEST_F(FormMainTest, StatusBarClickCancelsTheDisplayEngine) {
    int &cancels = DisplayCalls::cancels;
    cancels = 0;
    const ExportStandIns engine(
        DisplayLibrary(), libraries.path(), {{"DisplayRunAwayCancel", StandIn(&DisplayCalls::cancel)}});
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    for (const bool runs : {false, true}) {
        std::optional<RunningCommand> running;
        if (runs) running.emplace(QStringLiteral("File Open Map"));
        for (const char *key : {"screen", "notify"}) {
            QLabel *panel = form->StatusPanel(QString::fromLatin1(key));
            PressOn(panel);
        }
        // Nothing runs: nothing is asked to stop.
        EXPECT_EQ(cancels, runs ? 2 : 0);
    }
    form->close();
}

// The display engine holds the progress sink of the status bar it was
// handed at start-up; it is taken back before the library may go on a
// close, and whenever the window is destroyed, so that no later drawing
// writes into a status bar that is gone.
TEST_F(FormMainTest, TheProgressSinkIsTakenBackWhenTheWindowGoes) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        int &setups = DisplayCalls::setups;
        int &releases = DisplayCalls::releases;
        setups = releases = 0;
        const ExportStandIns engine(
            DisplayLibrary(), libraries.path(), {{"DisplayRunAwaySetup", StandIn(&DisplayCalls::setup)}});
        auto form = makeForm(QStringLiteral("x"));
        form->Startup();
        EXPECT_EQ(setups, 1);
        EXPECT_EQ(releases, 0);
        if (closed) {
            form->close();
            EXPECT_EQ(releases, 1);
        }
        form.reset();
        EXPECT_GE(releases, 1);
    }
}

namespace {

// A map of 20,000 small squares named F0, F1, ... in rows of 200, F0 at
// the bottom left.
QString writeLargeMap(const QTemporaryDir &dir) {
    QByteArray bna;
    bna.reserve(20000 * 64);
    for (int k = 0; k < 20000; ++k) {
        const QByteArray x0 = QByteArray::number(k % 200), y0 = QByteArray::number(k / 200);
        const QByteArray x1 = x0 + ".8", y1 = y0 + ".8";
        bna += "\"F" + QByteArray::number(k) + "\",\"\",5\r\n" + x0 + ',' + y0 + "\r\n" + x1 + ',' + y0 + "\r\n" + x1 +
               ',' + y1 + "\r\n" + x0 + ',' + y1 + "\r\n" + x0 + ',' + y0 + "\r\n";
    }
    QFile file(dir.filePath(QStringLiteral("squares.bna")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bna);
    return file.fileName();
}

// Whether the selected engine window holds the feature.
bool featureKept(int k) {
    qint16 x = 0, y = 0;
    return MVD5(GetFileFeatureCenter)("", QByteArray("F" + QByteArray::number(k)).constData(), &x, &y) != 0;
}

// Whether the selected engine window is placed: a map window without an
// image is placed by its first map once that map is read.
bool windowPlaced() {
    float latitude = 0, longitude = 0;
    return MVD5(GetImageLatLong)(0, 0, &latitude, &longitude) != 0;
}

// Opens the map in a new window of the form while the user clicks the
// status bar at the display engine's first look at the events (the picture
// is disabled while the map loads) at which `now` holds. That moment does
// not depend on how fast the machine reads or draws. `clicked` tells
// whether the click came.
FormSub *openMapClickingStop(FormMain &form, const QString &map, const std::function<bool()> &now, bool &clicked) {
    clicked = false;
    QTimer click;
    click.setInterval(0);
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (clicked) return;
        FormSub *busy = form.windowMenu().activeFormSub();
        if (busy == nullptr || busy->MapBox()->isEnabled() || !now()) return;
        clicked = true;
        QLabel *panel = form.StatusPanel(QStringLiteral("notify"));
        PressOn(panel);
    });
    click.start();
    CurrentFunction = QStringLiteral("File Open Map");
    CurrentParameters = map + QStringLiteral(",12,0,12,0");  // outlined and filled in one colour
    FormSub *sub = form.OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
    click.stop();
    return sub;
}

}  // namespace

// A click while the map is read ends its loading with nothing of it drawn
// or kept, as quietly as a stopped drawing.
TEST_F(FormMainTest, AStatusBarClickDuringALargeMapsReadKeepsNothingOfIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString map = writeLargeMap(dir);
    BoxRecorder boxes;
    auto form = makeForm(QStringLiteral("x"));
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    bool clicked = false;
    FormSub *sub = openMapClickingStop(
        *form, map, [] { return true; }, clicked);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(clicked) << "no look at the events while the map was read";
    EXPECT_TRUE(boxes.boxes.isEmpty()) << qPrintable(boxes.boxes.value(0).text);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
    EXPECT_EQ(form->registry().SubWinCount, 1);
    EXPECT_TRUE(sub->MapBox()->isEnabled());
    EXPECT_FALSE(featureKept(0));
    EXPECT_FALSE(windowPlaced());
    form->close();
}

TEST_F(FormMainTest, AStatusBarClickStopsALargeMapAfterTheCurrentFeature) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString map = writeLargeMap(dir);
    BoxRecorder boxes;
    auto form = makeForm(QStringLiteral("x"));
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    form->resize(900, 700);
    form->ProgressPanel()->clear();

    // The user clicks the status bar while the map is being drawn: once it
    // was read and has placed the window.
    bool clicked = false;
    FormSub *sub = openMapClickingStop(*form, map, windowPlaced, clicked);

    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(clicked) << "no look at the events while the map was drawn";
    // Quietly: no message, no engine error, the window kept and free again.
    EXPECT_TRUE(boxes.boxes.isEmpty()) << qPrintable(boxes.boxes.value(0).text);
    EXPECT_EQ(MVD5(mvdErrorOK)(), 1);
    EXPECT_EQ(form->registry().SubWinCount, 1);
    EXPECT_TRUE(sub->MapBox()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The features drawn before the click and the one being drawn are kept,
    // shown filled; the rest was neither drawn nor kept.
    ASSERT_TRUE(featureKept(0));
    int drawn = 1;  // the stored features are F0 .. F(drawn - 1)
    for (int step = 16384; step > 0; step /= 2)
        if (drawn + step <= 20000 && featureKept(drawn + step - 1)) drawn += step;
    EXPECT_LT(drawn, 20000);
    EXPECT_FALSE(featureKept(drawn));
    EXPECT_FALSE(featureKept(19999));
    qint16 x = 0, y = 0;
    ASSERT_EQ(MVD5(GetFileFeatureCenter)("", "F0", &x, &y), 1);
    const QImage stopped = sub->MapBox()->Picture().copy();
    const QRgb fill = stopped.pixel(x, y) | 0xFF000000;
    EXPECT_NE(fill, qRgb(255, 255, 255));

    // The window stays usable: the map retrieved again is drawn whole.
    CurrentFunction = QStringLiteral("File Retrieve Map");
    CurrentParameters = map + QStringLiteral(",12,0,12,0");
    sub->LabelBox(CommandCallOf(CurrentFunction, CurrentParameters));
    EXPECT_FALSE(sub->LastRunFailed());
    EXPECT_TRUE(boxes.boxes.isEmpty()) << qPrintable(boxes.boxes.value(0).text);
    EXPECT_TRUE(featureKept(19999));
    ASSERT_EQ(MVD5(GetFileFeatureCenter)("", "F19999", &x, &y), 1);
    EXPECT_EQ(stopped.pixel(x, y) | 0xFF000000, qRgb(255, 255, 255));
    EXPECT_EQ(sub->MapBox()->Picture().pixel(x, y) | 0xFF000000, fill);
    form->close();
}

TEST_F(FormMainTest, PointerOverTheEmptyClientAreaClearsThePanels) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    form->StatusPanel(QStringLiteral("geo"))->setText(QStringLiteral("-1.50, 12.35"));
    form->StatusPanel(QStringLiteral("notify"))->setText(QStringLiteral("Kayes=12.5"));
    QWidget *client = form->mdiArea()->viewport();
    QMouseEvent move(QEvent::MouseMove,
                     QPointF(5, 5),
                     client->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton,
                     Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    EXPECT_EQ(form->StatusPanel(QStringLiteral("geo"))->text(), QString());
    EXPECT_EQ(form->StatusPanel(QStringLiteral("notify"))->text(), QString());
    form->close();
}

TEST_F(FormMainTest, PanelsShowFeatureNamesAsTheyRead) {
    auto form = makeForm(QStringLiteral("x"));
    form->Startup();
    const QString names[] = {
        QStringLiteral("<b>Kayes</b>"), QStringLiteral("<img src=\"x.png\">"), QStringLiteral("Mopti & Gao")};
    for (const QString &name : names) {
        const QString shown = name + QStringLiteral("=12.5");
        StatusFeature(name, {name}, {12.5f}, 1);
        QLabel *notify = form->StatusPanel(QStringLiteral("notify"));
        EXPECT_EQ(notify->text(), shown);
        EXPECT_EQ(notify->textFormat(), Qt::PlainText);
    }
    for (const char *key : {"screen", "image", "geo", "value", "batch", "notify"})
        EXPECT_EQ(form->StatusPanel(QString::fromLatin1(key))->textFormat(), Qt::PlainText) << key;
    form->close();
}

// While the processing window shows, the main window takes no input: a
// click on its status line during a wait for a held file stops nothing, and
// the window goes on saying what it waits for. The window's Cancel ends the
// wait; the command never says "Done", and the file keeps its content byte
// for byte.
TEST_F(FormMainTest, DuringAWaitInTheProcessingWindowTheStatusLineStopsNothing) {
    static constexpr CommandRecord kChangeValue{.name = "Process Header Change Value"};
    SeriesFolder series;
    series.image("held.img", {1, 2, 3});
    const QString image = series.path("held.img");
    const QByteArray before = series.bytes("held.img");
    FlockHolder holder(QFile::encodeName(image).toStdString());
    ASSERT_TRUE(holder.held());
    BoxRecorder boxes;
    auto form = makeForm(QStringLiteral("x"));
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    const ProgramHoldWaits program;
    bool clicked = false;
    bool waitedOn = false;
    QString reason;
    QStringList shown;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        FormProcess *run = FormProcess::Showing();
        if (run == nullptr) return;
        shown << run->picProgress->ShownText();
        if (run->RunCondition() == FormProcess::Condition::Finished) {
            run->ButtonCancel->click();
        } else if (HoldWaitUnderWay() && !clicked) {
            clicked = true;
            EXPECT_FALSE(form->isEnabled());
            QLabel *panel = form->StatusPanel(QStringLiteral("geo"));
            PressOn(panel);
        } else if (clicked && run->lblWaiting->isVisible()) {
            // The wait went on after the click, long enough to say what
            // for (about a second), and the window says it.
            waitedOn = true;
            reason = run->lblWaiting->Text();
            run->ButtonCancel->click();
        }
    });
    user.start();
    bool done = false;
    {
        // The command runs as its handler runs it.
        const RunningCommand running(QStringLiteral("Process Header Change Value"));
        done = RunProcessWindow(form.get(),
                                {.record = &kChangeValue, .parameters = image + QStringLiteral(", TITLE, Changed")});
    }
    user.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(waitedOn);
    EXPECT_EQ(reason, WaitingText(image, HolderText({.user = engine::user_name(::geteuid()), .pid = holder.pid()})));
    EXPECT_FALSE(done);
    EXPECT_FALSE(shown.contains(QStringLiteral("Done"))) << shown.join(u'|').toStdString();
    EXPECT_EQ(series.bytes("held.img"), before);
    EXPECT_TRUE(boxes.boxes.isEmpty()) << qPrintable(boxes.boxes.value(0).text);
    EXPECT_TRUE(form->isEnabled());
    form->close();
}

// A click while a command runs reaches the loaded display engine; one
// while nothing runs asks nothing of it.
TEST_F(FormMainTest, StatusBarClickReachesTheLoadedDisplayEngine) {
    auto form = makeForm(QStringLiteral("x"));
    ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    auto called = reinterpret_cast<decltype(&::DisplayRunAwayCalled)>(DisplayLibrary().Resolve("DisplayRunAwayCalled"));
    auto clear = reinterpret_cast<decltype(&::DisplayRunAwayClear)>(DisplayLibrary().Resolve("DisplayRunAwayClear"));
    ASSERT_NE(called, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(called(), 0);
    form->StatusBarClick();
    EXPECT_EQ(called(), 0);
    {
        const RunningCommand running(QStringLiteral("File Open Map"));
        form->StatusBarClick();
        EXPECT_NE(called(), 0);
    }
    clear();
    EXPECT_EQ(called(), 0);
    form->close();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
