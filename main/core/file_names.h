// Splitting of file paths and the test for existing files. "/" separates
// directories; stored names may also use "\",
// which every routine here accepts. A path's letter case is never changed.
#pragma once

#include <QString>

// Splits `path` into drive ("C:" when ":" is the second character, else
// empty), directory (up to and including the last separator, "/data/maps/"),
// name (the file part up to its first ".") and extension (the rest, the dot
// included, ".b.c" for "a.b.c"; empty without a dot).
void ParseFileName(const QString &path, QString &drive, QString &directory, QString &name, QString &extension);

// One part of ParseFileName's split, chosen by the upper-cased `part`:
// "DRIVE", "PATH" (the directory), "FILE" (the name) or "EXTENSION"; any
// other word gives the empty text.
QString ParseFileNameFor(const QString &part, const QString &path);

// True when `name` holds a wildcard, "*" or "?".
bool HasWildcards(const QString &name);

// True when `path` names a folder (a path written with "\" is also tried
// with "/").
bool IsFolder(const QString &path);

// The report that `path` cannot be read as a file: that it is a folder when
// it is one ("<path> is a folder, not a file"), that it is no regular file
// when it is a pipe, a device or a socket ("<path> is not a regular file"),
// else `notFound`, the caller's own "not found" message (which shows the
// name as core/shown_name.h does, as these do).
QString MissingFileMessage(const QString &path, const QString &notFound);

// True when `path` names something that is there but is no regular file: a
// folder, a pipe, a device or a socket (a path written with "\" is also
// tried with "/").
bool IsOtherThanFile(const QString &path);

// True when an ordinary file (not a directory, not hidden) matches `path`.
// The name part may hold the wildcards "*" and "?", which match letters of
// either case (stored patterns such as "*.IMG" come from a platform that
// ignored case); a name without wildcards must match exactly. A path written
// with "\" is also tried with "/".
bool FileExists(const QString &path);

// True for the empty path, else as FileExists.
bool FileExistsOrEmpty(const QString &path);

// `path` with "\" turned into "/" when the path as written does not exist and
// the turned one does; otherwise `path` unchanged.
QString LocalPath(const QString &path);
