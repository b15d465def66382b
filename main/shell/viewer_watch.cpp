#include "shell/viewer_watch.h"

#include "core/error_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>

namespace {

// The most of a viewer's output that a message quotes.
constexpr qint64 kReasonLimit = 2000;

// The viewers (the preference's texts) whose failure the user has been told
// and that have not opened a file since.
QSet<QString> &toldViewers() {
    static QSet<QString> told;
    return told;
}

int running = 0;

QString reasonOf(const QString &program, const QProcess &process, QFile *output) {
    QString said;
    if (output != nullptr && output->seek(0)) said = QString::fromLocal8Bit(output->read(kReasonLimit)).trimmed();
    if (process.exitStatus() == QProcess::CrashExit)
        return said.isEmpty() ? program + QStringLiteral(" crashed.") : said + NewLine() + program + " crashed.";
    if (!said.isEmpty()) return said;
    return program + QStringLiteral(" ended with exit code %1.").arg(process.exitCode());
}

void tell(const QString &viewer, const QString &file, const QString &reason) {
    ShowMessage(QCoreApplication::applicationName(),
                QStringLiteral("The file ") + file + QStringLiteral(" was written, but the statistics viewer ") +
                    viewer + QStringLiteral(" could not open it:") + NewLine() + reason,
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
        delete process;
        delete output;
        if (error) *error = QStringLiteral("Unable to start ") + program;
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
                         const QString reason = opened ? QString() : reasonOf(program, *process, output);
                         process->deleteLater();
                         delete output;
                         if (opened) {
                             toldViewers().remove(viewer);
                             return;
                         }
                         if (toldViewers().contains(viewer)) return;
                         toldViewers().insert(viewer);
                         tell(viewer, file, reason);
                     });
    return true;
}

int WatchedViewersRunning() { return running; }
