// The lines of a table window's file: items separated by commas, double
// quotes around items allowed. The first line is a header row when it holds
// three or more double quotes.
#pragma once

#include <QString>
#include <QStringList>

bool IsTableHeaderLine(const QString &line);

// The comma-separated items of a line, each upper-cased, trimmed and freed
// of one leading and one trailing double quote; an empty line has none.
QStringList TableLineItems(const QString &line);
