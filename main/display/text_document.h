// The bytes of a text window's file and the text it shows.
//
// A file is read as UTF-8 when it is valid UTF-8, else as Latin-1 (every
// byte one character), so that any file opens and nothing of it is lost.
// Its lines may end in CR LF, LF or CR; the text has LF. A text is saved
// with CR LF at the end of every line, a line end added to the last line
// only when it has none, and in the encoding it was read in: a Latin-1
// file is saved as Latin-1 again as long as every character fits, so that
// opening and saving a file gives back the same bytes.
#pragma once

#include <QByteArray>
#include <QString>

struct DecodedText {
    QString text;
    bool latin1 = false;  // the bytes were not valid UTF-8
};

DecodedText DecodeTextFile(const QByteArray &bytes);

// The file's bytes for `text` (lines ending in LF). `latin1`: written as
// Latin-1 when every character fits, else as UTF-8. The empty text is the
// empty file.
QByteArray EncodeTextFile(const QString &text, bool latin1);
