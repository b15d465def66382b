#include "batch_file.h"

#include "batch_store.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"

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
}  // namespace

QStringList BatchLogicalLines(const QStringList &rawLines) {
    QList<bool> latin1;
    return BatchLogicalLines(rawLines, {}, latin1);
}

QStringList BatchLogicalLines(const QStringList &rawLines, const QList<bool> &rawLatin1, QList<bool> &latin1) {
    QStringList result;
    latin1.clear();
    QString open;  // a continuation being collected
    bool openLatin1 = false;
    bool continuing = false;
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const QString line = prepared(rawLines[i]);
        const bool lineLatin1 = rawLatin1.value(i, false);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (continuing) {
            open += line;
            openLatin1 = openLatin1 || lineLatin1;
            if (endsWithQuote(line) || !line.contains(QLatin1Char(','))) {
                result.append(open);
                latin1.append(openLatin1);
                continuing = false;
                open.clear();
            }
            continue;
        }
        if (line.contains(QLatin1Char(',')) && !endsWithQuote(line)) {
            open = line;
            openLatin1 = lineLatin1;
            continuing = true;
        } else {
            result.append(line);
            latin1.append(lineLatin1);
        }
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
    QStringList raw;
    QList<bool> rawLatin1;
    QString line;
    while (file.readLine(line)) {
        raw.append(line);
        rawLatin1.append(file.lastLineLatin1());
    }
    if (file.failed()) {
        ErrorMessage(file.errorString());
        return false;
    }
    file.close();
    QList<bool> latin1;
    const QStringList lines = BatchLogicalLines(raw, rawLatin1, latin1);
    if (lines.size() > kMaxBatchLines) {
        ErrorMessage(GetTextOr(kTextTooManyLines, "Batch file has more than %1 command lines - ").arg(kMaxBatchLines) +
                     ShownName(path));
        return false;
    }
    BatchLevelRecord *level = BatchCurrentLevel();
    level->Lines = lines;
    level->ReadAsLatin1 = latin1;
    level->LineCount = qint16(lines.size());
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
