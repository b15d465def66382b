#include "request_mode.h"

#include "batch_menu.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace {

constexpr qint16 kTextNoDirectories = 8580;  // "No communications directories specified"
constexpr qint16 kTextNoInput = 8581;        // "Unable to locate communications input directory"
constexpr qint16 kTextNoOutput = 8582;       // "Unable to locate communications output directory"
constexpr qint16 kTextServing = 7417;        // " processing request files (TEssera)..."
constexpr qint16 kTextPolling = 7418;        // " polling for request files (Tessera)..."
constexpr int kPollMilliseconds = 1000;

const QString kRequestExtension = QStringLiteral(".req");
const QString kLockExtension = QStringLiteral(".lck");
const QString kAnswerExtension = QStringLiteral(".ans");

bool exitAsked = false;

bool configured() {
    return !Preferences.ComInput.isEmpty() && Preferences.ComPolling == QLatin1String("Y") &&
           !Preferences.ComOutput.isEmpty();
}

bool isDirectory(const QString &path) { return QFileInfo(path).isDir(); }

bool endsWithNoCase(const QString &name, const QString &extension) {
    return name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive);
}

// The files of the input directory, by name.
QStringList listing() {
    return QDir(Preferences.ComInput).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The requester's lock B.lck, with its extension in any letter case, as
// requesters write their request's in any.
bool lockedByRequester(const QStringList &files, const QString &base) {
    for (const QString &file : files)
        if (file.size() == base.size() + kLockExtension.size() && file.startsWith(base) &&
            endsWithNoCase(file, kLockExtension))
            return true;
    return false;
}

bool anyRequest() {
    for (const QString &file : listing())
        if (endsWithNoCase(file, kRequestExtension)) return true;
    return false;
}

}  // namespace

void ExitAfterRequest() {
    exitAsked = true;
    // The play loop stops after this line; a play that ran to its end
    // answers "0".
    BatchMode = kBatchEndOfFile;
}

RequestMode::RequestMode(RequestModeHost host, QObject *parent) : QObject(parent), host_(std::move(host)) {
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &RequestMode::TimerCom_Timer);
}

void RequestMode::caption(const QString &suffix) {
    if (host_.setCaption) host_.setCaption(suffix);
}

void RequestMode::CommunicationsInit() {
    timer_.stop();
    on_ = false;
    try {
        if (!configured()) {
            caption(QString());
            return;
        }
        for (QString *directory : {&Preferences.ComInput, &Preferences.ComOutput})
            if (!directory->endsWith(u'/')) *directory += u'/';
        if (!isDirectory(Preferences.ComInput)) {
            ErrorMessage(GetText(kTextNoInput) + Preferences.ComInput);
            caption(QString());
            return;
        }
        if (!isDirectory(Preferences.ComOutput)) {
            ErrorMessage(GetText(kTextNoOutput) + Preferences.ComOutput);
            caption(QString());
            return;
        }
        caption(GetText(kTextPolling));
        on_ = true;
        timer_.start();
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMain.CommunicationsInit"));
    }
}

void RequestMode::TimerCom_Timer() {
    // A user's play, recording, dialog or command goes first.
    if (BatchMode != kBatchIdle) return;
    if (host_.busy && host_.busy()) return;
    if (!anyRequest()) return;
    timer_.stop();
    CommunicationsCheck();
    if (on_ && !timer_.isActive()) timer_.start();
}

void RequestMode::CommunicationsCheck() {
    AnswerText.clear();
    try {
        if (!configured()) {
            ErrorMessage(GetText(kTextNoDirectories));
            caption(QString());
            return;
        }
        if (!isDirectory(Preferences.ComInput)) {
            ErrorMessage(GetText(kTextNoInput) + Preferences.ComInput);
            caption(QString());
            return;
        }
        const QStringList files = listing();
        for (const QString &file : files) {
            if (!endsWithNoCase(file, kRequestExtension)) continue;
            const QString base = file.left(file.size() - kRequestExtension.size());
            // Still being written by its requester.
            if (lockedByRequester(files, base)) continue;
            if (!isDirectory(Preferences.ComOutput)) {
                ErrorMessage(GetText(kTextNoOutput) + Preferences.ComOutput);
                caption(QString());
                return;
            }
            // Being served, or left unanswered.
            if (QFileInfo::exists(Preferences.ComOutput + base + kLockExtension)) continue;
            // The answer of an earlier request of the same name has not been
            // taken yet: this one waits, so that answer is not overwritten
            // and this one is not played without being answered.
            if (QFileInfo::exists(Preferences.ComOutput + base + kAnswerExtension)) continue;
            serve(file, base);
            if (exitAsked) {
                exitAsked = false;
                if (host_.exitProgram) host_.exitProgram();
                return;
            }
        }
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMain.CommunicationsCheck"));
        caption(QString());
    }
}

void RequestMode::serve(const QString &fileName, const QString &base) {
    const QString request = Preferences.ComInput + fileName;
    const QString lockPath = Preferences.ComOutput + base + kLockExtension;
    // Our lock, created only when no one else holds it.
    QFile lock(lockPath);
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    const QByteArray lockLine = (base + NewLine()).toUtf8();
    const bool locked = lock.write(lockLine) == lockLine.size();
    lock.close();
    if (!locked) {
        lock.remove();
        return;
    }
    caption(GetText(kTextServing));

    QString answer;
    {
        RequestServingScope serving;
        AnswerText.clear();
        BatName = request;
        exitAsked = false;
        bool ok = false;
        try {
            ok = host_.play ? host_.play(BatName) : PlayBatchFile(BatName, kBatchPlaying);
        } catch (const std::exception &failure) {
            ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMain.CommunicationsCheck"));
            ok = false;
        }
        BatchMode = kBatchIdle;
        answer = (ok ? QStringLiteral("0") : QStringLiteral("1")) + NewLine() + AnswerText + NewLine();
        AnswerText.clear();
    }

    const QString answerPath = Preferences.ComOutput + base + kAnswerExtension;
    if (!QFileInfo::exists(answerPath) && QFileInfo::exists(lockPath)) {
        // Written beside its final name and renamed when whole: a requester
        // never reads half an answer.
        QSaveFile file(answerPath);
        const QByteArray bytes = answer.toUtf8();
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            if (QFileInfo::exists(request)) QFile::remove(request);
            QFile::remove(lockPath);
        } else {
            ErrorMessage(file.errorString() + QStringLiteral(": ") + answerPath,
                         QStringLiteral("FormMain.CommunicationsCheck"));
        }
    }
    caption(GetText(kTextPolling));
}
