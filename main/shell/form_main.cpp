#include "shell/form_main.h"

#include "batch/batch_menu.h"
#include "batch/request_mode.h"
#include "commands/command_call.h"
#include "commands/current_command.h"
#include "commands/input_gate.h"
#include "commands/project_state.h"
#include "commands/running_call.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/running_command.h"
#include "core/settings_store.h"
#include "core/status_panels.h"
#include "core/stored_threshold.h"
#include "display/mvd5_calls.h"
#include "projects/torva_runner.h"
#include "shell/form_about.h"
#include "shell/form_toolbars.h"
#include "shell/language_captions.h"
#include "shell/menu_table.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/status_progress.h"
#include "shell/toolbar_icons.h"
#include "shell/toolbar_table.h"
#include "shell/window_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <exception>
#include <utility>

namespace {

constexpr qint16 kTextHelpFile = 8860;

bool firstLetterYes(const QString &text) { return text.left(1).toUpper() == QLatin1String("Y"); }

// The record of menu item (or procedure) `control`; null when none has it.
const CommandRecord *record(const char *control) { return FindCommandByControl(QString::fromLatin1(control)); }

// Whether `command` is the Batch menu's Stop.
bool isStop(const CommandRecord *command) { return command != nullptr && command->run == &Plain<MenuBatchClose>; }

// Takes the progress sink of the status bar back from the display engine.
void releaseProgressSink() {
    if (const auto setup = MVD5(DisplayRunAwaySetup)) setup(nullptr);
}

}  // namespace

FormMain::FormMain(QString programFile, QString programDirectory, QString commandLine)
    : programFile_(std::move(programFile)),
      programDirectory_(std::move(programDirectory)),
      commandLine_(std::move(commandLine)),
      registry_(this) {
    setObjectName(QStringLiteral("FormMain"));
    QApplication::setWindowIcon(ProgramIcon());
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0x8f, 0x9c, 0xa8));
    mdi_->viewport()->setMouseTracking(true);
    mdi_->viewport()->installEventFilter(this);
    setCentralWidget(mdi_);
    windowMenu_ = new WindowMenu(mdi_, registry_, bars_.actions, bars_.menus, this);
    BuildMenus(*this, bars_);
    if (QMenu *window = bars_.menus.value(QStringLiteral("MenuWindow")))
        connect(window, &QMenu::aboutToShow, windowMenu_, &WindowMenu::MenuWindow_Click);
    BuildToolbars(*this, bars_);
    buildStatusBar();
}

StatusPanels FormMain::Panels() {
    const QPointer<FormMain> self(this);
    return {[self](const QString &key, const QString &text) {
                if (self) self->SetPanelText(key, text);
            },
            [self](const QString &key, bool visible) {
                if (self) self->SetPanelVisible(key, visible);
            }};
}

FormMain::~FormMain() {
    // The display engine keeps the progress sink it was handed, which lives
    // in this window's status bar: a drawing after the window went (another
    // main window's, a test's) would write through it.
    releaseProgressSink();
    // Child windows that are still open go with the main window without
    // calling back into a registry that is being destroyed.
    for (QMdiSubWindow *w : mdi_->subWindowList()) delete w;
}

// ---------------------------------------------------------------------------
// Building the window

