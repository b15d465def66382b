#include "core/save_file.h"

#include "core/error_reporter.h"
#include "core/reason_text.h"
#include "core/text_fallback.h"

#include "file_safety/file_attributes.h"
#include "file_safety/folder_sync.h"
#include "file_safety/resolved_name.h"
#include "file_safety/temporary_files.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint16 kTextAttributeDropped = 8872;  // "%1: attribute "%2" dropped (%3)"

// Why a hold was not taken, in the words of HoldFile.
QString holdRefusal(engine::HoldOutcome outcome, const engine::FileHold &hold) {
    // The engine's words for a file that another command holds.
    const QString inUse = QStringLiteral("it is ") + QString::fromUtf8(engine::kInUseReason);
    switch (outcome) {
        case engine::HoldOutcome::kFailed:
            return QStringLiteral("it cannot be locked against other commands: ") +
                   QString::fromLocal8Bit(hold.reason());
        case engine::HoldOutcome::kStopped:
            return inUse + QStringLiteral(" (the wait for it was stopped)");
        case engine::HoldOutcome::kHeld:
        case engine::HoldOutcome::kInUse:
            break;
    }
    return inUse;
}

}  // namespace

WholeFile::WholeFile(const QString &path) : path_(path) {}

WholeFile::~WholeFile() {
    if (fd_ >= 0) cancel();
}

QString WholeFile::reason() const { return failure_.isEmpty() ? file_.errorString() : failure_; }

