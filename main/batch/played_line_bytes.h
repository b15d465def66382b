// The bytes in which a played line's parameter text reaches the processing
// library. A line read from a Latin-1 line of its batch file goes in the
// Latin-1 bytes it was read from: the library decodes them as the console
// program decodes a Latin-1 line, and finds a file whose name on disk is in
// those bytes (a file copied from an older system). Any other text goes as
// UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

// Whether the line being played (BatchLine) was read from a Latin-1 line of
// its batch file; set with BatchLine.
extern bool BatchLineReadAsLatin1;

// Whether the parameter text goes to the library as Latin-1 bytes: a play
// runs a line read as Latin-1 and every character of the text has one. The
// library then runs it as a batch line (ProcessBatchLine), as the console
// program runs a Latin-1 line: a new output takes the decoded name, as the
// program's display windows will look for it.
bool PlayedLineIsLatin1(const QString &parameters);

// The parameter text as the library gets it: its Latin-1 bytes when
// PlayedLineIsLatin1, else its UTF-8 bytes (LibraryBytes).
QByteArray PlayedParameterBytes(const QString &parameters);