void FormMain::buildStatusBar() {
    StatusBarParts parts = BuildStatusBar(statusBar(), this);
    bars_.panels = std::move(parts.panels);
    bars_.progress = parts.progress;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

FormMain::StartupResult FormMain::Startup() {
    try {
        setWindowTitle(VersionCaption(programFile_));
        QCoreApplication::processEvents();
        InitParameters();
        LoadPreferences();
        ApplyVisualPreferences();
        SetToolbars();
        LoadParameters();
        SetLanguageOffset(Preferences.LangName);
        LoadFormMainMenu(*this);
        LoadFunctionNames();
        placeFromSettings();
        // From the moment the window shows it takes close requests; one that
        // comes while a step of the start-up runs is kept until that step
        // ends, and the start-up goes no further. Whatever ends the start-up
        // ends this too.
        show();
        const MainClose::Steps steps(close_, true);
        EnableWindowMenus(QStringLiteral("NONE"));
        ButtonBarUpdate(QStringLiteral("NONE"));
        if (close_.StepEnded()) return StartupResult::Running;
        // The working directory stays the one the program was started in
        // (until a project is opened, which makes its own folder the working
        // one): on this platform the program's own directory is an install
        // folder, and relative paths on the command line mean what the user
        // typed.
        helpFile_ = QDir(programDirectory_).filePath(GetText(kTextHelpFile));
        Killmvd5();
        Killmvp5();
        const LibraryLoadResult loaded = LoadProgramLibraries(programDirectory_, DisplayLibrary(), ProcessLibrary());
        if (!loaded.ok) {
            ReportLibraryLoadFailure(loaded.message);
            return StartupResult::EndProgram;
        }
        ApplyStoredThreshold();
        registry_.Reset();
        if (const auto setup = MVD5(DisplayRunAwaySetup)) setup(bars_.progress->sink());
        // A close request that came while the libraries loaded ends the
        // program before the splash shows.
        if (close_.StepEnded()) return StartupResult::Running;
        SplashDone = false;
        if (ShowSplashAtStartup(commandLine_, Preferences.ShowSplashScreen)) showSplash();
        SplashDone = true;
        // A close request that came while the splash was up ends the program
        // here, before the command line runs.
        if (close_.StepEnded()) return StartupResult::Running;
        // Before the command line: a request that comes while its command
        // runs is served once it has ended, or refused within its limit
        // while the command waits on the user (a held file that only Cancel
        // ends, a box).
        CommunicationsInit();
        if (close_.StepEnded()) return StartupResult::Running;
        {
            // The command line's command closes the window as any command
            // does ("File Exit"); the start-up then ends with it.
            const MainClose::Steps command(close_, false);
            runCommandLine();
        }
        // A close request kept while the command ran ends the start-up here.
        if (close_.StepEnded() || close_.Done()) return StartupResult::Running;
        ClearStatusPanels();
        statusBar()->update();
    } catch (const std::exception &e) {
        SplashDone = true;
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MDIForm.Load"));
    }
    // A request that came during the last steps (or their report).
    close_.StepEnded();
    return StartupResult::Running;
}

void FormMain::placeFromSettings() {
    QRect place(MainWinLeft, MainWinTop, MainWinWidth, MainWinHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        place = PlaceOnScreen(place, screen->virtualGeometry());
    move(place.topLeft());
    resize(place.size());
    if (MainWinMaximize == QLatin1String("Y")) setWindowState(windowState() | Qt::WindowMaximized);
}

void FormMain::showSplash() {
    if (*splashBox) {
        splashBox(*this);
        return;
    }
    // The start-up waits for the splash, and the main window takes no input
    // meanwhile; it is disabled rather than blocked by a modal box, since the
    // toolkit drops the window manager's close request to a window a modal
    // box blocks.
    setEnabled(false);
    FormAbout about(this, programDirectory_);
    about.setModal(false);
    about.setEnabled(true);
    QEventLoop wait;
    QObject::connect(&about, &QDialog::finished, &wait, &QEventLoop::quit);
    about.show();
    wait.exec();
    setEnabled(true);
}

void FormMain::runCommandLine() {
    if (commandLine_.isEmpty()) return;
    const std::optional<CommandLineCommand> command = SplitCommandLine(commandLine_);
    if (!command) return;
    // The handler is handed the command line's parameter text; while the
    // values are preloaded its dialog takes them from it instead of asking.
    ParamsPreloaded = true;
    bool known = false;
    try {
        known = RunMenuCommand(DispatchedCall(command->function, command->parameters));
    } catch (...) {
        ParamsPreloaded = false;
        throw;
    }
    if (!known) ErrorMessage(CommandLineUnknownMessage(commandLine_));
    ParamsPreloaded = false;
}

void FormMain::CommunicationsInit() {
    if (*communicationsInit)
        communicationsInit();
    else
        setWindowTitle(QString::fromLatin1(kApplicationTitle));
}

void FormMain::closeEvent(QCloseEvent *event) {
    const MainClose::Hold hold = close_.Ask();
    if (hold == MainClose::Hold::None) {
        event->setAccepted(close_.Done() || shutDown());
        return;
    }
    // Put off: the splash, when it is up, ends at once (a processing window
    // closes once its run has returned, MainClose).
    if (hold == MainClose::Hold::StartupStep)
        for (FormAbout *about : findChildren<FormAbout *>(Qt::FindDirectChildrenOnly)) about->reject();
    event->ignore();
}

bool FormMain::shutDown() {
    // The project window first: its display windows refuse to close while
    // it is open, and it may ask to save the project. The editors that show
    // beside the main window go with it; the program would otherwise run on
    // without its main window. Each asks what its own close asks; one that
    // stays keeps the program.
    if (!CloseProject()) {
        close_.Refused();
        return false;
    }
    mdi_->closeAllSubWindows();
    if (registry_.SubWinCount > 0 || !mdi_->subWindowList().isEmpty() || !CloseOtherWindows(this)) {
        close_.Refused();
        return false;
    }
    try {
        MainWindowState state = MainWindowState::Normal;
        if (isMinimized())
            state = MainWindowState::Minimized;
        else if (isMaximized())
            state = MainWindowState::Maximized;
        // "File Exit" ends the program without saving anything.
        if (!close_.Exiting()) {
            for (const auto &[key, value] : PlaceKeysToSave(state, QRect(pos(), size()))) SaveParameter(key, value);
            SaveParameter(QStringLiteral("FileTypeFilter"), FileTypeFilter);
        }
        // Before the library may go: one that stays loaded must not keep a
        // sink in a status bar that is going.
        releaseProgressSink();
        Killmvd5();
        Killmvp5();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("FormMain.MDIForm_Unload"), QString::fromUtf8(e.what()), MessageIcon::None);
    }
    // A window that has closed serves no request.
    for (RequestMode *requests : findChildren<RequestMode *>()) requests->Stop();
    close_.CarriedOut();
    return true;
}

bool FormMain::BatchRun(const QString &file) { return PlayBatchFile(file, kBatchPlaying); }

void FormMain::ExitProgram() { close_.Exit(); }

void FormMain::Killmvd5() {
    if (!MayReleaseLibraries(commandLine_)) return;
    DisplayLibrary().Release();
}

void FormMain::Killmvp5() {
    if (!MayReleaseLibraries(commandLine_)) return;
    ProcessLibrary().Release();
}

// ---------------------------------------------------------------------------
// Menus, toolbars and status bar

void FormMain::ConnectCommands() {
    // What the user starts goes through the gate as the command of its
    // record, refused while another command runs.
    const auto connectTo = [this](QAction *action, const char *control) {
        if (action == nullptr) return;
        disconnect(action, &QAction::triggered, this, nullptr);
        // A click or key on its item or button passes the input gate as
        // the command too (Stop, say, while a play runs).
        const CommandRecord *command = record(control);
        GateAsCommand(*action, command != nullptr ? command->id : CommandId::None);
        connect(action, &QAction::triggered, this, [this, command] {
            const CommandCall call{.record = command};
            // Stop (the Batch menu's and the toolbar's) is what the busy
            // text names: while a command runs it stops that command at
            // once, as a click on the status line does; otherwise it is
            // the Batch menu's Stop of a recording.
            const bool stopsRunning = isStop(command) && CommandRunning();
            StartUserCommand(call, [&] {
                if (stopsRunning)
                    StopRunningCommand();
                else
                    RunHandler(call);
            });
        });
    };
    for (const MenuItemDef &row : MainMenuItems()) {
        QAction *action = bars_.actions.value(QString::fromLatin1(row.name));
        // A menu that holds items runs nothing of its own when clicked.
        if (action == nullptr || action->menu() != nullptr) continue;
        connectTo(action, row.name);
    }
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items)
            connectTo(bars_.processItems.value(QString::fromLatin1(item.key)), item.menuItem);
    for (const MainToolButtonDef &row : MainToolButtons())
        connectTo(bars_.toolActions.value(QString::fromLatin1(row.key)), row.command);
}

