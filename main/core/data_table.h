// Helpers for comma-delimited data tables (line 1 the field names, the first
// being the column of feature names; then one line per feature; columns
// numbered from 1), the labelling of a map's features from such a table, and
// the scale step and curve colours of graphs.
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <functional>

class QPainter;

// True when some comma-separated field after the first is not a number
// (numbers use "." as decimal mark); false when all are, or when the line
// has a single field.
bool IsRowHeader(const QString &line);

// Number of fields of the table's first line (its commas plus 1, quoted
// ones included); 0 when the file cannot be opened (reported by FileOpen) or
// its first line has no line feed (reported, "Data.GetNumberOfDataFields").
qint16 GetNumberOfDataFields(const QString &path);

// The column of `field` among the first `count` columns of the table's
// header: header names compared in their NormalizeField form with `field`
// upper-cased, the last match winning; a `field` that is a number n means
// column n + 1 unless a header name matches. 0 when nothing fits or the file
// cannot be opened.
qint16 GetDataFieldNumber(const QString &path, const QString &field, qint16 count);

// Upper-cased, trimmed of blanks, and one leading and one trailing double
// quote removed; the empty text stays empty.
QString NormalizeField(const QString &text);

// Finds the centre of the feature named `feature` in `mapFile`; false when
// the map has no such feature. The display engine answers it.
using FeatureCenterQuery = std::function<bool(const QString &mapFile, const QString &feature, double &x, double &y)>;

// Writes, for every feature of the data table that the map holds, the
// feature's value of `field` centred at the feature's centre, in the
// painter's current font and pen. A table without field names, or without
// the field, is told in a message box and nothing is drawn. Failures are
// reported with "Data.GraphLabelRow"; labels drawn so far stay.
void GraphLabelRow(const QString &mapFile, QPainter &picture, const QString &dataFile, const QString &field,
                   const FeatureCenterQuery &featureCenter);

// 10 raised to (r - 1), r being the decimal logarithm of x rounded to the
// nearest whole number (halves to even). x of 0 or less is reported
// ("Data.DataGraphScale") and gives 0.
double DataGraphScale(float x);

// The colour of graph curve 1 to 12 (bright red, green, blue, magenta, cyan,
// yellow, then their dark forms); black for any other number.
QColor GraphColor(int curve);
