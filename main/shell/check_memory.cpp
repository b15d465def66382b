/*
 * Reads four figures from the /proc texts by field name and appends them as one line to the log
 * file. A failure to open or write is reported through ErrorMessage.
 */
#include "shell/check_memory.h"

#include "core/error_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

// The number after "name:" on its own line, or 0.
qint64 field(const QString &text, const char *name) {
    // The anchor with MultilineOption matches the name only at the start of a line; e.g. the line
    // "VmRSS:    2048 kB" gives 2048, the unit being ignored, and a missing field gives 0.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+)").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QString readAll(const char *path) {
    QFile file(QString::fromLatin1(path));
    // An unreadable file gives an empty text, so all of its figures become 0.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readAll());
}

}  // namespace

std::array<qint64, 4> MemoryFigures(const QString &meminfo, const QString &selfStatus) {
    return {field(meminfo, "MemAvailable"),
            field(meminfo, "MemFree"),
            field(meminfo, "SwapFree"),
            field(selfStatus, "VmRSS")};
}

std::array<qint64, 4> CurrentMemoryFigures() {
    return MemoryFigures(readAll("/proc/meminfo"), readAll("/proc/self/status"));
}

void CheckMemory() {
    QCoreApplication::processEvents();
    QFile log(QString::fromLatin1(kCheckMemoryLog));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ErrorMessage(log.errorString(), QStringLiteral("FormMain.CheckMemory"));
        return;
    }
    QCoreApplication::processEvents();
    const std::array<qint64, 4> figures = CurrentMemoryFigures();
    QByteArray line;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (i > 0) line += ' ';
        line += QByteArray::number(figures[i]);
    }
    line += "\r\n";
    // A short write or a failed flush is reported like a failed open, and the file is then closed
    // when the log object goes out of scope.
    if (log.write(line) != line.size() || !log.flush()) {
        ErrorMessage(log.errorString(), QStringLiteral("FormMain.CheckMemory"));
        return;
    }
    QCoreApplication::processEvents();
    log.close();
    QCoreApplication::processEvents();
}
