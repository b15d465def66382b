/*
 * Defines the shared picker values, each starting at zero, false or empty.
 */
#include "picker_choices.h"

uint8_t ColorChoice = 0;
bool EGACancelled = false;
int16_t LineChoice = 0;
int16_t FillChoice = 0;
int16_t PointChoice = 0;
int16_t FieldSourceRow = 0;
QString FieldListKind;
QString FieldChoice;
