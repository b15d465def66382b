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
// when a "[Captions]" section was read.
QStringList ProjectLines(const ProjectModel &model, bool withSettings);

// Writes the project to `path`, whole or not at all. On success the current
// command becomes "File Save" with no parameters and ProjectChanged is
// cleared; a failure is reported under "FormProject.ProjectSave" and keeps
// the old file and ProjectChanged.
bool ProjectSave(const QString &path, const ProjectModel &model, bool withSettings);
