/*
 * Splits paths into drive, directory, name and extension, and tests whether a path names an
 * ordinary file, a folder or another kind of entry. A path written with backslashes is also tried
 * with slashes. FileExists checks the path as written through existsAsWritten. That function
 * either inspects a single file or, when the name part holds wildcards, lists the directory and
 * matches each visible file with the case-insensitive wildcardMatch.
 */
#include "core/file_names.h"

#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint16 kTextNotRegular = 9153;  // "%1 is not a regular file"
constexpr qint16 kTextFolder = 9154;      // "%1 is a folder, not a file"

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Scans from the end so the last separator of either kind wins; -1 when there is none.
qsizetype lastSeparator(const QString &text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (isSeparator(text[i])) return i;
    return -1;
}

// Matches a name against a pattern of "*" (any run) and "?" (any one
// character), ignoring letter case.
bool wildcardMatch(QStringView name, QStringView pattern) {
    // starP remembers the last "*" seen and starN the name position it was tried at; on a mismatch
    // the star absorbs one more name character and matching resumes after it. For "a.img" against
    // "*.im?", the star first covers nothing, fails at "a", then covers "a" and the rest matches.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Names starting with a dot count as hidden and never as existing files.
bool isOrdinaryFile(const QFileInfo &info) { return info.isFile() && !info.fileName().startsWith(u'.'); }

bool existsAsWritten(const QString &path) {
    const qsizetype cut = lastSeparator(path);
    // A path without a separator is looked up in the current directory; a separator at index 0
    // keeps the root "/".
    const QString directory = cut < 0 ? QStringLiteral(".") : (cut == 0 ? path.left(1) : path.left(cut));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty()) return false;
    if (!HasWildcards(name)) return isOrdinaryFile(QFileInfo(path));
    // "*.*" matches names without a dot too, as it always has.
    const QString pattern = name == QStringLiteral("*.*") ? QStringLiteral("*") : name;
    const QDir dir(directory);
    if (!dir.exists()) return false;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        if (isOrdinaryFile(entry) && wildcardMatch(entry.fileName(), pattern)) return true;
    return false;
}

}  // namespace

bool HasWildcards(const QString &name) { return name.contains(u'*') || name.contains(u'?'); }

bool IsFolder(const QString &path) { return !path.isEmpty() && QFileInfo(LocalPath(path)).isDir(); }

QString MissingFileMessage(const QString &path, const QString &notFound) {
    if (IsFolder(path)) return GetTextOr(kTextFolder, "%1 is a folder, not a file").arg(ShownName(path));
    if (IsOtherThanFile(path)) return GetTextOr(kTextNotRegular, "%1 is not a regular file").arg(ShownName(path));
    return notFound;
}

bool IsOtherThanFile(const QString &path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(LocalPath(path));
    return info.exists() && !info.isFile();
}

void ParseFileName(const QString &path, QString &drive, QString &directory, QString &name, QString &extension) {
    QString rest = path;
    drive.clear();
    // Only a colon at index 1 marks a drive: "C:data" gives "C:", while "ab:c" keeps its colon.
    if (path.indexOf(u':') == 1) {
        drive = path.left(2);
        rest = path.mid(2);
    }
    const qsizetype cut = lastSeparator(rest);
    directory = cut < 0 ? QString() : rest.left(cut + 1);
    const QString file = rest.mid(cut + 1);
    // The first dot splits name from extension, so ".cfg" gives an empty name.
    const qsizetype dot = file.indexOf(u'.');
    name = dot < 0 ? file : file.left(dot);
    extension = dot < 0 ? QString() : file.mid(dot);
}

QString ParseFileNameFor(const QString &part, const QString &path) {
    QString drive, directory, name, extension;
    ParseFileName(path, drive, directory, name, extension);
    const QString which = part.toUpper();
    if (which == QStringLiteral("DRIVE")) return drive;
    if (which == QStringLiteral("PATH")) return directory;
    if (which == QStringLiteral("FILE")) return name;
    if (which == QStringLiteral("EXTENSION")) return extension;
    return {};
}

bool FileExists(const QString &path) {
    if (path.isEmpty()) return false;
    if (existsAsWritten(path)) return true;
    // The slash form is tried only after the written path fails and only if it holds backslashes.
    if (path.contains(u'\\')) return existsAsWritten(QString(path).replace(u'\\', u'/'));
    return false;
}

bool FileExistsOrEmpty(const QString &path) { return path.isEmpty() || FileExists(path); }

QString LocalPath(const QString &path) {
    if (!path.contains(u'\\') || QFileInfo::exists(path)) return path;
    const QString turned = QString(path).replace(u'\\', u'/');
    return QFileInfo::exists(turned) ? turned : path;
}
