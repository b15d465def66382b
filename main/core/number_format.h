// Number patterns by magnitude, for graph axes and class texts, and the
// sorting of data values with the missing ones removed.
#pragma once

#include <QList>
#include <QString>

// The pattern for showing `value`: the first row of the table in the .cpp
// whose bound the value (not its magnitude) lies below, so every negative
// value gets "0.000000". "0" is a digit always shown, "#" a digit shown when
// significant.
QString NumberFormatFor(double value);

// Shows `value` by a digit pattern of the kind NumberFormatFor gives and the
// status bar uses ("0.00", "##0.00", "#####0", "#######"): "0" a digit
// always shown, "#" a digit shown when significant; the number is rounded
// half away from zero at its 15th significant digit and then at the
// pattern's last decimal. "#######" shows 0 as the empty text.
QString FormatNumber(double value, const QString &pattern, QChar decimalPoint = u'.');

// Removes the missing values (-9999 and below) and sorts the rest ascending.
// An array of missing values only ends empty.
void SortArray(QList<float> &values);
