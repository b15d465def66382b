// Reading a text file line by line, and FileOpen, which opens one for the
// routines that read tables and lists. The lines are split and bounded by
// the engine's text reader (engine::TextFile): a line ends at LF, CR LF or
// CR alone; each line is read as UTF-8 when it is valid UTF-8, else as
// Latin-1.
#pragma once

#include "common/files.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>

// The longest line the program reads from a text file, in bytes: the
// engine's, measured by its one rule (engine::LineLimit: what a line holds
// counts, its LF or CR LF does not). No real text, table, list, project or
// batch file comes near it; a longer line would only exhaust the memory of
// whatever holds it.
constexpr qint64 kMaxTextLineBytes = qint64(engine::kMaxTextLine);

class TextFileIn {
public:
    TextFileIn() = default;
    TextFileIn(const TextFileIn &) = delete;
    TextFileIn &operator=(const TextFileIn &) = delete;

    // Opens `path` for reading (a path written with "\" is also tried with
    // "/"); an empty path is refused ("No file name specified"). Only a
    // regular file opens: the opening does not wait for a pipe's writer, and
    // a pipe, a device or a folder is refused, since it may never end. The
    // file is read once through before the first line is handed out, and
    // one that holds a line longer than kMaxTextLineBytes is refused too. On
    // failure errorString() says why, naming the file (and the line).
    bool open(const QString &path);
    // The same for a file already open as `openFile` (its name `path` for
    // messages), read through a descriptor of its own: the caller keeps
    // `openFile`. For a file opened without following a link (a request).
    bool open(int openFile, const QString &path);
    void close();
    bool isOpen() const;
    QString errorString() const;

    // Reads the next line into `line`; false at the end of the file. A last
    // line without a line end is still read; lastLineEnded() then says false.
    // A line longer than kMaxTextLineBytes (one written after the opening)
    // ends the reading: readLine() gives false, failed() true and
    // errorString() names the file and the line.
    bool readLine(QString &line);
    bool lastLineEnded() const { return file_.line_ended(); }
    // Whether the last line was read as Latin-1 (it was no valid UTF-8).
    bool lastLineLatin1() const { return lastLineLatin1_; }
    bool atEnd();
    bool failed() const { return !error_.isEmpty(); }

private:
    // Reads the file open as `fd` from here on, or closes it and says why not.
    bool take(int fd);

    engine::TextFile file_;
    QString path_;
    QString error_;
    bool lastLineLatin1_ = false;
};

// Decodes one line's bytes as the engine and the console program read a
// line (engine::text_to_utf8): UTF-8 when valid, else Latin-1. So a line of
// a batch file, a list or a table reads the same here as in the engine and
// the console program. readLine drops the byte-order mark before the first
// line of a file first (engine::without_byte_order_mark); a mark anywhere
// else is kept as the character it is (U+FEFF), never dropped.
QString decodeTextLine(const QByteArray &bytes);

// A command (a line of a batch file, a request or a project) that holds a
// byte-order mark is refused as every program refuses it: the refusal's
// text (engine::byte_order_mark_refusal) in the interface language, with
// the command as ByteOrderMarksNamed gives it; empty when the command
// holds none. `readAsLatin1`: the line was read from Latin-1 bytes
// (TextFileIn::lastLineLatin1), whose bytes are then looked at.
QString ByteOrderMarkRefusal(const QString &command, bool readAsLatin1 = false);
// The command with each mark shown as "<byte-order mark>" in the interface
// language, and its control characters as escapes (core/shown_name.h).
QString ByteOrderMarksNamed(const QString &command, bool readAsLatin1 = false);

// Decodes a text that a library wrote into a buffer of `size` bytes, as a
// line: up to its first NUL, or the whole buffer without one.
QString decodeTextBuffer(const char *text, std::size_t size);

// Checks a file before a text or table window loads it as TextFileIn::open
// would: it must be a regular file and no line of it may be longer than
// kMaxTextLineBytes. False with the reason in `error` otherwise. A path that
// cannot be examined passes: its reader reports why it cannot be read.
bool CheckWindowTextFile(const QString &path, QString *error);

// Opens `path` into `file` for reading text. On failure reports the reason
// with the label "Routines.FileOpen" and returns false.
bool FileOpen(const QString &path, TextFileIn &file);

// Reads every line of `path` into `lines`. A file that does not open, or
// whose reading fails (a line too long), is reported as FileOpen reports it
// and gives false; `lines` then holds nothing.
bool FileReadLines(const QString &path, QStringList &lines);
// The same for a file of commands (a project): a line that holds a
// byte-order mark anywhere but before the file's first line is refused
// (ByteOrderMarkRefusal), reported under the same label, and gives false.
bool FileReadCommandLines(const QString &path, QStringList &lines);
