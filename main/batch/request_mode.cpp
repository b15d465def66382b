#include "request_mode.h"

#include "batch_menu.h"
#include "commands/user_command.h"
#include "request_answer.h"

#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"

#include "common/system_reason.h"
#include "file_safety/file_identity.h"
#include "file_safety/resolved_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr qint16 kTextNoDirectories = 8580;  // "No communications directories specified"
constexpr qint16 kTextNoInput = 8581;        // "Unable to locate communications input directory"
constexpr qint16 kTextNoOutput = 8582;       // "Unable to locate communications output directory"
constexpr qint16 kTextServing = 7417;        // " processing request files (TEssera)..."
constexpr qint16 kTextPolling = 7418;        // " polling for request files (Tessera)..."
constexpr qint16 kTextRefused = 8856;        // "The program is busy with %1; the request was not played."
constexpr qint16 kTextOpenToAll = 8859;      // "Requests are not served: every user may write the input folder %1, ..."
constexpr qint16 kTextUnopened = 8861;       // "Unable to open request %1"
constexpr qint16 kTextALink = 8862;          // "%1 is a symbolic link: a request is never read through a link"
constexpr qint16 kTextAFolder = 8863;        // "%1 is a folder, not a file"
constexpr qint16 kTextNotRegular = 8864;     // "%1 is not a regular file"
constexpr int kPollMilliseconds = 1000;

const QString kRequestExtension = QStringLiteral(".req");
const QString kLockExtension = QStringLiteral(".lck");
const QString kAnswerExtension = QStringLiteral(".ans");

bool exitAsked = false;

bool configured() { return RequestModeSet(Preferences); }

bool isDirectory(const QString &path) { return QFileInfo(path).isDir(); }

bool endsWithNoCase(const QString &name, const QString &extension) {
    return name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive);
}

