// The handlers of the main window's commands: the "run" and "line" columns
// of the command table (shell/command_table.cpp). Each takes its command's
// parameters through SelectOptions, which hands back the gathered call, and
// hands that call on (a new child window, the active child window, the
// processing run window, a dialog, a program started on the side) or acts
// itself. A handler runs with the main window whose menu item, toolbar
// button or dispatcher chose it.
//
// Also here: how the table's handlers run on a main window.
#pragma once

#include "commands/command_call.h"
#include "commands/command_record.h"

class FormMain;

// Runs the handler of the call's record with `form` as its main window: the
// main window's handlerRunner, which the program's links bind. The main
// window answers a placeholder with NotImplemented itself.
void RunRecordHandler(FormMain &form, const CommandCall &call);

// Connects the menu items, shortcuts and toolbar buttons of `form` to the
// records they run (FormMain::ConnectCommands), and the parent menus'
// enabling to theirs, as they open.
void InstallMenuHandlers(FormMain &form);

namespace handlers {

// Handlers that several commands share.
void newWindow(const CommandCall &call);            // parameters, then a new child window
void windowCommand(const CommandCall &call);        // a child window ("No window to use."), parameters,
                                                    // then the active child window runs it
void windowSaveCommand(const CommandCall &call);    // the same, "No window to save!"
void windowCommandEvents(const CommandCall &call);  // windowCommand, pending events first
void windowTool(const CommandCall &call);           // windowCommand, the mouse tool reset first
void mapDrawing(const CommandCall &call);           // windowCommand unless the map exists and is not
                                                    // appended to ("Map already exists!")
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
// The toolbar's own buttons, on the current window: Map retrieves a map
// into it (opens one without it), Histogram graphs its image's histogram
// and Color Table edits its colour table (each asks as its menu item does
// without a window).
void toolbarMap(const CommandCall &call);
void toolbarHistogram(const CommandCall &call);
void toolbarColourTable(const CommandCall &call);

// The parent menus: which of their items are enabled when they open.
void fileMenu(const CommandCall &call);
void editMenu(const CommandCall &call);
void viewMenu(const CommandCall &call);
void drawMenu(const CommandCall &call);
void drawLegendMenu(const CommandCall &call);
void windowMenu(const CommandCall &call);

// The Window menu's items.
void windowCascade(const CommandCall &call);
void windowTileHorizontally(const CommandCall &call);
void windowTileVertically(const CommandCall &call);
void windowArrange(const CommandCall &call);
void windowSelect(const CommandCall &call);
void windowDefine(const CommandCall &call);

}  // namespace handlers
