// The shared values through which the parameter dialog hands a row's value to
// a picker and takes the choice back.
#pragma once

#include <QString>
#include <cstdint>

// Colour picker: the colour 0 to 15, and whether it was left with Cancel.
extern uint8_t ColorChoice;
extern bool EGACancelled;
// Line-style (0 to 9), fill-style (0 to 7) and point-symbol (0 to 7) pickers.
extern int16_t LineChoice;
extern int16_t FillChoice;
extern int16_t PointChoice;
// Table field or row picker: the dialog row that names the data table, what
// to list ("Rows" for row names, anything else field names) and the choice.
extern int16_t FieldSourceRow;
extern QString FieldListKind;
extern QString FieldChoice;
