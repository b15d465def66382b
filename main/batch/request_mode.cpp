#include "request_mode.h"

#include "batch_menu.h"
#include "commands/user_command.h"
#include "request_answer.h"
#include "request_mode_folders.h"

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

#include "file_safety/file_identity.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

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
constexpr qint16 kTextUnopened = 8861;       // "Unable to open request %1"
constexpr qint16 kTextALink = 8862;          // "%1 is a symbolic link: a request is never read through a link"
constexpr qint16 kTextAFolder = 8863;        // "%1 is a folder, not a file"
constexpr qint16 kTextNotRegular = 8864;     // "%1 is not a regular file"
constexpr qint16 kTextUnwritten = 9000;      // "Unable to write answer file %1"
constexpr qint16 kTextHardLinked = 9008;     // "%1 has more than one hard link: a request is read only from ..."
constexpr qint16 kTextAnswerFile = 9009;     // "Request %1 waits: the name of its answer, %2, is taken by a file ..."
constexpr qint16 kTextAnswerLink = 9010;     // "... the name of its answer, %2, is taken by a symbolic link ..."
constexpr qint16 kTextLockFile = 9011;       // "... the name of its lock, %2, is taken by a file ..."
constexpr qint16 kTextLockLink = 9012;       // "... the name of its lock, %2, is taken by a symbolic link ..."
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

