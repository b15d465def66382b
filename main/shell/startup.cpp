/*
 * Start-up helpers for the main window: its caption with the program file's date, the report of a
 * library that failed to load, splitting a command line into function and parameters, the splash
 * and library-release choices, and the window place to restore and to save.
 */
#include "shell/startup.h"

#include "batch/request_mode.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/shown_name.h"

#include <QFileInfo>

#include <cstdio>

bool SplashDone = true;

QString VersionCaption(const std::optional<QDateTime> &programFileChanged) {
    const QString title = QString::fromLatin1(kApplicationTitle);
    // With no time for the program file, the caption carries " - from compiler" in place of a
    // version.
    if (!programFileChanged) return title + QStringLiteral(" - from compiler");
    // The version is the file's modification time as two-digit year, month and day.
    return title + QStringLiteral(" - Version ") + programFileChanged->toString(QStringLiteral("yyMMdd"));
}

QString VersionCaption(const QString &programFile) {
    const QFileInfo info(programFile);
    // An empty name or a missing file falls back to the caption without a version.
    if (programFile.isEmpty() || !info.exists()) return VersionCaption(std::optional<QDateTime>());
    return VersionCaption(std::optional<QDateTime>(info.lastModified()));
}

void ReportLibraryLoadFailure(const QString &message) {
    // Outside request mode the failure is shown as an error message. In request mode it goes to
    // standard error as one line.
    if (!RequestModeSet(Preferences)) {
        ErrorMessage(message);
        return;
    }
    QString line = message;
    // "\r\n" is replaced first, so a Windows line break becomes one blank and not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    line = OneLine(line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    // The requests already waiting get their answer: the program ends
    // without serving any.
    RefuseWaitingRequests(line);
}

std::optional<CommandLineCommand> SplitCommandLine(const QString &commandLine) {
    const qsizetype comma = commandLine.indexOf(u',');
    // Without a comma, or with the comma first (no function name), there is no command.
    if (comma <= 0) return std::nullopt;
    CommandLineCommand command;
    command.function = commandLine.left(comma).trimmed();
    QString parameters = commandLine.mid(comma + 1).trimmed();
    // One quote is stripped from each end on its own. For example, FileOpen, "a.img" gives the
    // function FileOpen and the parameters a.img.
    if (parameters.startsWith(u'"')) parameters.remove(0, 1);
    if (parameters.endsWith(u'"')) parameters.chop(1);
    command.parameters = parameters;
    return command;
}

QString CommandLineUnknownMessage(const QString &commandLine) {
    return GetText(kTextCommandLineUnknown) + NewLine() + ShownName(commandLine);
}

bool ShowSplashAtStartup(const QString &commandLine, const QString &showSplashScreen) {
    // Any command line other than the empty or compiling one suppresses the splash. Otherwise it
    // shows only when the setting starts with y or Y.
    if (!commandLine.isEmpty() && commandLine != QLatin1String(kCompilingCommandLine)) return false;
    return showSplashScreen.left(1).toUpper() == QLatin1String("Y");
}

bool MayReleaseLibraries(const QString &commandLine) { return commandLine != QLatin1String(kCompilingCommandLine); }

QRect PlaceOnScreen(const QRect &stored, const QRect &screen) {
    // A stored place that overlaps the screen at all is kept. Otherwise it moves to the screen's
    // top-left corner with its size unchanged, and an empty screen leaves it as stored.
    if (screen.isEmpty() || stored.intersects(screen)) return stored;
    return QRect(screen.topLeft(), stored.size());
}

QList<QPair<QString, QString>> PlaceKeysToSave(MainWindowState state, const QRect &place) {
    QList<QPair<QString, QString>> keys;
    // Maximized writes only the flag, leaving out the size and position keys. Minimized writes no
    // keys at all.
    switch (state) {
        case MainWindowState::Maximized:
            keys.append({QStringLiteral("MainWinMaximize"), QStringLiteral("Y")});
            break;
        case MainWindowState::Normal:
            keys.append({QStringLiteral("MainWinMaximize"), QStringLiteral("N")});
            keys.append({QStringLiteral("MainWinWidth"), QString::number(place.width())});
            keys.append({QStringLiteral("MainWinHeight"), QString::number(place.height())});
            keys.append({QStringLiteral("MainWinTop"), QString::number(place.top())});
            keys.append({QStringLiteral("MainWinLeft"), QString::number(place.left())});
            break;
        case MainWindowState::Minimized:
            break;
    }
    return keys;
}