void FormMain::RunHandler(const CommandCall &call) {
    if (!*handlerRunner || call.record == nullptr || !call.record->runnable()) {
        NotImplemented();
        return;
    }
    const RunningCall running(call, CommandName(call.record));
    handlerRunner(*this, call);
}

bool FormMain::RunMenuCommand(const CommandCall &call) {
    SaveParametersPressed = false;
    const CommandRecord *command = call.record;
    if (command == nullptr) return false;
    if (command->line != nullptr)
        command->line(call);
    else
        RunHandler(call);
    return true;
}

void FormMain::EnableWindowMenus(const QString &state) {
    EnableWindowItems(bars_, state.toUpper() == QLatin1String("OPEN"));
    QCoreApplication::processEvents();
}

void FormMain::ButtonBarUpdate(const QString &windowType) { EnableButtonsFor(bars_, windowType); }

QList<QPointer<FormSub>> FormMain::SubWindows() const {
    QList<QPointer<FormSub>> windows;
    for (qint16 n = 1; n <= registry_.SubWinCount; ++n) windows.append(registry_.SubWinList(n));
    return windows;
}

void FormMain::SetDrawLegendEnabled(bool enabled) {
    if (QAction *action = bars_.actions.value(QStringLiteral("MenuDrawLegend"))) action->setEnabled(enabled);
}

