// The one-line font description of parameter texts: the font name, the size
// as a whole number, then "StrikeThru"/"NoStrikeThru", "Underline"/
// "NoUnderline", "Italic"/"NoItalic" and "Bold"/"NoBold", each part followed
// by "/" ("Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/").
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The family in which a font name is drawn here: "MS Sans Serif", the font
// of the windows and of stored descriptions, is always "DejaVu Sans" (the
// same letters and measures on every machine); any other name stands as
// given.
QString FontFamilyOnThisSystem(const QString &name);

// Reads a description against the given list of installed font families: a
// name not in the list (compared exactly) becomes the list's first family; a
// missing size gives 8; each flag word sets its flag; other words are
// ignored and flags no word names keep their values. The name goes through
// FontFamilyOnThisSystem before it is looked up. The empty text, or any
// failure (a size outside 16 bits), gives the first family and size 8.
void FontFromText(const QString &text, QString &name, qint16 &size, bool &strikeThru, bool &underline, bool &italic,
                  bool &bold, const QStringList &families);

// As above, against the screen's fonts (needs the GUI application object).
void FontFromText(const QString &text, QString &name, qint16 &size, bool &strikeThru, bool &underline, bool &italic,
                  bool &bold);

// The description of the six values.
QString FontToText(const QString &name, qint16 size, bool strikeThru, bool underline, bool italic, bool bold);
