// The class table ClassTable of the main program: the classes of one colour
// table (From, To, Red, Green, Blue, legend) with their count
// NrOfCategories. There is one for the whole program, and the last writer
// wins: the display windows fill it from colour-table files (LoadColorTable)
// and, for legends, from the classification; data maps, legends and colour
// bars read it (DataColorSelect). The file format and the rules of reading
// and searching are the engine's shared colour-table unit.
#pragma once

#include "formats/colour_table.h"

#include <QString>
#include <QtGlobal>

// The program's class table.
engine::ClassTable &ClassTable();

// Reads the colour-table file `path` into the class table. False without a
// message for an empty name, a missing file or a file without class lines;
// a class line that does not convert is reported with the routine
// "FormSub.LoadColorTable" and gives false (the classes read before it
// stay).
bool LoadColorTable(const QString &path);

// Cuts the class table back to its first class; NrOfCategories stays.
void ColorTableClear();

// The colour number (red + 256 * green + 65536 * blue) of the class that
// holds `value`, -1 for a value in a gap between classes. An empty table
// gives 0 and sets `error` to the report, which the caller makes under the
// routine "Legend.DataColorSelect".
qint32 DataColorSelect(float value, QString *error);

// The colour a missing value (-9999 or below, an empty field too) paints
// in: that of the table's Missing entry (the first class that holds
// -9999), or -1 (left unfilled) when the table has none. Missing values
// never take the colour of a class of real values.
qint32 MissingColor();