void FormMain::ApplyVisualPreferences() {
    const bool bars = firstLetterYes(Preferences.ShowButtonBar);
    bars_.toolbar1->setVisible(bars);
    bars_.toolbar2->setVisible(bars);
    statusBar()->setVisible(firstLetterYes(Preferences.ShowStatusBar));
}

void FormMain::SetToolbars() {
    const bool bars = Preferences.ShowButtonBar == QLatin1String("Y");
    bars_.toolbar1->setVisible(bars && Preferences.ShowToolIcons == QLatin1String("Y"));
    bars_.toolbar2->setVisible(bars && Preferences.ShowToolProcess == QLatin1String("Y"));
}

void FormMain::SetPanelText(const QString &key, const QString &text) {
    if (auto *line = qobject_cast<StatusLine *>(bars_.panels.value(key)))
        line->SetMessage(text);
    else if (QLabel *panel = bars_.panels.value(key))
        panel->setText(text);
}

void FormMain::SetPanelVisible(const QString &key, bool visible) {
    if (QLabel *panel = bars_.panels.value(key)) panel->setVisible(visible);
}

void FormMain::StatusBarClick() {
    // The processing window holds the main window: its Cancel is the way.
    if (!isEnabled()) return;
    StopRunningCommand();
}

// The one stop of the command that runs, and how long it lasts:
// core/running_command.h.
bool FormMain::StopRunningCommand() { return ::StopRunningCommand(); }

bool FormMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == statusBar() || watched == bars_.progress ||
                                                      bars_.panels.key(qobject_cast<QLabel *>(watched)).size() > 0)) {
        StatusBarClick();
        return true;  // one click, one cancel request: the press goes no further
    }
    if (event->type() == QEvent::MouseMove && watched == mdi_->viewport()) ClearStatusPanels();
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Child windows

FormSub *FormMain::CreateSubWindow() {
    auto *form = new FormSub(this);
    mdi_->addSubWindow(form);
    const qint16 width = Preferences.SubWinWidth > 0 ? Preferences.SubWinWidth : qint16(250);
    const qint16 height = Preferences.SubWinHeight > 0 ? Preferences.SubWinHeight : qint16(250);
    form->SetClientSize(QSize(width, height));
    // Each window opens below and to the right of the one registered before
    // it, back at the edge when it would pass the client area.
    int left = 0;
    int top = 0;
    if (FormSub *previous = registry_.SubWinList(registry_.SubWinCount)) {
        const int step =
            style()->pixelMetric(QStyle::PM_TitleBarHeight) + style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        left = previous->x() + step;
        top = previous->y() + step;
        const QSize area = mdi_->viewport()->size();
        if (top + form->height() > area.height()) top = 0;
        if (left + form->width() > area.width()) left = 0;
    }
    form->move(left, top);
    if (firstLetterYes(Preferences.SubWinMaximize) && !ProjectOpen)
        form->showMaximized();
    else
        form->show();
    return form;
}

FormSub *FormMain::OpenSub(const CommandCall &call, bool show) {
    FormSub *created = nullptr;
    qint16 number = 0;
    if (!registry_.SubWinNew(created, number)) {
        try {
            ErrorMessage(GetText(kTextNoNewWindow), QStringLiteral("FormMain.OpenSub"));
        } catch (const LanguageError &e) {
            ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.OpenSub"));
        }
        return nullptr;
    }
    // The registry and the command let events run: the user may close the
    // new window by its title bar's button meanwhile. A closed window is
    // left alone (it goes once its command is done).
    const QPointer<FormSub> form(created);
    if (form && show) {
        form->show();
        mdi_->setActiveSubWindow(form);
    }
    if (form) form->LabelBox(call);
    if (!form || form->Unloaded()) return nullptr;
    // A window whose first command failed (an image that could not be
    // read, say) would stay behind empty: it goes, the failure reported.
    if (form->LastRunFailed()) {
        form->Discard();
        return nullptr;
    }
    return form;
}

FormSub *FormMain::ProjectNewWindow() {
    FormSub *form = nullptr;
    qint16 number = 0;
    if (registry_.SubWinNew(form, number)) return form;
    try {
        ErrorMessage(GetText(kTextNoNewWindow), QStringLiteral("FormMain.SubWinNew"));
    } catch (const LanguageError &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.SubWinNew"));
    }
    return nullptr;
}