// The files of a directory, by name.
QStringList listing(const QString &directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The names of a directory's entries as the file system holds them.
QList<QByteArray> rawListing(const QString &directory) {
    QList<QByteArray> names;
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (dir == nullptr) return names;
    while (const dirent *entry = ::readdir(dir)) names.append(QByteArray(entry->d_name));
    ::closedir(dir);
    return names;
}

bool rawEndsWithNoCase(const QByteArray &name, const QString &extension) {
    return name.size() > extension.size() && name.right(extension.size()).toLower() == extension.toLatin1().toLower();
}

// One version of a request: the file (engine/file_safety/file_identity.h)
// and its size and time of change. A request dropped anew under the same
// name while the first was served is another version, also where its
// requester wrote it again into the same file (opened it anew and
// truncated it), which keeps the file's identity; and a refused request,
// which is never opened, may see its file removed and its inode given to
// the next one.
struct RequestVersion {
    engine::FileIdentity file{};
    off_t size = 0;
    timespec modified{};
    bool operator==(const RequestVersion &o) const {
        return file == o.file && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

RequestVersion versionOf(const struct stat &info) {
    return RequestVersion{engine::identity_of(info), info.st_size, info.st_mtim};
}

// The entry `name` of the open folder itself, never what a link leads to.
std::optional<RequestVersion> versionAt(int folder, const QByteArray &name) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return versionOf(info);
}

}  // namespace

// The input folder of one check, walked once by the rules of every write
// (file_safety/resolved_name.h: a link on the way is followed only where
// the rule of protected links allows) and kept open: each request is read,
// told and removed in it, never through a link. A folder that every user
// may write is refused: whoever writes a request there commands the
// program with the user's rights, and anyone could.
class RequestMode::InputFolder {
public:
    explicit InputFolder(const QString &path) {
        walked_ = engine::resolve_name(QFile::encodeName(path + u'.').toStdString());
        if (walked_.folder() < 0) {
            const std::string reason =
                walked_.error != 0 ? walked_.reason() : engine::system_reason(walked_.folder_error());
            refusal_ = WithReason(GetText(kTextNoInput) + ShownName(path), QString::fromStdString(reason));
            return;
        }
        struct stat info {};
        if (::fstat(walked_.folder(), &info) != 0) {
            refusal_ = WithReason(GetText(kTextNoInput) + ShownName(path), SystemReason(errno));
        } else if ((info.st_mode & S_IWOTH) != 0) {
            refusal_ = GetTextOr(kTextOpenToAll,
                                 "Requests are not served: every user may write the input folder %1, and a request "
                                 "written there would act with your rights")
                           .arg(ShownName(path));
        }
    }
    int fd() const { return refusal_.isEmpty() ? walked_.folder() : -1; }
    // Why no request is served from it; empty when they are.
    const QString &refusal() const { return refusal_; }

private:
    engine::ResolvedName walked_;
    QString refusal_;
};

// A request of the input folder, seen by its entry there (a link or a pipe
// is itself the request, answered and removed as any) and, to be played,
// opened for reading without following a link and without waiting for a
// pipe's writer: only a regular file is read, so that a link to another
// file (the user's own private text, say) is never read as a batch.
class RequestMode::RequestFile {
public:
    RequestFile(const InputFolder &folder, const QString &fileName, const QString &path, bool toPlay)
        : folder_(folder.fd()), name_(QFile::encodeName(fileName)) {
        seen_ = versionAt(folder_, name_);
        if (!toPlay) return;
        struct stat info {};
        if (::fstatat(folder_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            refusal_ = WithReason(GetText(kTextUnopened).arg(ShownName(path)), SystemReason(errno));
            return;
        }
        if (S_ISREG(info.st_mode)) {
            fd_ = ::openat(folder_, name_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0 && errno != ELOOP) {
                refusal_ = WithReason(GetText(kTextUnopened).arg(ShownName(path)), SystemReason(errno));
                return;
            }
            // Put in its place since it was seen: what is open now is told.
            if (fd_ >= 0 && ::fstat(fd_, &info) == 0) seen_ = versionOf(info);
            if (fd_ < 0) info.st_mode = S_IFLNK;
        }
        if (S_ISLNK(info.st_mode))
            refusal_ = GetText(kTextALink).arg(ShownName(path));
        else if (S_ISDIR(info.st_mode))
            refusal_ = GetText(kTextAFolder).arg(ShownName(path));
        else if (!S_ISREG(info.st_mode))
            refusal_ = GetText(kTextNotRegular).arg(ShownName(path));
        if (!refusal_.isEmpty() && fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RequestFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    RequestFile(const RequestFile &) = delete;
    RequestFile &operator=(const RequestFile &) = delete;

    // The request open for its play; -1 when it is not played.
    int fd() const { return fd_; }
    // Why it is not played; empty when it is.
    const QString &refusal() const { return refusal_; }
    // True while its name still leads to the request seen: one dropped
    // under the same name meanwhile is another.
    bool unchanged() const { return seen_ && versionAt(folder_, name_) == seen_; }
    // Removes its name while that leads to the request seen.
    void remove() const {
        if (unchanged()) engine::remove_if_still(folder_, name_.toStdString(), seen_->file);
    }

private:
    int folder_;
    QByteArray name_;
    int fd_ = -1;
    QString refusal_;
    std::optional<RequestVersion> seen_;
};

namespace {

// The requester's lock B.lck, with its extension in any letter case, as
// requesters write their request's in any.
bool lockedByRequester(const QStringList &files, const QString &base) {
    for (const QString &file : files)
        if (file.size() == base.size() + kLockExtension.size() && file.startsWith(base) &&
            endsWithNoCase(file, kLockExtension))
            return true;
    return false;
}

// Whether the request B waits for the program: not still being written
// (its requester's lock), nor being served or left unanswered (our lock in
// the output folder), nor waiting for its earlier answer to go.
bool waitsForTheProgram(const QStringList &files, const QString &base, const QString &output) {
    return !lockedByRequester(files, base) && !QFileInfo::exists(output + base + kLockExtension) &&
           !QFileInfo::exists(output + base + kAnswerExtension);
}

// Raw names: the toolkit's listing leaves out a name that is not valid
// UTF-8, and such a request is served too.
bool anyRequest() {
    for (const QByteArray &name : rawListing(Preferences.ComInput))
        if (rawEndsWithNoCase(name, kRequestExtension)) return true;
    return false;
}

// Our lock B.lck in the output folder, created only when no one else holds
// it, holding the line B.
bool takeLock(const QString &lockPath, const QString &base) {
    QFile lock(lockPath);
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const QByteArray lockLine = (base + NewLine()).toUtf8();
    const bool locked = lock.write(lockLine) == lockLine.size();
    lock.close();
    if (!locked) lock.remove();
    return locked;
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
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, &RequestMode::TimerCom_Timer);
}

void RequestMode::caption(const QString &suffix) {
    if (host_.setCaption) host_.setCaption(suffix);
}

void RequestMode::CommunicationsInit() {
    timer_.stop();
    // The requests found waiting are counted again by the new folders' poll.
    deadline_.stop();
    waitingOnUser_.clear();
    on_ = false;
    // A window that has closed serves no request.
    if (stopped_) return;
    // A refusal of the folders before is told until the mode starts again.
    SetStatusMessage(StatusMessage::Requests, QString());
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
        if (const InputFolder input(Preferences.ComInput); !input.refusal().isEmpty()) {
            refuseFolder(input.refusal());
            return;
        }
        caption(GetText(kTextPolling));
        on_ = true;
        timer_.start();
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMain.CommunicationsInit"));
    }
}

void RequestMode::Stop() {
    timer_.stop();
    deadline_.stop();
    on_ = false;
    stopped_ = true;
    waitingOnUser_.clear();
}

void RequestMode::refuseFolder(const QString &reason) {
    timer_.stop();
    deadline_.stop();
    waitingOnUser_.clear();
    on_ = false;
    caption(QString());
    // No box: the mode may start unattended, and no request waits on it.
    SetStatusMessage(StatusMessage::Requests, reason);
    qWarning().noquote() << QStringLiteral("FormMain.CommunicationsInit:") << reason;
}

void RequestMode::TimerCom_Timer() {
    if (stopped_) return;
    if (!anyRequest()) {
        waitingOnUser_.clear();
        deadline_.stop();
        return;
    }
    // The user goes first: a request waits for a dialog, a recording or a
    // wait that only the user ends, until its limit.
    const QString task = host_.waitingOnUser ? host_.waitingOnUser() : QString();
    // Once the user's wait is over, a request whose limit ran out behind it
    // (this tick came late) is refused all the same, never played.
    refuseOverdue(task);
    if (!task.isEmpty()) return;
    // The program's own work goes first too, and ends by itself: a request
    // waits for it, and its limit counts only behind the user.
    if (!busyWith().isEmpty() || closing()) return;
    timer_.stop();
    CommunicationsCheck();
    if (on_ && !timer_.isActive()) timer_.start();
}

QString RequestMode::busyWith() const {
    if (host_.busyWith)
        if (QString task = host_.busyWith(); !task.isEmpty()) return task;
    // A play under way: its lines, its halt or its end. (A batch that the
    // user records or debugs is a wait on the user: host_.waitingOnUser.)
    switch (BatchMode) {
        case kBatchPlaying:
        case kBatchHalted:
        case kBatchEndOfFile:
            return CommandName(FindCommand(CommandId::BatchPlay));
        default:
            return QString();
    }
}

bool RequestMode::closing() const { return host_.closing && host_.closing(); }

QString RequestMode::refusedReport(const QString &task) {
    return ErrorReport(GetTextOr(kTextRefused, "The program is busy with %1; the request was not played.").arg(task),
                       QStringLiteral("FormMain.TimerCom_Timer"));
}

void RequestMode::refuseOverdue(const QString &task) {
    deadline_.stop();
    // Nothing waited on the user, and nothing does now.
    if (task.isEmpty() && waitingOnUser_.isEmpty()) return;
    // Missing folders are reported by the check, once the program is idle.
    if (!configured() || !isDirectory(Preferences.ComInput) || !isDirectory(Preferences.ComOutput)) {
        waitingOnUser_.clear();
        return;
    }
    const RequestFolders folders{Preferences.ComInput, Preferences.ComOutput};
    const InputFolder input(folders.input);
    if (!input.refusal().isEmpty()) {
        refuseFolder(input.refusal());
        return;
    }
    const qint64 limit = RequestHoldWait().count();
    // An answer may let events through (a wait for its file): no tick runs
    // inside it.
    timer_.stop();
    renameUndecodableRequests(folders);
    const QStringList files = listing(folders.input);
    QHash<QString, UserWait> waiting;
    qint64 firstLimit = -1;
    for (const QString &file : files) {
        if (!endsWithNoCase(file, kRequestExtension)) continue;
        const QString base = file.left(file.size() - kRequestExtension.size());
        if (!waitsForTheProgram(files, base, folders.output)) continue;
        const QString path = folders.input + file;
        UserWait wait = waitingOnUser_.value(path);
        // A request found only now, when the user's wait is over, never
        // waited on the user.
        if (!wait.since.isValid() && task.isEmpty()) continue;
        if (!wait.since.isValid()) wait.since.start();
        if (!task.isEmpty()) wait.task = task;
        const qint64 left = limit - wait.since.elapsed();
        if (left <= 0) {
            refuse(input, file, base, folders, refusedReport(wait.task));
        } else if (!task.isEmpty()) {
            waiting.insert(path, wait);
            if (firstLimit < 0 || left < firstLimit) firstLimit = left;
        }
    }
    waitingOnUser_ = waiting;
    if (on_ && !timer_.isActive()) timer_.start();
    if (on_ && firstLimit >= 0) deadline_.start(int(std::min<qint64>(firstLimit, std::numeric_limits<int>::max())));
}

void RequestMode::RefuseAll(const QString &report) {
    if (!configured() || !isDirectory(Preferences.ComInput) || !isDirectory(Preferences.ComOutput)) return;
    // The folders as the preferences hold them: the mode has not started,
    // which would end each with a "/".
    RequestFolders folders{Preferences.ComInput, Preferences.ComOutput};
    for (QString *directory : {&folders.input, &folders.output})
        if (!directory->endsWith(u'/')) *directory += u'/';
    // A folder that every user may write holds no request of the user's to
    // answer.
    const InputFolder input(folders.input);
    if (!input.refusal().isEmpty()) {
        qWarning().noquote() << QStringLiteral("FormMain.Startup:") << input.refusal();
        return;
    }
    renameUndecodableRequests(folders);
    const QStringList files = listing(folders.input);
    for (const QString &file : files) {
        if (!endsWithNoCase(file, kRequestExtension)) continue;
        const QString base = file.left(file.size() - kRequestExtension.size());
        if (!waitsForTheProgram(files, base, folders.output)) continue;
        refuse(input, file, base, folders, report);
    }
}

void RequestMode::refuse(const InputFolder &input, const QString &fileName, const QString &base,
                         const RequestFolders &folders, const QString &report) {
    if (!takeLock(folders.output + base + kLockExtension, base)) return;
    const RequestFile request(input, fileName, folders.input + fileName, false);
    // Written as a request's answer is when the program is idle: the
    // running command's own limit (as long as it takes, until the user
    // stops it) is not the answer's.
    const engine::HoldWaitLimitScope limit(kProgramHoldWait);
    deliver(request, base, folders, RequestAnswer(false, report + NewLine()));
}

void RefuseWaitingRequests(const QString &reason) {
    RequestMode refusing(RequestModeHost{});
    refusing.RefuseAll(ErrorReport(reason, QStringLiteral("FormMain.Startup")));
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
        // The folders this check serves: a request may switch them, and is
        // still answered where it came from.
        const RequestFolders folders{Preferences.ComInput, Preferences.ComOutput};
        const InputFolder input(folders.input);
        if (!input.refusal().isEmpty()) {
            refuseFolder(input.refusal());
            return;
        }
        renameUndecodableRequests(folders);
        const QStringList files = listing(folders.input);
        for (const QString &file : files) {
            // A request switched the folders: the new ones are served from
            // the next poll on.
            if (Preferences.ComInput != folders.input || Preferences.ComOutput != folders.output) return;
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
            serve(input, file, base, folders);
            // The main window closes: the requests left wait for the
            // program's next start.
            if (stopped_ || closing()) return;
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

void RequestMode::renameUndecodableRequests(const RequestFolders &folders) {
    const QString &input = folders.input;
    const QList<QByteArray> names = rawListing(input);
    for (const QByteArray &name : names) {
        if (!rawEndsWithNoCase(name, kRequestExtension)) continue;
        const QString decoded = decodeTextLine(name);
        if (decoded.toUtf8() == name) continue;  // valid UTF-8: served as it is
        const QByteArray rawBase = name.left(name.size() - kRequestExtension.size());
        // Still being written by its requester.
        bool locked = false;
        for (const QByteArray &other : names)
            if (other.size() == rawBase.size() + kLockExtension.size() && other.startsWith(rawBase) &&
                rawEndsWithNoCase(other, kLockExtension))
                locked = true;
        if (locked) continue;
        // The answer of an earlier request of this name, under the name its
        // requester gave it, has not been taken yet: this one waits under
        // its own name, as a request whose name is valid UTF-8 waits.
        const QByteArray rawAnswer = QFile::encodeName(folders.output) + rawBase + kAnswerExtension.toLatin1();
        struct stat answer {};
        if (::lstat(rawAnswer.constData(), &answer) == 0) continue;
        // Renamed to its Latin-1 reading in UTF-8, served under that name,
        // and answered under the name its requester gave it.
        const QString target = input + decoded;
        if (QFileInfo::exists(target)) continue;
        const QByteArray from = QFile::encodeName(input) + name;
        if (::rename(from.constData(), QFile::encodeName(target).constData()) != 0) continue;
        rawAnswerNames_.insert(decoded.left(decoded.size() - kRequestExtension.size()), rawBase);
    }
}

void RequestMode::serve(const InputFolder &input, const QString &fileName, const QString &base,
                        const RequestFolders &folders) {
    const QString path = folders.input + fileName;
    if (!takeLock(folders.output + base + kLockExtension, base)) return;
    caption(GetText(kTextServing));
    const RequestFile request(input, fileName, path, true);

    QByteArray answer;
    {
        RequestServingScope serving;
        // No one can stop a request: a file that another program holds is
        // waited for until the request's limit, and the request then fails
        // with the reason, so that the requests after it are served.
        const engine::HoldWaitLimitScope limit(RequestHoldWait());
        AnswerText.clear();
        // Played by its own name: the user's last batch file (BatName,
        // which Batch > Play offers) stays the user's.
        exitAsked = false;
        bool ok = false;
        try {
            if (request.refusal().isEmpty()) {
                ok = PlayBatchFile(path, kBatchPlaying, request.fd());
            } else {
                ErrorMessage(request.refusal());
                ok = false;
            }
        } catch (const std::exception &failure) {
            ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormMain.CommunicationsCheck"));
            ok = false;
        }
        BatchMode = kBatchIdle;
        answer = RequestAnswer(ok, AnswerText);
        AnswerText.clear();
    }

    deliver(request, base, folders, answer);
    caption(on_ ? GetText(kTextPolling) : QString());
}

void RequestMode::deliver(const RequestFile &request, const QString &base, const RequestFolders &folders,
                          const QByteArray &answer) {
    const QString lockPath = folders.output + base + kLockExtension;
    const QString answerPath = folders.output + base + kAnswerExtension;
    if (!QFileInfo::exists(answerPath) && QFileInfo::exists(lockPath)) {
        // Written beside its final name and renamed when whole: a requester
        // never reads half an answer. An answer that could not be written
        // leaves the request and our lock in place, and the failure goes to
        // the log: no box may wait for a person while requests are served.
        QString error;
        if (SaveFileWhole(answerPath, answer, &error)) {
            // A request of the same name dropped while this one was served
            // is another file: it stays for a later poll.
            if (!lockedByRequester(listing(folders.input), base)) request.remove();
            if (const auto raw = rawAnswerNames_.constFind(base); raw != rawAnswerNames_.cend()) {
                const QByteArray rawAnswer = QFile::encodeName(folders.output) + *raw + kAnswerExtension.toLatin1();
                ::rename(QFile::encodeName(answerPath).constData(), rawAnswer.constData());
                rawAnswerNames_.erase(raw);
            }
            QFile::remove(lockPath);
        } else {
            qWarning().noquote() << QStringLiteral("FormMain.CommunicationsCheck:")
                                 << WithReason(QStringLiteral("Unable to write answer file ") + answerPath, error);
        }
    }
}
