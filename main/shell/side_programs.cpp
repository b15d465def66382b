#include "shell/side_programs.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/reason_text.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "shell/viewer_watch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

namespace {

constexpr qint16 kTextRefusedWhileServing = 9164;  // "Starting other programs is refused while a request is served."
constexpr qint16 kTextUnableToStart = 9083;        // "Unable to start %1"
constexpr qint16 kTextHelp = 1800;                 // "&Help"
constexpr qint16 kTextNoHelpFile = 9120;           // "The help file %1 is not there."

}  // namespace

std::pair<QString, QStringList> SplitProgramText(const QString &text) {
    const QString whole = text.trimmed();
    if (whole.isEmpty() || QFileInfo(whole).isFile()) return {whole, {}};
    // The longest head that names a file, or a program of the search path
    // given by its bare name ("gedit notes.txt"), is the program.
    auto isProgram = [](const QString &head) {
        if (QFileInfo(head).isFile()) return true;
        return !head.contains(QLatin1Char('/')) && !head.startsWith(QLatin1Char('"')) &&
               !QStandardPaths::findExecutable(head).isEmpty();
    };
    for (qsizetype blank = whole.lastIndexOf(QLatin1Char(' ')); blank > 0;
         blank = whole.lastIndexOf(QLatin1Char(' '), blank - 1)) {
        const QString program = whole.left(blank).trimmed();
        if (isProgram(program)) return {program, QProcess::splitCommand(whole.mid(blank + 1))};
    }
    if (whole.startsWith(QLatin1Char('"'))) {
        const qsizetype close = whole.indexOf(QLatin1Char('"'), 1);
        if (close > 0) return {whole.mid(1, close - 1), QProcess::splitCommand(whole.mid(close + 1))};
    }
    return {whole, {}};
}

bool StartProgram(const QString &program, const QStringList &arguments, QString *error) {
    if (*programStarter) return programStarter(program, arguments, error);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached()) return true;
    if (error)
        *error = WithReason(GetTextOr(kTextUnableToStart, "Unable to start %1").arg(ShownName(program)),
                            process.errorString());
    return false;
}

void RunProgramText(const QString &text) {
    const QString routine = QStringLiteral("FormMain.MenuFileRun_Click");
    if (ServingRequest()) {
        ErrorMessage(
            GetTextOr(kTextRefusedWhileServing, "Starting other programs is refused while a request is served."),
            routine);
        return;
    }
    const auto [program, arguments] = SplitProgramText(text);
    QString error;
    if (!StartProgram(program, arguments, &error)) ErrorMessage(error, routine);
}

void StartStatisticsViewer(const QString &file, const QString &routine) {
    try {
        if (Preferences.StatsApplication.isEmpty()) return;
        // No one looks at the screen while a request is served: the viewer
        // is a side effect of the command, which stays done.
        if (ServingRequest()) return;
        QString error;
        // The viewer's text may carry arguments of its own before the file.
        const QString viewer = Preferences.StatsApplication;
        const auto [program, arguments] = SplitProgramText(viewer);
        const QStringList withFile = arguments + QStringList{file};
        // The program's own start watches the viewer, which says why it could
        // not open the file only once it has ended.
        const bool started = *programStarter ? programStarter(program, withFile, &error)
                                             : StartWatchedViewer(viewer, program, withFile, file, &error);
        if (!started) ErrorMessage(error, routine);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine);
    }
}

void LoadStatistics() {
    if (!IsYes(Preferences.OpenStatsAppl)) return;
    if (StaName.right(3).toUpper() == QLatin1String("XLS")) return;
    StartStatisticsViewer(StaName, QStringLiteral("FormMain.LoadStatistics"));
}

void OpenHelpFile(const QString &file) {
    try {
        const auto open = [](const QString &help) {
            if (*helpViewer) return helpViewer(help);
            return QDesktopServices::openUrl(QUrl::fromLocalFile(help));
        };
        if (!QFileInfo(file).isFile() || !open(file))
            ShowMessage(WithoutAccessKey(GetTextOr(kTextHelp, "&Help")),
                        GetTextOr(kTextNoHelpFile, "The help file %1 is not there.").arg(file),
                        MessageIcon::None);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("MenuHelpContents.Click"));
    }
}
