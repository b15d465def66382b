// Legend definition files: text items "Key=value", one a line, that the
// legend editor writes (Type, NrOfCategories, ColorScheme, LegRange,
// LegTitle, DataMin, DataMax, Font, TextColor) and that a data map names as
// its colours. Items are read as comma-delimited fields: a comma ends an
// item (the rest of its line is a further item), leading blanks are
// skipped, a field in double quotes loses them. The writer puts a value
// holding a comma into one such quoted item, so that it reads back whole;
// a value can therefore hold no double quote.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The keys of the nine entries a legend file is written with, in order.
inline constexpr std::array<const char *, 9> kLegendFileKeys = {
    "Type", "NrOfCategories", "ColorScheme", "LegRange", "LegTitle", "DataMin", "DataMax", "Font", "TextColor"};

// The nine values, in the order of kLegendFileKeys.
using LegendFileValues = std::array<QString, 9>;

// The classification types a file's Type entry names by its digit, with
// their text ids: 1 Equal Intervals (4365), 2 Unique Values, 3 Percentiles,
// 4 Quartiles, 5 Logarithmic (4369).
constexpr int kLegendTypeCount = 5;
constexpr qint16 kLegendTypeTextFirst = 4365;

// The name of type 1 to 5 in the interface language. May throw
// LanguageError.
QString LegendTypeName(int type);

// "1 Equal Intervals", ... "5 Logarithmic" in the interface language. May
// throw LanguageError.
QStringList LegendTypeChoices();

// One entry as written, without its line end: key, "=" and the value, each
// line break in the value (CR LF, CR or LF) as one blank; the whole item in
// double quotes when the value holds a comma (the line then reads
// "LegTitle=Rain, mm" with its quotes).
QString LegendFileLine(const char *key, const QString &value);

// The position in kLegendFileKeys of the first value holding a double
// quote, which no item can carry; -1 when there is none.
int LegendFileQuotedValue(const LegendFileValues &values);

// Writes the nine entries in order, each line ending in CR LF, as UTF-8,
// whole or not at all (an existing file keeps its content until the new
// one is complete). False with `error` set, nothing written, for a value
// holding a double quote (text 8252 naming its key) or a file that cannot
// be written.
bool WriteLegendFile(const QString &path, const LegendFileValues &values, QString &error);

// The items of one line as the delimited-field reader gives them.
QStringList LegendFileItems(const QString &line);

// True when the file exists and its first item begins with "TYPE" in any
// letter case. An empty file is reported under "Legend.ThisIsALegendFile".
bool ThisIsALegendFile(const QString &path);

// Sets the legend parameters to the file defaults (LegType "1",
// NrOfCategories 10, ClrScheme "3 Red to Green", LegRange "1 Full", empty
// LegTitle, LegDataMin, LegDataMax), then to the file's items (each without
// its leading blanks and TABs and trailing blanks; keys in any letter case;
// an item with an empty key or value is passed over; Type takes its first
// word). The scheme and the range are written with their names in the
// language of the one who saved the file ("3 Rouge à vert"), and read by
// their number: a value whose name is its number's name in another of the
// three languages becomes the number and the interface language's name
// ("3 Red to Green" in English), so that a file shows the same in every
// language; a value of the user's own wording is kept as written. False, with nothing changed, for an empty name or
// a missing file; false with the report under "Legend.LoadLegendFile" for a
// number that does not read (the items before it stay read).
bool LoadLegendFile(const QString &path);
