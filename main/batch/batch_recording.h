// Recording a batch file: the commands given while recording become lines of
// one level of the line store, written to disk when the recording stops.
// Recorded lines always carry the English command names, so a recording
// plays in every interface language.
#pragma once

#include "commands/param_ref.h"

#include <QString>
#include <QStringList>

// The English text of a command name from the command-name table (matched
// ignoring letter case: "Batch Label Goto" gives "Batch Label GoTo"), or the
// name unchanged when the table does not hold it.
QString BatchEnglishCommandName(const QString &name);

// Starts recording into path: all levels and variables are cleared and one
// empty level holds the recording.
void BatchRecordStart(const QString &path);
// Appends the line: the English name, ", ", a double quote, the first n
// values joined by ", " (a text as it stands, a number in its standard text
// form with "." as decimal mark), a double quote.
void BatchRecordCommand(const QString &name, int n, const veldra::commands::ParamSlots &values);
// The same line from value texts given as they go into it, as many as the
// command has (the header editor records 20).
void BatchRecordValues(const QString &name, const QStringList &values);
// Changes the last line: value goes directly before its closing double quote;
// a line without one gets ", " and value in double quotes.
void BatchAppendToLastLine(const QString &value);
// Closes the blocks left open ("Batch If End" for each open If, then "Batch
// For End" for each open For loop), writes the file and clears the levels;
// true. A failed write is reported with its reason
// ("Batchwrk.BatchRecordStop") and another name is asked for (the file
// chooser, not while a request is served); without one the recording is
// kept as it was before the Stop, its blocks still open, and the result is
// false: the recording goes on and the next Stop tries again.
bool BatchRecordStop();
