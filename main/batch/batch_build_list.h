// "Batch Build List": writes a list file from the command's parameter text.
#pragma once

#include <QString>

// Writes the list file ListName, replacing it: the command's parameter text
// less its first field (the list file's own name) is taken two fields at a
// time, each pair written as a line "a, b" ending in CR LF; at least one
// line is written. A failure is reported ("Batchwrk.BatchBuildList") and
// gives false.
bool BatchBuildList(const QString &parameters);
