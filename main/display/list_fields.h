// The fields of a line of a list file in table form (the form the list
// builder and "Batch Build List" write): cells joined by commas, each comma
// starting a new field. The list builder's fresh grid has an empty corner
// cell, so its header line starts with a comma: that empty first field is a
// field like any other, as GetToken reads it.
#pragma once

#include <QString>

// The number of fields of the line: 0 for an empty line, otherwise the
// number of its commas plus one.
qsizetype ListLineFieldCount(const QString &line);
