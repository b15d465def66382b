// Reading a text file line by line, and FileOpen, which opens one for the
// routines that read tables and lists. Lines may end in CR LF or LF (the CR
// is dropped); each line is read as UTF-8 when it is valid UTF-8, else as
// Latin-1.
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstddef>

class TextFileIn {
public:
    TextFileIn() = default;
    TextFileIn(const TextFileIn &) = delete;
    TextFileIn &operator=(const TextFileIn &) = delete;

    // Opens `path` for reading (a path written with "\" is also tried with
    // "/"). On failure errorString() says why.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString errorString() const;

    // Reads the next line into `line`; false at the end of the file. A last
    // line without a line feed is still read; lastLineEnded() then says false.
    bool readLine(QString &line);
    bool lastLineEnded() const { return lastLineEnded_; }
    bool atEnd() const;

private:
    QFile file_;
    bool lastLineEnded_ = true;
};

// Decodes one line's bytes: UTF-8 when valid, else Latin-1.
QString decodeTextLine(const QByteArray &bytes);

// Decodes a text that a library wrote into a buffer of `size` bytes, as a
// line: up to its first NUL, or the whole buffer without one.
QString decodeTextBuffer(const char *text, std::size_t size);

// The longest line the text and table windows take, in bytes. No real text
// or table comes near it; a longer line would only exhaust the memory of the
// widgets that lay it out.
constexpr qint64 kMaxWindowLineBytes = qint64(1) << 20;

// Checks a file before a text or table window loads it: it must be a
// regular file (a device or a pipe may never end) and no line of it may be
// longer than kMaxWindowLineBytes. False with the reason in `error`
// otherwise. A path that cannot be examined passes: its reader reports why
// it cannot be read. Reads the file once, a block at a time.
bool CheckWindowTextFile(const QString &path, QString *error);

// Opens `path` into `file` for reading text. On failure reports the reason
// with the label "Routines.FileOpen" and returns false.
bool FileOpen(const QString &path, TextFileIn &file);
