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
// item's handler on `form`. True when the name is known (also when its
// command is not built yet); false, running nothing, otherwise. A failure
// inside the handler is not caught here.
bool RunMenuCommand(FormMain &form, const QString &name);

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
void newWindow(const CommandRecord &command);            // parameters, then a new child window
void windowCommand(const CommandRecord &command);        // a child window ("No window to use."), parameters,
                                                         // then the active child window runs it
void windowSaveCommand(const CommandRecord &command);    // the same, "No window to save!"
void windowCommandEvents(const CommandRecord &command);  // windowCommand, pending events first
void windowTab(const CommandRecord &command);            // windowCommand, name and parameters joined by a TAB
void windowTool(const CommandRecord &command);           // windowTab, the mouse tool reset first
void mapDrawing(const CommandRecord &command);           // windowTab unless the map exists and is not appended
                                                         // to ("Map already exists!")
void panStep(const CommandRecord &command);              // no parameters; nothing without an image window
void typedZoom(const CommandRecord &command);            // windowTool on an image or bitmap window only
void runProcess(const CommandRecord &command);           // parameters, then the processing run window
void runStatistics(const CommandRecord &command);        // runProcess, then the statistics viewer
void runTorva(const CommandRecord &command);             // parameters, then the TORVA runner
void newGraphWindow(const CommandRecord &command);       // parameters, the active child window restored
                                                         // from maximized, then a new child window
void linkedGraph(const CommandRecord &command);          // a new graph window linked with the active one

// Handlers of one command each.
void fileNewBitmap(const CommandRecord &command);
void fileNewText(const CommandRecord &command);
void fileClose(const CommandRecord &command);
void fileCloseAll(const CommandRecord &command);
void fileSaveProject(const CommandRecord &command);
void fileNewProject(const CommandRecord &command);
void fileOpenProject(const CommandRecord &command);
void windowAdd(const CommandRecord &command);  // the open project's "New": its grid
void printCurrent(const CommandRecord &command);
void printAll(const CommandRecord &command);
void printSetup(const CommandRecord &command);
void fileRun(const CommandRecord &command);
void fileExit(const CommandRecord &command);
void importOrbLuts(const CommandRecord &command);
void torvaAutomaticA(const CommandRecord &command);
void torvaAutomatic(const CommandRecord &command);
void processHeaderEdit(const CommandRecord &command);  // a played line at once, else the header editor
void viewSelect(const CommandRecord &command);
void viewZoomFeature(const CommandRecord &command);
void toolsImageInfo(const CommandRecord &command);
void toolsToolbars(const CommandRecord &command);
void toolsOptions(const CommandRecord &command);
void helpContents(const CommandRecord &command);
void helpAbout(const CommandRecord &command);
void optionsCommunications(const CommandRecord &command);
void optionsDefineWindowSize(const CommandRecord &command);
void optionsDisplay(const CommandRecord &command);
void optionsLanguage(const CommandRecord &command);
void optionsProject(const CommandRecord &command);
void checkMemory(const CommandRecord &command);

// The parent menus: which of their items are enabled when they open.
void fileMenu(const CommandRecord &command);
void editMenu(const CommandRecord &command);
void viewMenu(const CommandRecord &command);
void drawMenu(const CommandRecord &command);
void drawLegendMenu(const CommandRecord &command);
void processStatsMenu(const CommandRecord &command);
void windowMenu(const CommandRecord &command);

// The Window menu's items.
void windowCascade(const CommandRecord &command);
void windowTileHorizontally(const CommandRecord &command);
void windowTileVertically(const CommandRecord &command);
void windowArrange(const CommandRecord &command);
void windowSelect(const CommandRecord &command);
void windowDefine(const CommandRecord &command);

}  // namespace handlers
