// The legend model: turning the values of the last data load (DataValues,
// DataValueMin, DataValueMax, DataValueMissing) into the classes of the
// program's class table by the legend parameters (LegType, NrOfCategories,
// ClrScheme, LegRange), colouring them by a scheme and labelling them.
//
// A classified table holds N = NrOfCategories classes and a closing entry
// N + 1: with missing data the "Missing" entry (From = To = -9999), else
// the range from the last class's upper bound to the data maximum. The
// warnings are message boxes; failures are reported under
// "Legend.<routine>".
#pragma once

#include <QString>

// Classes by LegType "1" equal intervals, "2" unique values, "3"
// percentiles, "4" quartiles, "5" logarithmic (any other type: message 8367
// and ten equal intervals), coloured by ClrScheme and labelled. False when
// a step could not build its classes (a logarithmic range with a minimum
// below 0 or a maximum at or below 0, more than 255 unique values, no value
// in the range): nothing is to be painted then.
bool CreateColorTableFrom();

// The default classes of a data map without colour table or legend file:
// five classes of DataValueInterval from DataValueMin, coloured dark red
// to dark green; one grey class when the interval is 0.
void CreateColorTableFromDefaults();

// The classification types, each sizing the table to N + 1 entries and
// setting the bounds; true when the classes were built.
bool CreateEqualIntervalsLegend();
bool CreateLogarithmicLegend();
bool CreateUniqueValuesLegend();
bool CreatePercentageLegend();

// Writes the label of every class (and of the Missing entry) for the
// legend; `to` joins the bounds (text 7701 of the interface language).
void PopulateLegendKey();

// The plain number text: the shortest form, one blank before a number that
// is not negative (" 25", "-3", " 0.5").
QString PlainNumberText(double value);
