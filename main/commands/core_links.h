// What the command layer uses of the application core and its neighbours,
// under the names those services carry.
#pragma once

#include <QString>
#include <cstdint>

// The batch state: 0 idle, 1 recording, 2 playing, 4 halted, 8 debugging,
// 16 end of file reached.
extern int16_t BatchMode;
// A project window is open.
extern bool ProjectOpen;

// The error reporter: the message alone, or with the routine label.
void ErrorMessage(const QString &message);
void ErrorMessage(const QString &message, const QString &routine);
// The reaction of commands that exist but do nothing yet.
void NotImplemented();

// True for the empty path, else true when a file matches the path.
bool FileExistsOrEmpty(const QString &path);
// The n-th token of text at the delimiter (the tokenizer of the core).
QString GetToken(const QString &text, const QString &delimiter, int n);
// Stores a parameter value under its settings key.
void SaveParameter(const QString &key, const QString &value);
// The preference "always save parameters" ("Y" or "N").
QString AllwaysSaveParametersPreference();
// True exactly for "Y".
bool IsYes(const QString &text);