// The entries of a request folder that are no folders, by name; a name
// that is not valid UTF-8 is left out (renameUndecodableRequests gives such
// a request a name that is).
QStringList listing(const RequestFolder &folder) {
    QStringList files;
    for (const QByteArray &name : folder.entries())
        if (const QString decoded = QFile::decodeName(name); QFile::encodeName(decoded) == name) files.append(decoded);
    std::sort(files.begin(), files.end());
    return files;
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

// A request of the input folder, seen by its entry there (a link or a pipe
// is itself the request, answered and removed as any) and, to be played,
// opened for reading without following a link and without waiting for a
// pipe's writer: only a regular file of no other name is read, so that a
// link to another file (the user's own private text, say), symbolic or
// hard, is never read as a batch.
class RequestMode::RequestFile {
public:
    RequestFile(const RequestFolder &folder, const QString &fileName, const QString &path, bool toPlay)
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
        else if (info.st_nlink > 1)
            // Another name of the file may be anyone's file that its
            // owner never meant as a request.
            refusal_ = GetTextOr(kTextHardLinked,
                                 "%1 has more than one hard link: a request is read only from a file of its own")
                           .arg(ShownName(path));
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
    // Its name in the input folder.
    QString name() const { return QFile::decodeName(name_); }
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

// Raw names: a request whose name is not valid UTF-8 is served too.
bool anyRequest(const RequestFolder &input) {
    for (const QByteArray &name : input.entries())
        if (rawEndsWithNoCase(name, kRequestExtension)) return true;
    return false;
}

QByteArray lockName(const QString &base) { return QFile::encodeName(base + kLockExtension); }

// Our lock B.lck in the output folder, made there as a new file (never
// through a link, never over what another made), holding the line B: the
// file made, or none.
std::optional<engine::FileIdentity> takeLock(const RequestFolder &output, const QString &base) {
    const QByteArray name = lockName(base);
    const int fd = ::openat(output.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    const QByteArray lockLine = (base + NewLine()).toUtf8();
    struct stat made {};
    const bool locked =
        ::write(fd, lockLine.constData(), std::size_t(lockLine.size())) == lockLine.size() && ::fstat(fd, &made) == 0;
    if (!locked) engine::remove_if_still(output.fd(), name.toStdString(), fd);
    ::close(fd);
    if (!locked) return std::nullopt;
    return engine::identity_of(made);
}

const QString kCheckRoutine = QStringLiteral("FormMain.CommunicationsCheck");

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
    folders_.reset();
    refusal_.clear();
    taken_.clear();
    takenSaid_.clear();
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
            ErrorMessage(GetText(kTextNoInput) + ShownName(Preferences.ComInput));
            caption(QString());
            return;
        }
        if (!isDirectory(Preferences.ComOutput)) {
            ErrorMessage(GetText(kTextNoOutput) + ShownName(Preferences.ComOutput));
            caption(QString());
            return;
        }
        // The folders are opened now and held; folders refused now are
        // checked again at every poll.
        folders_ = std::make_shared<RequestFolders>(Preferences.ComInput, Preferences.ComOutput);
        caption(GetText(kTextPolling));
        on_ = true;
        timer_.start();
        checkFolders(QStringLiteral("FormMain.CommunicationsInit"));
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

bool RequestMode::checkFolders(const QString &routine) {
    if (!folders_) return false;
    const QString refusal = folders_->check();
    if (refusal != refusal_) {
        refusal_ = refusal;
        // No box: the mode may run unattended, and no request waits on it.
        SetStatusMessage(StatusMessage::Requests, refusal);
        // The names said taken are said again once the folders are served.
        taken_.clear();
        takenSaid_.clear();
        if (refusal.isEmpty()) {
            caption(GetText(kTextPolling));
        } else {
            // Nothing is served, nor refused, from folders refused.
            deadline_.stop();
            waitingOnUser_.clear();
            caption(QString());
            qWarning().noquote() << routine + u':' << refusal;
        }
    }
    if (refusal.isEmpty()) forgetFreedNames(folders_->output());
    return refusal.isEmpty();
}

QByteArray RequestMode::answerName(const QString &base) const {
    if (const auto raw = rawAnswerNames_.constFind(base); raw != rawAnswerNames_.cend())
        return *raw + kAnswerExtension.toLatin1();
    return QFile::encodeName(base + kAnswerExtension);
}

bool RequestMode::waitsForTheProgram(const RequestFolders &folders, const QStringList &files,
                                     const QString &base) const {
    return !lockedByRequester(files, base) && !folders.output().entry(lockName(base)) &&
           !folders.output().entry(answerName(base));
}

bool RequestMode::namesFree(const RequestFolders &folders, const QString &fileName, const QString &base) {
    for (const bool lock : {true, false}) {
        const QByteArray name = lock ? lockName(base) : answerName(base);
        const std::optional<struct stat> entry = folders.output().entry(name);
        if (!entry) continue;
        // Our own lock (a request served, or left unanswered) or answer
        // (not yet taken) is waited for without a word.
        if (!OtherUsersName(*entry).isEmpty()) sayTaken(folders, fileName, name, *entry, lock);
        return false;
    }
    return true;
}

void RequestMode::sayTaken(const RequestFolders &folders, const QString &fileName, const QByteArray &leaf,
                           const struct stat &entry, bool lock) {
    const engine::FileIdentity file = engine::identity_of(entry);
    const auto taker = std::pair(file.device, file.inode);
    if (const auto said = taken_.constFind(leaf); said != taken_.cend() && *said == taker) return;
    taken_.insert(leaf, taker);
    const bool link = S_ISLNK(entry.st_mode);
    const qint16 text = lock ? (link ? kTextLockLink : kTextLockFile) : (link ? kTextAnswerLink : kTextAnswerFile);
    takenSaid_ = GetTextOr(text, "Request %1 waits: %2 is taken by another user (%3)")
                     .arg(ShownName(folders.inputPath() + fileName),
                          ShownName(folders.outputPath() + decodeTextLine(leaf)),
                          OtherUsersName(entry));
    SetStatusMessage(StatusMessage::Requests, takenSaid_);
    qWarning().noquote() << kCheckRoutine + u':' << takenSaid_;
}

void RequestMode::forgetFreedNames(const RequestFolder &output) {
    for (auto said = taken_.begin(); said != taken_.end();) {
        const std::optional<struct stat> entry = output.entry(said.key());
        const engine::FileIdentity file = entry ? engine::identity_of(*entry) : engine::FileIdentity{};
        if (entry && std::pair(file.device, file.inode) == said.value())
            ++said;
        else
            said = taken_.erase(said);
    }
    if (!taken_.isEmpty() || takenSaid_.isEmpty()) return;
    if (StatusMessageText(StatusMessage::Requests) == takenSaid_) SetStatusMessage(StatusMessage::Requests, QString());
    takenSaid_.clear();
}

void RequestMode::TimerCom_Timer() {
    if (stopped_ || !on_) return;
    // Nothing is read, served or refused from folders that are not safe.
    if (!checkFolders(QStringLiteral("FormMain.TimerCom_Timer"))) return;
    if (!anyRequest(folders_->input())) {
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
    // Folders that are not safe (the poll said why) serve nothing.
    if (!folders_ || !folders_->safe()) {
        waitingOnUser_.clear();
        return;
    }
    const std::shared_ptr<RequestFolders> folders = folders_;
    const qint64 limit = RequestHoldWait().count();
    // An answer may let events through (a wait for its file): no tick runs
    // inside it.
    timer_.stop();
    renameUndecodableRequests(*folders);
    const QStringList files = listing(folders->input());
    QHash<QString, UserWait> waiting;
    qint64 firstLimit = -1;
    for (const QString &file : files) {
        if (!endsWithNoCase(file, kRequestExtension)) continue;
        const QString base = file.left(file.size() - kRequestExtension.size());
        if (!waitsForTheProgram(*folders, files, base)) continue;
        const QString path = folders->inputPath() + file;
        UserWait wait = waitingOnUser_.value(path);
        // A request found only now, when the user's wait is over, never
        // waited on the user.
        if (!wait.since.isValid() && task.isEmpty()) continue;
        if (!wait.since.isValid()) wait.since.start();
        if (!task.isEmpty()) wait.task = task;
        const qint64 left = limit - wait.since.elapsed();
        if (left <= 0) {
            refuse(*folders, file, base, refusedReport(wait.task));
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
    QString input = Preferences.ComInput;
    QString output = Preferences.ComOutput;
    for (QString *directory : {&input, &output})
        if (!directory->endsWith(u'/')) *directory += u'/';
    // Folders that are not safe hold no request of the user's to answer.
    RequestFolders folders(input, output);
    if (const QString refusal = folders.check(); !refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral("FormMain.Startup:") << refusal;
        return;
    }
    renameUndecodableRequests(folders);
    const QStringList files = listing(folders.input());
    for (const QString &file : files) {
        if (!endsWithNoCase(file, kRequestExtension)) continue;
        const QString base = file.left(file.size() - kRequestExtension.size());
        if (!waitsForTheProgram(folders, files, base)) continue;
        refuse(folders, file, base, report);
    }
}

void RequestMode::refuse(const RequestFolders &folders, const QString &fileName, const QString &base,
                         const QString &report) {
    const std::optional<engine::FileIdentity> lock = takeLock(folders.output(), base);
    if (!lock) return;
    const RequestFile request(folders.input(), fileName, folders.inputPath() + fileName, false);
    // Written as a request's answer is when the program is idle: the
    // running command's own limit (as long as it takes, until the user
    // stops it) is not the answer's.
    const engine::HoldWaitLimitScope limit(kProgramHoldWait);
    deliver(request, base, folders, *lock, RequestAnswer(false, report + NewLine()));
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
            ErrorMessage(GetText(kTextNoInput) + ShownName(Preferences.ComInput));
            caption(QString());
            return;
        }
        if (!checkFolders(kCheckRoutine)) return;
        // The folders this check serves: a request may switch them, and is
        // still answered where it came from.
        const std::shared_ptr<RequestFolders> folders = folders_;
        renameUndecodableRequests(*folders);
        const QStringList files = listing(folders->input());
        for (const QString &file : files) {
            // A request switched the folders: the new ones are served from
            // the next poll on.
            if (Preferences.ComInput != folders->inputPath() || Preferences.ComOutput != folders->outputPath()) return;
            if (!endsWithNoCase(file, kRequestExtension)) continue;
            const QString base = file.left(file.size() - kRequestExtension.size());
            // Still being written by its requester.
            if (lockedByRequester(files, base)) continue;
            if (!isDirectory(Preferences.ComOutput)) {
                ErrorMessage(GetText(kTextNoOutput) + ShownName(Preferences.ComOutput));
                caption(QString());
                return;
            }
            // The folders may have been opened to everyone, or their names
            // moved, while the request before was served.
            if (folders_ == folders && !checkFolders(kCheckRoutine)) return;
            // Being served, or left unanswered; or the answer of an earlier
            // request of the same name has not been taken yet: this one
            // waits, so that answer is not overwritten and this one is not
            // played without being answered. A name that another user's
            // file takes is said.
            if (!namesFree(*folders, file, base)) continue;
            serve(*folders, file, base);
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
        ErrorMessage(QString::fromUtf8(failure.what()), kCheckRoutine);
        caption(QString());
    }
}

void RequestMode::renameUndecodableRequests(const RequestFolders &folders) {
    const RequestFolder &input = folders.input();
    const QList<QByteArray> names = input.entries();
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
        if (folders.output().entry(rawBase + kAnswerExtension.toLatin1())) continue;
        // Renamed to its Latin-1 reading in UTF-8, served under that name,
        // and answered under the name its requester gave it.
        const QByteArray target = QFile::encodeName(decoded);
        if (input.entry(target)) continue;
        if (::renameat(input.fd(), name.constData(), input.fd(), target.constData()) != 0) continue;
        rawAnswerNames_.insert(decoded.left(decoded.size() - kRequestExtension.size()), rawBase);
    }
}

void RequestMode::serve(const RequestFolders &folders, const QString &fileName, const QString &base) {
    const QString path = folders.inputPath() + fileName;
    const std::optional<engine::FileIdentity> lock = takeLock(folders.output(), base);
    if (!lock) return;
    caption(GetText(kTextServing));
    const RequestFile request(folders.input(), fileName, path, true);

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
            ErrorMessage(QString::fromUtf8(failure.what()), kCheckRoutine);
            ok = false;
        }
        BatchMode = kBatchIdle;
        answer = RequestAnswer(ok, AnswerText);
        AnswerText.clear();
    }

    deliver(request, base, folders, *lock, answer);
    caption(on_ && refusal_.isEmpty() ? GetText(kTextPolling) : QString());
}

void RequestMode::deliver(const RequestFile &request, const QString &base, const RequestFolders &folders,
                          const engine::FileIdentity &lock, const QByteArray &answer) {
    const RequestFolder &output = folders.output();
    const std::string lockLeaf = lockName(base).toStdString();
    const QByteArray answerLeaf = answerName(base);
    // Only while our lock is still there, and no answer: a requester never
    // finds an answer replaced, nor one made over what another user put
    // there.
    if (!engine::names_file(output.fd(), lockLeaf, lock)) return;
    if (const std::optional<struct stat> there = output.entry(answerLeaf)) {
        if (!OtherUsersName(*there).isEmpty()) sayTaken(folders, request.name(), answerLeaf, *there, false);
        return;
    }
    // Made beside its final name and named when whole: a requester never
    // reads half an answer. An answer that could not be made leaves the
    // request and our lock in place, and the failure goes to the log: no
    // box may wait for a person while requests are served.
    const int error = MakeAnswerFile(output.fd(), answerLeaf, answer, output.path());
    if (error == 0) {
        // A request of the same name dropped while this one was served
        // is another file: it stays for a later poll.
        if (!lockedByRequester(listing(folders.input()), base)) request.remove();
        rawAnswerNames_.remove(base);
        engine::remove_if_still(output.fd(), lockLeaf, lock);
        return;
    }
    // Its name taken by another user's file or link meanwhile.
    if (const std::optional<struct stat> there = output.entry(answerLeaf);
        error == EEXIST && there && !OtherUsersName(*there).isEmpty()) {
        sayTaken(folders, request.name(), answerLeaf, *there, false);
        return;
    }
    qWarning().noquote() << kCheckRoutine + u':'
                         << WithReason(GetTextOr(kTextUnwritten, "Unable to write answer file %1")
                                           .arg(ShownName(folders.outputPath() + decodeTextLine(answerLeaf))),
                                       SystemReason(error));
}
