// Project files (".PRJ"): text in sections "[Parameters]" (one line per
// row: the descriptor, "," and the function list), "[Variables]" ("[NAME]"
// and then one "value,substitution" line per value), "[Settings]" (per
// window "[Window n]" and one "descriptor, Y|N, choices" line per item) and
// "[Captions]" ("k,caption" for items 0 to 15). Sections may stand in any
// order; lines beginning with ";" are comments. Lines end in CR LF; the
// reader also takes LF.
#pragma once

#include "projects/project_model.h"

#include <QString>
#include <QStringList>

// Reads a project file into `model` (its rows and the states and choices of
// its model.WindowCount() windows), ProjectVariables and ItemCaptions.
// False when the file cannot be opened or read (a pipe, a line longer than
// kMaxTextLineBytes; reported under "Routines.FileOpen") or has no
// "[Parameters]" section (text 8640); ProjectChanged is cleared.
bool ProjectRead(const QString &path, ProjectModel &model);

// Whether `path` holds a project: a file that opens and has a
// "[Parameters]" section; read before anything of the open project is
// closed. A failure is reported as ProjectRead reports it; nothing else
// changes.
bool ProjectFileCheck(const QString &path);

// The same from the lines of a file already read.
bool ProjectReadLines(const QStringList &lines, ProjectModel &model);

// The file's lines as ProjectSave writes them: every row (Junk and Blank
// rows in their places) with English command names, the variables, with
// `withSettings` the states and choices of every window, and the captions
// when a "[Captions]" section was read. With `namesFrom`, the relative file
// names of the items are written absolute against that folder
// (AbsoluteFileNames).
QStringList ProjectLines(const ProjectModel &model, bool withSettings, const QString &namesFrom = QString());

// Writes the project to `path`, whole or not at all. On success the current
// command becomes "File Save" with no parameters and ProjectChanged is
// cleared; a failure is reported under "FormProject.ProjectSave", naming the
// file and its folder ("Unable to save the project p.prj in the folder
// /srv/x: Is a directory"), and keeps the old file and ProjectChanged.
//
// A relative name in an item is read against the current folder, the one
// it was typed in or, for a project opened from a file, the project's own
// folder (opening a project makes it current). Written into the current
// folder the project keeps such names as they are, so that it reopens
// wherever it is moved with its files; written into another folder, it
// holds them absolute against the current one, so that it finds them when
// it reopens there.
bool ProjectSave(const QString &path, const ProjectModel &model, bool withSettings);

// A function list whose commands' file names (the fields that their option
// sets give a file type: an image, a map, a colour table, a list, a file to
// create) are made absolute against `folder` where they are relative. A
// name that is empty, absolute ("/..." or "\..."), names a drive ("C:..."),
// holds a wildcard or a placeholder ("%IMG%") stays as it is, as does every
// other field, the blanks around a name and a command that no record
// knows. A list whose commands do not each hold their parameter text in a
// pair of double quotes is given back as it is.
QString AbsoluteFileNames(const QString &functionList, const QString &folder);
