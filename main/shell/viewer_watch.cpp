#include "shell/viewer_watch.h"

#include "core/error_reporter.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>

namespace {

// The most of a viewer's output that a message keeps: its end, where the
// reason stands.
constexpr qint64 kOutputLimit = 16384;

// The viewers (the preference's texts) whose failure the user has been told
// and that have not opened a file since.
QSet<QString> &toldViewers() {
    static QSet<QString> told;
    return told;
}

int running = 0;

constexpr qint16 kTextNotOpened = 9080;  // "The file %1 was written, but the statistics viewer %2 could not open it:"
constexpr qint16 kTextCrashed = 9081;    // "%1 crashed."
constexpr qint16 kTextExitCode = 9082;   // "%1 ended with exit code %2."
constexpr qint16 kTextUnableToStart = 9083;  // "Unable to start %1"

// Why a viewer failed: the last line it wrote (openers try one way after
// another and say why at the end), or how it ended; and all that it wrote,
// for the message's details, when that is more than the line.
struct Failure {
    QString reason;
    QString details;
};

Failure failureOf(const QString &program, const QProcess &process, QFile *output) {
    QString said;
    bool cut = false;
    if (output != nullptr) {
        const qint64 size = output->size();
        cut = size > kOutputLimit;
        if (output->seek(cut ? size - kOutputLimit : 0)) said = QString::fromLocal8Bit(output->read(kOutputLimit));
    }
    QStringList lines = said.split(u'\n');
    // A line cut in the middle at the start is no line.
    if (cut && !lines.isEmpty()) lines.removeFirst();
    for (QString &line : lines) line = line.trimmed();
    lines.removeAll(QString());
    Failure failure;
    failure.reason = lines.isEmpty() ? QString() : lines.constLast();
    if (lines.size() > 1) failure.details = (cut ? QStringList{QStringLiteral("...")} + lines : lines).join(u'\n');
    if (process.exitStatus() == QProcess::CrashExit) {
        const QString crashed = GetTextOr(kTextCrashed, "%1 crashed.").arg(program);
        failure.reason = failure.reason.isEmpty() ? crashed : failure.reason + NewLine() + crashed;
    } else if (failure.reason.isEmpty()) {
        failure.reason = GetTextOr(kTextExitCode, "%1 ended with exit code %2.").arg(program).arg(process.exitCode());
    }
    return failure;
}

void tell(const QString &viewer, const QString &file, const Failure &failure) {
    ShowMessage(QCoreApplication::applicationName(),
                GetTextOr(kTextNotOpened, "The file %1 was written, but the statistics viewer %2 could not open it:")
                        .arg(ShownName(file), viewer) +
                    NewLine() + failure.reason,
                failure.details,
                MessageIcon::Warning);
}

}  // namespace

bool StartWatchedViewer(const QString &viewer, const QString &program, const QStringList &arguments,
                        const QString &file, QString *error) {
    // What the viewer writes goes into a file of its own rather than a pipe:
    // a pipe would break under a viewer that outlives the program.
    auto *output = new QTemporaryFile;
    if (!output->open()) {
        delete output;
        output = nullptr;
    }
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(output != nullptr ? output->fileName() : QProcess::nullDevice());
    process->start();
    const bool started = process->waitForStarted();
    if (output != nullptr) {
        // The viewer holds the file open from its start: the name goes now,
        // so nothing is left behind however long the viewer runs.
        output->setAutoRemove(false);
        QFile::remove(output->fileName());
    }
    if (!started) {
        if (error)
            *error = WithReason(GetTextOr(kTextUnableToStart, "Unable to start %1").arg(ShownName(program)),
                                process->errorString());
        delete process;
        delete output;
        return false;
    }
    ++running;
    // The process is deleted once it has ended and never before: deleting a
    // running one would end the viewer with the program.
    QObject::connect(process,
                     &QProcess::finished,
                     process,
                     [viewer, program, file, process, output](int exitCode, QProcess::ExitStatus status) {
                         --running;
                         const bool opened = status == QProcess::NormalExit && exitCode == 0;
                         const Failure failure = opened ? Failure{} : failureOf(program, *process, output);
                         process->deleteLater();
                         delete output;
                         if (opened) {
                             toldViewers().remove(viewer);
                             return;
                         }
                         if (toldViewers().contains(viewer)) return;
                         toldViewers().insert(viewer);
                         tell(viewer, file, failure);
                     });
    return true;
}

int WatchedViewersRunning() { return running; }

void ForgetToldViewers() { toldViewers().clear(); }
