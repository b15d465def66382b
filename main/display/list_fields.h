// The fields of a line of a list file in table form (the form the list
// builder and "Batch Build List" write): cells joined by commas, each comma
// starting a new field. The list builder's fresh grid has an empty corner
// cell, so its header line starts with a comma: that empty first field is a
// field like any other, as GetToken reads it.
//
// A list of label and path takes its first line as its header (the graph
// windows always, the film windows when that line holds two fields or
// more). A list written without its header would lose its first file
// unseen, so where the header names a file that exists, the window says so
// (ListHeaderNotice).
#pragma once

#include <QString>

// The number of fields of the line: 0 for an empty line, otherwise the
// number of its commas plus one.
qsizetype ListLineFieldCount(const QString &line);

// The line that tells that the list `list` took its first line `header` as
// its header although one of the line's path fields (its second field on,
// trimmed) names a regular file, in the interface language, the list's file
// name (without its folder) and the line's label shown as names:
//
//     The first line of lab4.lst, dek19, is the list's header, not one of its files
//
// "" when no path field names such a file.
QString ListHeaderNotice(const QString &list, const QString &header);

// Shows ListHeaderNotice as a message (in a request's answer while one is
// served), when there is one.
void TellListHeader(const QString &list, const QString &header);
