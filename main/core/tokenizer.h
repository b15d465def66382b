// The tokenizer with which every comma- or blank-separated text of the main
// program is taken apart (parameter texts, command lines, data tables, list
// and legend files, coordinate lists), and a few small text routines.
//
// Positions count characters from 1; 0 means nothing was found. The four
// standard delimiters are ",", " ", TAB and "="; any other delimiter text (in
// practice the empty text) means whichever of the four comes first, a
// delimiter in the very first position not counting.
#pragma once

#include <QString>
#include <QtGlobal>

// Takes the first token off `text` and leaves the rest in `text`: the text is
// trimmed of blanks, loses its leading TABs and is cut before its first
// character 0; the token ends before the delimiter and the rest after it
// loses its leading blanks. Without a delimiter the whole text is the token.
QString ParseString(QString &text, const QString &delimiter);

// Position of the delimiter that ends the first token, searching from
// `start`; 0 when there is none. A position beyond the 16-bit range is
// reported ("Routines.GetDelimiterPos") and gives 0.
int GetDelimiterPos(int start, const QString &text, const QString &delimiter);

// Number of tokens: 0 for the empty text (which is not trimmed); with a
// delimiter 1 + its occurrences after the first character; with the empty
// delimiter 1 + the runs of standard delimiters after the first character.
// A count beyond the 16-bit range is reported ("Routines.ParseStringCount")
// and gives 0.
qint16 ParseStringCount(const QString &text, const QString &delimiter);

// The n-th token that ParseString gives on a copy of `text`; empty for n < 1
// or when the text runs out first.
QString GetToken(const QString &text, const QString &delimiter, int n);

// How many characters of `text` equal the first character of `character`
// (0 for an empty `character`). A count beyond the 16-bit range is reported
// ("Routines.CountChar") and gives 0.
qint16 CountChar(const QString &text, const QString &character);

// Cuts `text` before its first character 0, if any.
void TrimAtNul(QString &text);

// Position of the first "%" at or after `start`, with `second` set to the
// position of the next "%" after it; both 0 unless such a pair exists.
int FindPercentPair(const QString &text, int start, int &second);
