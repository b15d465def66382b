// The click handlers of the main window's menu items and of its procedures
// without a menu item: each takes its command's parameters through
// SelectOptions and hands the command on (a new child window, the active
// child window, the processing run window, a dialog, a program started on
// the side) or acts itself. Most follow one of a few fixed patterns, kept as
// a table; the others are written out. A handler whose target is not part
// of this build is not registered, so the main window answers it with
// NotImplemented.
//
// Also here: the parent menus' click handlers that set which items are
// enabled when the menu opens.
#pragma once

#include "projects/process_engine.h"

#include <QString>
#include <QStringList>

#include <functional>

class FormMain;

struct MenuHandlerSeams {
    // The processing library's calls for the run window.
    ProcessEngine engine;
    // Shows the run window for the current command and returns when it has
    // closed (the program shows FormProcess modally).
    std::function<void(FormMain &, const ProcessEngine &)> runProcessWindow;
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

// Registers every handler of this build on `form` and connects the parent
// menus' enabling. Seams left empty take the program's own behaviour.
void InstallMenuHandlers(FormMain &form, MenuHandlerSeams seams = {});

// The handler names of the dispatcher's table that this build answers with
// NotImplemented, because their target arrives with a later part.
const QStringList &HandlersArrivingLater();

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
