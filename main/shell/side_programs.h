// The programs that the main program starts on the side: the program of
// "File Run", the statistics viewer of the preferences, and the desktop's
// viewer of the help file. Each is started and left to run on its own.
#pragma once

#include "core/seam.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The program and its arguments of a "File Run" text: the whole text when it
// names an existing file, else the longest start of it that ends before a
// blank and names an existing file (the rest split into arguments, quotes
// kept together), else a leading quoted text; a file name is never split
// at its blanks.
std::pair<QString, QStringList> SplitProgramText(const QString &text);

// Starts a program on the side; false with `error` ("Unable to start" and
// the program) when it cannot start. While the starter is empty the program
// starts detached, and the statistics viewer starts watched
// (StartWatchedViewer); tests replace it.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments, QString *error)>;
inline Seam<ProgramStarter> programStarter{kCallersOwnPart};
bool StartProgram(const QString &program, const QStringList &arguments, QString *error);

// "File Run": starts the program of `text` (SplitProgramText) with its
// arguments; refused while a request is served. A failure is reported under
// "FormMain.MenuFileRun_Click".
void RunProgramText(const QString &text);

// Starts the statistics viewer (the preference StatsApplication, nothing
// when it is empty) on `file`; while a request is served it is not started,
// and that is no failure; a viewer that cannot start is reported under
// `routine`. One that starts but cannot open the file is told once when it
// has ended (StartWatchedViewer).
void StartStatisticsViewer(const QString &file, const QString &routine);

// The "Process Stats" follow-up: starts the statistics viewer with the
// statistics file when the preferences ask for it (OpenStatsAppl exactly
// "Y", a viewer named, the file not a spreadsheet).
void LoadStatistics();

// Opens the help file `file` with the desktop's viewer; a plain message says
// when it is not there or cannot be opened (routine "MenuHelpContents.Click"
// for a failure). While the viewer is empty the desktop opens the file;
// tests replace it (true: opened).
using HelpViewer = std::function<bool(const QString &file)>;
inline Seam<HelpViewer> helpViewer{kCallersOwnPart};
void OpenHelpFile(const QString &file);
