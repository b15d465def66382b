// Batch files on disk: loading one into a new level of the line store and
// saving the current level. A batch file is a text file of command lines;
// indentation, blank lines and "#" comments are dropped on loading, and a
// line that holds a comma but does not end with a double quote continues on
// the following lines.
#pragma once

#include <QString>
#include <QStringList>

// Joins a file's raw lines (line ends already removed) into its logical
// lines one raw line at a time, keeping only the line being joined.
class BatchLineJoiner {
public:
    // Takes the next raw line (`rawLatin1`: read as Latin-1); true when it
    // completes a logical line, which takeLine() then hands out.
    bool take(const QString &rawLine, bool rawLatin1 = false);
    // The logical line completed, once.
    QString takeLine();
    // Whether a raw line of it was read as Latin-1.
    bool lineLatin1() const { return openLatin1_; }
    // True while a logical line is being joined from several raw lines.
    bool joining() const { return continuing_; }
    // True when the logical line taken so far holds more bytes of its file
    // (its raw lines' bytes, blanks around them left out) than the longest
    // line the program reads (kMaxTextLineBytes): one raw line never does,
    // a line joined from many may.
    bool tooLong() const;

private:
    QString open_;  // the logical line being joined, or completed
    qint64 openBytes_ = 0;
    bool openLatin1_ = false;
    bool continuing_ = false;
};

// The logical lines of a file's raw lines (line ends already removed).
QStringList BatchLogicalLines(const QStringList &rawLines);
// The same, with for each raw line whether it was read as Latin-1; gives in
// `latin1` for each logical line whether a raw line of it was.
QStringList BatchLogicalLines(const QStringList &rawLines, const QList<bool> &rawLatin1, QList<bool> &latin1);

// Loads path when it names an existing file; otherwise (an empty path too)
// reports text 8500 followed by the path (for a folder, a pipe or a device:
// that it is no file) and gives false (nothing pushed). With `openFile` (a
// descriptor, not -1) the file is read through it, its name not looked up
// again: a file opened without following a link (a request).
bool BatchOpenFile(const QString &path, int openFile = -1);
// Pushes a level and reads the file into it, next line 1 (through
// `openFile` when given). A read failure is reported with its text and gives
// false; the pushed level stays. The file's lines are joined as they are
// read, and the reading stops at the first command line past a limit: more
// than kMaxBatchLines of them, or one joined from several raw lines that is
// longer than kMaxTextLineBytes (reported as a line too long, numbered by
// the raw line it begins at), so that the memory a file takes stays within
// a small multiple of its size.
bool BatchLoadFile(const QString &path, int openFile = -1);
// Creates or replaces the file with the current level's lines, each ended by
// CR LF. False on a failure, which it does not report: its reason goes to
// `error` when given.
bool BatchSaveFile(const QString &path, QString *error = nullptr);
