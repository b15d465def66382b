/*
 * Completes a directory so it ends in "/": empty gives the system temporary path, and a final
 * backslash is replaced by the slash.
 */
#include "commands/torva_temp_dir.h"

#include <QDir>

QString CompletedTorvaTempDir(const QString &directory) {
    QString completed = directory.isEmpty() ? QDir::tempPath() : directory;
    if (completed.endsWith(QLatin1Char('\\'))) completed.chop(1);
    if (!completed.endsWith(QLatin1Char('/'))) completed += QLatin1Char('/');
    return completed;
}
