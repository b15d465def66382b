// Batch files on disk: loading one into a new level of the line store and
// saving the current level. A batch file is a text file of command lines;
// indentation, blank lines and "#" comments are dropped on loading, and a
// line that holds a comma but does not end with a double quote continues on
// the following lines.
#pragma once

#include <QString>
#include <QStringList>

// The logical lines of a file's raw lines (line ends already removed).
QStringList BatchLogicalLines(const QStringList &rawLines);
// The same, with for each raw line whether it was read as Latin-1; gives in
// `latin1` for each logical line whether a raw line of it was.
QStringList BatchLogicalLines(const QStringList &rawLines, const QList<bool> &rawLatin1, QList<bool> &latin1);

// Loads path when it names an existing file; otherwise (an empty path too)
// reports text 8500 followed by the path (for a folder, a pipe or a device:
// that it is no file) and gives false (nothing pushed). With `openFile` (a
// descriptor, not -1) the file is read through it, its name not looked up
// again: a file opened without following a link (a request).
bool BatchOpenFile(const QString &path, int openFile = -1);
// Pushes a level and reads the file into it, next line 1 (through
// `openFile` when given). A read failure is reported with its text and gives
// false; the pushed level stays.
bool BatchLoadFile(const QString &path, int openFile = -1);
// Creates or replaces the file with the current level's lines, each ended by
// CR LF. False on a failure, which it does not report: its reason goes to
// `error` when given.
bool BatchSaveFile(const QString &path, QString *error = nullptr);
