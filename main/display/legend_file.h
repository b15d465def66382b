// Legend definition files: text items "Key=value", one a line, that the
// legend editor writes (Type, NrOfCategories, ColorScheme, LegRange,
// LegTitle, DataMin, DataMax, Font, TextColor) and that a data map names as
// its colours. Items are read as comma-delimited fields: a comma ends an
// item (the rest of its line is a further item), leading blanks are
// skipped, a field in double quotes loses them.
#pragma once

#include <QString>
#include <QStringList>

// The items of one line as the delimited-field reader gives them.
QStringList LegendFileItems(const QString &line);

// True when the file exists and its first item begins with "TYPE" in any
// letter case. An empty file is reported under "Legend.ThisIsALegendFile".
bool ThisIsALegendFile(const QString &path);

// Sets the legend parameters to the file defaults (LegType "1",
// NrOfCategories 10, ClrScheme "3 Red to Green", LegRange "1 Full", empty
// LegTitle, LegDataMin, LegDataMax), then to the file's items (keys in any
// letter case; an item with an empty key or value is passed over; Type
// takes its first word). False, with nothing changed, for an empty name or
// a missing file; false with the report under "Legend.LoadLegendFile" for a
// number that does not read (the items before it stay read).
bool LoadLegendFile(const QString &path);
