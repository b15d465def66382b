// FormMain: the main window of veldra51.
//
// An MDI main window with the menus and the two toolbars built from their
// tables, the keyed status-bar panels, and the registry of child windows.
// Startup runs the whole start-up in its fixed order; closing the window
// runs the shutdown (saves the place and the file-type filter, releases the
// libraries).
//
// Every menu item, shortcut and toolbar button runs the handler of its
// record in the command table, found once when the program's links connect
// it (ConnectCommands), through the gate of what the user starts
// (commands/user_command.h); an item whose record is a placeholder answers
// with NotImplemented. The dispatcher RunMenuCommand runs the call of a
// batch line, the command line or a request, whose record came with it. The
// layers below are called directly; the handlers (menu_handlers.h), the
// request mode, which the program's links keep, and the splash box are
// reached through the three seams below.
#pragma once

#include "core/seam.h"
#include "core/status_panels.h"
#include "display/form_sub.h"
#include "projects/form_project.h"
#include "shell/main_close.h"
#include "shell/main_window_bars.h"
#include "shell/subwin_registry.h"
#include "shell/window_menu_actions.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class StatusProgress;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

class FormMain;

// The request mode's CommunicationsInit: starts or stops the polling from
// the preferences and sets the main window's final caption. The program's
// links keep the request mode and bind it; while it is empty the caption is
// the application title alone.
inline Seam<std::function<void()>> communicationsInit;

// The splash box at start-up; while it is empty the About box shows, the
// main window taking no input until it closes.
inline Seam<std::function<void(FormMain &)>> splashBox{kCallersOwnPart};

// How a record's handler runs: handed the main window and the call, it runs
// the handler of the call's record with that window (the program's links
// bind RunRecordHandler, shell/menu_handlers.h). While it is empty every
// command answers NotImplemented.
using HandlerRunner = std::function<void(FormMain &form, const CommandCall &call)>;
inline Seam<HandlerRunner> handlerRunner;

class FormMain : public QMainWindow, public SubWinRegistryHost, public FormSubHost, public ProjectHost {
    Q_OBJECT
public:
    // `programDirectory`: where the program file and its libraries are;
    // `commandLine`: the program's command line as one text.
    FormMain(QString programFile, QString programDirectory, QString commandLine);
    ~FormMain() override;

    enum class StartupResult { Running, EndProgram };
    // The start-up, in its fixed order. EndProgram when a library could not
    // be loaded (ReportLibraryLoadFailure has reported it): the program must
    // end now, with kLibraryLoadFailedStatus.
    StartupResult Startup();

    // --- Child-window registry -------------------------------------------
    SubWinRegistry &registry() { return registry_; }
    // A new child window that runs `call`; null when none could be made,
    // when its command failed (the window is closed again) or when it was
    // closed while its command ran.
    FormSub *OpenSub(const CommandCall &call, bool show = true);
    bool SubWinKill(qint16 number) override { return registry_.SubWinKill(number); }
    bool ExistFormSub() const { return registry_.ExistFormSub(); }
    qint16 getWindowCurrent() const { return registry_.getWindowCurrent(); }

    // --- The project window's host ------------------------------------------
    QMdiArea *ProjectArea() override { return mdi_; }
    // A registered display window for the project grid; a failure is
    // reported as OpenSub reports it.
    FormSub *ProjectNewWindow() override;

    // --- Menus, toolbars, status bar --------------------------------------
    void EnableWindowMenus(const QString &state) override;
    void ButtonBarUpdate(const QString &windowType) override;
    // A child window's data map with a legend switches Draw Legend.
    void SetDrawLegendEnabled(bool enabled) override;
    QList<QPointer<FormSub>> SubWindows() const override;
    // A child window's "Batch Play": plays the file through the batch
    // runtime's play loop (PlayBatchFile).
    bool BatchRun(const QString &file) override;
    void ApplyVisualPreferences();
    void SetToolbars();

    // The action of menu item (or menu) `name`, of main-toolbar button
    // `key`, of processing-toolbar entry `key`; the processing button `key`.
    QAction *MenuAction(const QString &name) const { return bars_.actions.value(name); }
    QAction *ToolButtonAction(const QString &key) const { return bars_.toolActions.value(key); }
    QAction *ProcessItemAction(const QString &key) const { return bars_.processItems.value(key); }
    QToolButton *ProcessButton(const QString &key) const { return bars_.processButtons.value(key); }
    QToolBar *Toolbar1() const { return bars_.toolbar1; }
    QToolBar *Toolbar2() const { return bars_.toolbar2; }
    QMdiArea *mdiArea() const { return mdi_; }