// The rename would put a regular file in the place of a pipe, a device or a
// folder, and a file without write bits would be overwritten where write
// bits are not checked (as root). A target that is not there yet passes.
QString WholeFile::examine(struct stat &old, bool &exists) {
    exists = false;
    if (::fstatat(resolved_.folder(), resolved_.leaf().c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? QString() : SystemReason(errno);
    // A link put in the name's place since the walk is no file of the
    // target's: the rename replaces it.
    if (S_ISLNK(old.st_mode)) return {};
    exists = true;
    if (!S_ISREG(old.st_mode)) return QStringLiteral("it is not a regular file");
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return QStringLiteral("it is read-only");
    return {};
}

QString WholeFile::keepWhatItCarries(const struct stat &old) {
    if (!engine::keep_owner(fd_, old)) {
        // A rename would hand the file to this user (a collaborator whom
        // its access list lets write it, another member of its group
        // folder): it is changed in place instead, keeping all it carries,
        // and the new file only holds the new content.
        return QString::fromLocal8Bit(inPlace_.open(resolved_.path(), old));
    }
    // The new file carries what the old one carried, or the old file is
    // kept where a lost attribute could widen who may use the file.
    engine::KeptAttributes kept = engine::keep_file_attributes_at(resolved_.folder(), resolved_.leaf(), old, fd_);
    dropped_ = std::move(kept.dropped);
    return QString::fromLocal8Bit(kept.refusal);
}

bool WholeFile::open(QString *error) {
    const auto refuse = [&](const QString &why) {
        cancel();
        if (error) *error = why;
        return false;
    };
    // The name is walked once: through a link (a chain of links, one whose
    // target is not there yet) the file written is the one the link leads
    // to, and the link stays. Every later step (the hold, the temporary
    // file, the rename) is made in the folder reached, on the file's name
    // there, never through a link.
    resolved_ = engine::resolve_name(QFile::encodeName(path_).toStdString());
    if (resolved_.error != 0) return refuse(QString::fromLocal8Bit(resolved_.reason()));
    if (resolved_.folder() < 0) return refuse(SystemReason(resolved_.folder_error()));
    struct stat old {};
    bool exists = false;
    if (QString refused = examine(old, exists); !refused.isEmpty()) return refuse(refused);
    engine::between_write_steps();
    const engine::HoldOutcome held = hold_.take_at(resolved_.folder(), resolved_.leaf(), resolved_.path());
    if (held != engine::HoldOutcome::kHeld) return refuse(holdRefusal(held, hold_));
    // Examined again once held: another command may have replaced it.
    if (QString refused = examine(old, exists); !refused.isEmpty()) return refuse(refused);
    engine::fail_writes_past_size_limit();
    engine::between_write_steps();
    // A new file is made as the toolkit makes one: readable and writable
    // as the umask lets it be.
    fd_ = engine::create_temporary_at(
        resolved_.folder(), resolved_.leaf(), temporary_, temporarySlot_, exists ? 0600 : 0666);
    if (fd_ < 0) return refuse(SystemReason(errno));
    // Unbuffered: every write goes to the file at once and its failure is
    // seen, rather than waiting in a buffer.
    if (!file_.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return refuse(file_.errorString());
    if (exists) {
        if (QString why = keepWhatItCarries(old); !why.isEmpty()) return refuse(why);
    }
    device_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice *WholeFile::device() { return &device_; }

qint64 WholeFile::Device::writeData(const char *data, qint64 size) { return owner_.writeWhole(data, size); }

qint64 WholeFile::writeWhole(const char *data, qint64 size) {
    if (failed_ || !file_.isOpen()) return -1;
    // A short write is tried on: the next attempt fails with the reason
    // (no space, a size limit) or writes the rest.
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file_.write(data + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    if (done < size) {
        failed_ = true;
        if (failure_.isEmpty()) failure_ = file_.errorString();
    }
    return done;
}

bool WholeFile::write(const QByteArray &bytes) { return writeWhole(bytes.constData(), bytes.size()) == bytes.size(); }

void WholeFile::fail(const QString &why) {
    failed_ = true;
    if (failure_.isEmpty()) failure_ = why;
}

bool WholeFile::commit(QString *error) {
    device_.close();
    const auto fail = [&](const QString &why) {
        if (failure_.isEmpty()) failure_ = why;
        if (error) *error = reason();
        cancel();
        return false;
    };
    if (fd_ < 0 || failed_ || file_.error() != QFileDevice::NoError || !file_.flush() ||
        file_.error() != QFileDevice::NoError)
        return fail(file_.error() == QFileDevice::NoError ? QStringLiteral("The file was not written whole")
                                                          : file_.errorString());
    // Written data that the file system could not place shows here at the
    // latest. A file system that cannot sync (EINVAL) keeps what it was
    // given.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return fail(SystemReason(errno));
    if (inPlace_.is_open()) {
        // The new content goes over the old in place; the new file is
        // then dropped.
        const std::string why = inPlace_.replace(fd_);
        inPlace_.close();
        if (!why.empty()) return fail(QString::fromLocal8Bit(why));
        removeTemporary();
    } else {
        engine::between_write_steps();
        // By the file's own name in the folder the walk reached: a link put
        // there since is replaced, never followed.
        const int folder = resolved_.folder();
        if (::renameat(folder, temporary_.c_str(), folder, resolved_.leaf().c_str()) != 0)
            return fail(SystemReason(errno));
        temporary_.clear();
        removeTemporary();
    }
    // The rename reaches the disk too, before the hold ends: after a power
    // cut the name leads to the new content, not back to the old.
    const int synced = engine::sync_folder_at(resolved_.folder(), engine::parent_folder(resolved_.path()));
    hold_.release();
    const QString written = QFile::decodeName(QByteArray::fromStdString(resolved_.path()));
    resolved_.close();
    if (synced != 0) {
        if (error) *error = SystemReason(synced);
        return false;
    }
    // Said once the file is in place and free for others.
    for (const engine::DroppedAttribute &dropped : std::exchange(dropped_, {}))
        ShowMessage(QCoreApplication::applicationName(),
                    GetTextOr(kTextAttributeDropped, "%1: attribute \"%2\" dropped (%3)")
                        .arg(written, QString::fromLocal8Bit(dropped.name), QString::fromLocal8Bit(dropped.reason)),
                    MessageIcon::None);
    return true;
}

void WholeFile::removeTemporary() {
    file_.close();
    if (!temporary_.empty()) ::unlinkat(resolved_.folder(), temporary_.c_str(), 0);
    temporary_.clear();
    engine::release_temporary(temporarySlot_);
    temporarySlot_ = -1;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void WholeFile::cancel() {
    device_.close();
    inPlace_.close();
    dropped_.clear();
    removeTemporary();
    hold_.release();
    resolved_.close();
}

bool HoldFile(engine::FileHold &hold, const QString &path, QString *error) {
    const engine::HoldOutcome outcome = hold.take(QFile::encodeName(path).toStdString());
    if (outcome == engine::HoldOutcome::kHeld) return true;
    if (error) *error = holdRefusal(outcome, hold);
    return false;
}

bool SaveFileWhole(const QString &path, const QByteArray &bytes, QString *error) {
    WholeFile file(path);
    if (!file.open(error)) return false;
    if (!file.write(bytes)) {
        file.commit(error);
        return false;
    }
    return file.commit(error);
}
