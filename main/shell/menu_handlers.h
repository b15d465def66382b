// The handlers of the main window's commands: the "run" and "line" columns
// of the command table (shell/command_table.cpp). Each takes its command's
// parameters through SelectOptions and hands the command on (a new child
// window, the active child window, the processing run window, a dialog, a
// program started on the side) or acts itself. A handler runs with the main
// window whose menu item, toolbar button or dispatcher chose it.
//
// Also here: the registration of the table's handlers on a main window, and
// the dispatcher RunMenuCommand that runs the command a batch line, the
// command line or a request names.
#pragma once

#include "commands/command_call.h"
#include "commands/command_record.h"
#include "core/process_engine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class FormMain;

struct MenuHandlerSeams {
    // The processing library's calls for the run window.
    ProcessEngine engine;
    // Shows the run window for the current command and returns when it has
    // closed (the program shows FormProcess modally): true when the command
    // ran to its end without failure.
    std::function<bool(FormMain &, const ProcessEngine &, const CommandCall &)> runProcessWindow;
    // Starts a program on the side; false with `error` when it cannot start.
    std::function<bool(const QString &program, const QStringList &arguments, QString *error)> startProgram;
    // The display engine's OptionConvertColors; the three texts may be
    // changed in place. On failure: false with the engine's message and
    // routine.
    std::function<bool(QString &lut, QString &palette, QString &colourTable, QString *message, QString *routine)>
        convertColors;
    // Starts or stops the request mode (CommunicationsInit).
    std::function<void(FormMain &)> communicationsInit;
    // Opens the help file with the desktop's viewer; false when it cannot.
    std::function<bool(const QString &file)> openHelpFile;
};

// Registers on `form` the handler of every built command of the table under
// its menu item (or procedure) name, and connects the parent menus'
// enabling. A command not built yet is left out, so the main window answers
// it with NotImplemented. Seams left empty take the program's own behaviour.
void InstallMenuHandlers(FormMain &form, MenuHandlerSeams seams = {});

// The program's parts of two seams, reaching the handlers installed last:
// the header export opens its workbooks in the statistics viewer, and the
// parameter dialog's Help button opens the help viewer.
void OpenInStatisticsViewer(const QString &file, const QString &routine);
void OpenHelpContents(int helpContext);

// The dispatcher: clears SaveParametersPressed, finds the record that `name`
// names (DispatchCommand) and runs its line handler, or else its menu
// item's handler on `form`, handing it the call of that record with the
// parameter text (and failure) of `played`: a played line's own. True when
// the name is known (also when its command is not built yet); false,
// running nothing, otherwise. A failure inside the handler is not caught
// here.
bool RunMenuCommand(FormMain &form, const QString &name, const CommandCall &played = {});

// The program and its arguments of a "File Run" text: the whole text when it
// names an existing file, else the longest start of it that ends before a
// blank and names an existing file (the rest split into arguments, quotes
// kept together), else a leading quoted text; a file name is never split
// at its blanks.
std::pair<QString, QStringList> SplitProgramText(const QString &text);

// The "Process Stats" follow-up: starts the statistics viewer with the
// statistics file when the preferences ask for it (OpenStatsAppl exactly
// "Y", a viewer named, the file not a spreadsheet).
void LoadStatistics(const MenuHandlerSeams &seams);

// Starts the statistics viewer (the preference StatsApplication, nothing
// when it is empty) on `file`; refused while a request is served; a failure
// is reported under `routine`.
void StartStatisticsViewer(const MenuHandlerSeams &seams, const QString &file, const QString &routine);

namespace handlers {

// Handlers that several commands share.
void newWindow(const CommandCall &call);            // parameters, then a new child window
void windowCommand(const CommandCall &call);        // a child window ("No window to use."), parameters,
                                                    // then the active child window runs it
void windowSaveCommand(const CommandCall &call);    // the same, "No window to save!"
void windowCommandEvents(const CommandCall &call);  // windowCommand, pending events first
void windowTab(const CommandCall &call);            // windowCommand, name and parameters joined by a TAB
void windowTool(const CommandCall &call);           // windowTab, the mouse tool reset first
void mapDrawing(const CommandCall &call);           // windowTab unless the map exists and is not appended
                                                    // to ("Map already exists!")
void panStep(const CommandCall &call);              // no parameters; nothing without an image window
void typedZoom(const CommandCall &call);            // windowTool on an image or bitmap window only
void runProcess(const CommandCall &call);           // parameters, then the processing run window
void runStatistics(const CommandCall &call);        // runProcess, then the statistics viewer
void runTorva(const CommandCall &call);             // parameters, then the TORVA runner
void newGraphWindow(const CommandCall &call);       // parameters, the active child window restored
                                                    // from maximized, then a new child window
void linkedGraph(const CommandCall &call);          // a new graph window linked with the active one

// Handlers of one command each.
void fileNewBitmap(const CommandCall &call);
void fileNewText(const CommandCall &call);
void fileClose(const CommandCall &call);
void fileCloseAll(const CommandCall &call);
void fileSaveProject(const CommandCall &call);
void fileNewProject(const CommandCall &call);
void fileOpenProject(const CommandCall &call);
void windowAdd(const CommandCall &call);  // the open project's "New": its grid
void printCurrent(const CommandCall &call);
void printAll(const CommandCall &call);
void printSetup(const CommandCall &call);
void fileRun(const CommandCall &call);
void fileExit(const CommandCall &call);
void importOrbLuts(const CommandCall &call);
void torvaAutomaticA(const CommandCall &call);
void torvaAutomatic(const CommandCall &call);
void processHeaderEdit(const CommandCall &call);  // a played line at once, else the header editor
void viewSelect(const CommandCall &call);
void viewZoomFeature(const CommandCall &call);
void toolsImageInfo(const CommandCall &call);
void toolsToolbars(const CommandCall &call);
void toolsOptions(const CommandCall &call);
void helpContents(const CommandCall &call);
void helpAbout(const CommandCall &call);
void optionsCommunications(const CommandCall &call);
void optionsDefineWindowSize(const CommandCall &call);
void optionsDisplay(const CommandCall &call);
void optionsLanguage(const CommandCall &call);
void optionsProject(const CommandCall &call);
void checkMemory(const CommandCall &call);

// The parent menus: which of their items are enabled when they open.
void fileMenu(const CommandCall &call);
void editMenu(const CommandCall &call);
void viewMenu(const CommandCall &call);
void drawMenu(const CommandCall &call);
void drawLegendMenu(const CommandCall &call);
void processStatsMenu(const CommandCall &call);
void windowMenu(const CommandCall &call);

// The Window menu's items.
void windowCascade(const CommandCall &call);
void windowTileHorizontally(const CommandCall &call);
void windowTileVertically(const CommandCall &call);
void windowArrange(const CommandCall &call);
void windowSelect(const CommandCall &call);
void windowDefine(const CommandCall &call);

}  // namespace handlers