    // --- Running commands ----------------------------------------------------
    // One way in for the user, one for the program:
    //  - the user: a menu item, its shortcut, a processing-toolbar entry or a
    //    main-toolbar button runs the record it was given by ConnectCommands
    //    through the gate (StartUserCommand, commands/user_command.h), which
    //    refuses it while another command runs;
    //  - the program (a step of a running command, a menu's enabling as it
    //    opens, and through the dispatcher RunMenuCommand a played line of a
    //    batch file or a request, or the command line): RunHandler, which
    //    asks nothing.
    //
    // Gives every menu item, shortcut, processing-toolbar entry and
    // main-toolbar button the record of the command it runs, found now in
    // the command table (bound by then): a click runs that record through
    // the gate. The program's links call it (InstallMenuHandlers); until then
    // the menus and buttons run nothing. Called again, it connects them
    // afresh.
    void ConnectCommands();
    // Runs the handler of the call's record with the call (handlerRunner),
    // or NotImplemented where the record is missing or not runnable (a
    // placeholder). The handler runs as a command (commands/running_call.h):
    // a command the user starts meanwhile is refused. Asks nothing itself: a
    // running command's own calls come here too.
    void RunHandler(const CommandCall &call);
    // The dispatcher of a played line or the command line: clears
    // SaveParametersPressed and runs the call's record, whose parameter text
    // (and failure) the line gave: its line handler where it has one, else
    // its handler (RunHandler). True when the call has a record (also a
    // placeholder's); false, running nothing, for a name that no record has.
    // A failure inside the handler is not caught here. Asks nothing: the
    // lines of a running play are that command's own calls, and the request
    // mode starts a request only when no command runs.
    bool RunMenuCommand(const CommandCall &call);

    // Status panels by key.
    // The core's status texts going to this window's panels while it lives
    // (the program binds them at start-up).
    StatusPanels Panels();
    void SetPanelText(const QString &key, const QString &text);
    void SetPanelVisible(const QString &key, bool visible);
    QLabel *StatusPanel(const QString &key) const { return bars_.panels.value(key); }
    // Where the display engine draws its progress.
    StatusProgress *ProgressPanel() const { return bars_.progress; }
    // A click on any status panel: the user's stop of what runs
    // (StopRunningCommand). While the processing window shows, the main
    // window is disabled and the click does nothing: that window's Cancel
    // stops its command.
    void StatusBarClick();
    // The user's stop (a click on the status line, the Batch menu's or the
    // toolbar's Stop while a command runs): the display engine's drawing
    // stops at once, and so do a running TORVA step and a wait for a held
    // file; a play or debug halts once its command has returned. While no
    // command runs it asks nothing and answers false. The stop lasts until
    // the outermost command ends (core/running_command.h).
    bool StopRunningCommand();

    // --- Window menu -------------------------------------------------------
    WindowMenu &windowMenu() { return *windowMenu_; }

    // Starts or stops the request mode from the preferences and sets the
    // final caption (communicationsInit).
    void CommunicationsInit();

    // True while a close request waits: for the running command, for a
    // dialog or message box to be answered, for a step of the start-up.
    bool ClosePending() const { return close_.Pending(); }
    // The main window's close (shell/main_close.h).
    MainClose &mainClose() { return close_; }

    // "File Exit": closes the main window the normal way (a child window may
    // refuse, and the program then goes on) and releases the libraries;
    // nothing is saved, neither the window's place nor the file filter.
    void ExitProgram();

    // --- Printing ------------------------------------------------------------
    // The printer of this run: the system's default printer when there is
    // one, else none until File > Print > Setup chooses one (or a PDF file).
    QPrinter &Printer();
    // The active child window on one page: a "Text" window its text, any
    // other its picture `PrintWidth` inches wide, centred, after its
    // parameters are gathered for `call`. Without a child window text 8600;
    // failures under "FormMain.PrintCurrent".
    void PrintCurrent(const CommandCall &call);
    // Every child window's picture on one page, in its place on the screen
    // and framed in black, the main area `PrintWidth` inches wide, after its
    // parameters are gathered for `call`. Without a child window text 8599;
    // failures under "FormMain.PrintAll".
    void PrintAll(const CommandCall &call);
    // The printer dialog on this run's printer; Cancel changes nothing.
    void PrintSetup();

    // --- Libraries -----------------------------------------------------------
    void Killmvd5();
    void Killmvp5();

    const QString &HelpFile() const { return helpFile_; }
    const QString &commandLine() const { return commandLine_; }
    const QString &programDirectory() const { return programDirectory_; }

protected:
    // Closing the main window ends the program. The close is asked of the
    // window's close state (shell/main_close.h), which puts it off while a
    // step of the start-up, a command or a box holds it (the splash then
    // ends at once, a run window closes once its run returns) and carries
    // it out when that ends: the project, the child windows and the windows
    // of their own beside it (the colour-table and legend editors, each
    // asking what its own close asks) close, then the shutdown runs. A
    // window that stays open keeps the program.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Creates a child window in the MDI area, sized and placed.
    FormSub *CreateSubWindow() override;

private:
    void buildStatusBar();
    void placeFromSettings();
    // Carries the close out: closes the project, the child windows and the
    // other windows of the program, then runs the shutdown; false when a
    // window stays open.
    bool shutDown();
    void runCommandLine();
    void showSplash();
    FormSub *printedWindow() const;

    QString programFile_;
    QString programDirectory_;
    QString commandLine_;
    SubWinRegistry registry_;
    QMdiArea *mdi_ = nullptr;
    MainWindowBars bars_;
    WindowMenu *windowMenu_ = nullptr;
    QString helpFile_;
    std::unique_ptr<QPrinter> printer_;
    // Declared last: it watches the window, and goes first.
    MainClose close_{this};
};
