#include "batch_file.h"

#include "batch_store.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"

#include "common/files.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint16 kTextNoBatchFile = 8500;   // "Batch file does not exist - "
constexpr qint16 kTextTooManyLines = 9151;  // "Batch file has more than %1 command lines - "

// Outer blanks and leading indentation (tabs and blanks in any mix) removed.
QString prepared(QString line) {
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
    qsizetype end = line.size();
    while (end > start && line[end - 1] == u' ') --end;
    return line.mid(start, end - start);
}

bool endsWithQuote(const QString &line) { return line.endsWith(QLatin1Char('"')); }

// The bytes of its file that a line read as UTF-8 (or, `latin1`, as
// Latin-1) came from.
qint64 fileBytes(const QString &line, bool latin1) {
    if (latin1) return line.size();
    qint64 bytes = 0;
    for (const QChar c : line) bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}
}  // namespace

bool BatchLineJoiner::take(const QString &rawLine, bool rawLatin1) {
    const QString line = prepared(rawLine);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) return false;
    if (continuing_) {
        open_ += line;
        openBytes_ += fileBytes(line, rawLatin1);
        openLatin1_ = openLatin1_ || rawLatin1;
        if (endsWithQuote(line) || !line.contains(QLatin1Char(','))) {
            continuing_ = false;
            return true;
        }
        return false;
    }
    open_ = line;
    openBytes_ = fileBytes(line, rawLatin1);
    openLatin1_ = rawLatin1;
    continuing_ = line.contains(QLatin1Char(',')) && !endsWithQuote(line);
    return !continuing_;
}

bool BatchLineJoiner::tooLong() const { return openBytes_ > kMaxTextLineBytes; }

QString BatchLineJoiner::takeLine() {
    QString line = std::move(open_);
    open_.clear();
    return line;
}

QStringList BatchLogicalLines(const QStringList &rawLines) {
    QList<bool> latin1;
    return BatchLogicalLines(rawLines, {}, latin1);
}

QStringList BatchLogicalLines(const QStringList &rawLines, const QList<bool> &rawLatin1, QList<bool> &latin1) {
    QStringList result;
    latin1.clear();
    BatchLineJoiner joiner;
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        if (!joiner.take(rawLines[i], rawLatin1.value(i, false))) continue;
        latin1.append(joiner.lineLatin1());
        result.append(joiner.takeLine());
    }
    return result;  // a continuation still open at the end is dropped
}

bool BatchOpenFile(const QString &path, int openFile) {
    // No name names no batch file: said in the interface language, as a
    // missing file is.
    if (openFile < 0 && (path.isEmpty() || !QFileInfo(path).isFile())) {
        ErrorMessage(MissingFileMessage(path, GetText(kTextNoBatchFile) + ShownName(path)));
        return false;
    }
    return BatchLoadFile(path, openFile);
}

bool BatchLoadFile(const QString &path, int openFile) {
    if (!BatchPushLevel()) return false;
    TextFileIn file;
    if (!(openFile < 0 ? file.open(path) : file.open(openFile, path))) {
        ErrorMessage(file.errorString());
        return false;
    }
    // Each line is joined into the file's command lines as it is read, so
    // that what the file takes in memory is what its commands hold: blank
    // lines and comments, however many, take nothing.
    QStringList lines;
    QList<bool> latin1;
    BatchLineJoiner joiner;
    QString line;
    qint64 rawLine = 0;
    qint64 firstLine = 0;  // the raw line the logical line begins at
    while (file.readLine(line)) {
        ++rawLine;
        if (!joiner.joining()) firstLine = rawLine;
        const bool complete = joiner.take(line, file.lastLineLatin1());
        if (joiner.tooLong()) {
            ErrorMessage(QString::fromStdString(engine::line_too_long(path.toStdString(), firstLine)));
            return false;
        }
        if (!complete) continue;
        if (lines.size() == kMaxBatchLines) {
            ErrorMessage(
                GetTextOr(kTextTooManyLines, "Batch file has more than %1 command lines - ").arg(kMaxBatchLines) +
                ShownName(path));
            return false;
        }
        latin1.append(joiner.lineLatin1());
        lines.append(joiner.takeLine());
    }
    if (file.failed()) {
        ErrorMessage(file.errorString());
        return false;
    }
    file.close();
    BatchLevelRecord *level = BatchCurrentLevel();
    level->Lines = std::move(lines);
    level->ReadAsLatin1 = std::move(latin1);
    level->LineCount = qint16(level->Lines.size());
    level->NextLine = 1;
    return true;
}

bool BatchSaveFile(const QString &path, QString *error) {
    const BatchLevelRecord *level = BatchCurrentLevel();
    QByteArray bytes;
    if (level)
        for (const QString &line : level->Lines) bytes += line.toUtf8() + "\r\n";
    return SaveFileWhole(path, bytes, error);
}
