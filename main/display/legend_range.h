// The range of the classes of a data map or a colour table: the data's own
// range after the last DataLoad, narrowed or widened by the optional legend
// limits LegDataMin and LegDataMax.
#pragma once

#include <QString>

// Applies the legend limits to DataValueMin and DataValueMax. A limit counts
// only when its whole text is a number (an empty text does not); its value
// is read with "." as decimal point and compared in single precision.
//   1. LegDataMax below DataValueMin: message 8226, false; else it becomes
//      DataValueMax.
//   2. LegDataMin above the data's own maximum or above DataValueMax:
//      message 8227, false; else it becomes DataValueMin.
//   3. DataValueMax not above DataValueMin: false, with a message that
//      gives the range and names the fields that give the limits: DataMin
//      and DataMax of `legendFile` when the limits came from that legend
//      file, else the rows "Min value" and "Max value" of the command. (An
//      empty limit leaves the data's range, that of the last data table
//      loaded: where none was loaded, as in an image window, the fields
//      are what gives the legend its range.)
// A limit applied before a later refusal stays applied. A failure inside is
// reported under "Legend.LegendMaxMinOK" with the status bar refreshed, and
// the answer is false.
bool LegendMaxMinOK(const QString &legendFile = QString());
