#include "core/save_file.h"

#include "core/error_reporter.h"
#include "core/reason_text.h"
#include "core/text_fallback.h"

#include "common/file_attributes.h"
#include "common/folder_sync.h"
#include "common/link_target.h"
#include "common/temporary_files.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint16 kTextAttributeDropped = 8872;  // "%1: attribute "%2" dropped (%3)"

// Why an existing target may not be replaced, or empty when it may. The
// rename would put a regular file in the place of a pipe, a device, a
// folder or a loop of links, and a file without write bits would be
// overwritten where write bits are not checked (as root). A target that
// does not exist yet passes; so does a path that cannot be examined, whose
// opening then says why it fails.
QString refusal(const QString &path) {
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    if (::stat(local.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return QStringLiteral("it is not a regular file");
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return QStringLiteral("it is read-only");
        return {};
    }
    const int error = errno;
    // The name itself is there, as a link that leads to no file.
    struct stat link {};
    if (error != ENOENT && ::lstat(local.constData(), &link) == 0) return SystemReason(error);
    return {};
}

}  // namespace

WholeFile::WholeFile(const QString &path) : file_(path) {}

WholeFile::~WholeFile() {
    device_.close();
    if (file_.isOpen()) file_.cancelWriting();
}

QString WholeFile::reason() const { return failure_.isEmpty() ? file_.errorString() : failure_; }

bool WholeFile::open(QString *error) {
    if (const QString refused = refusal(file_.fileName()); !refused.isEmpty()) {
        if (error) *error = refused;
        return false;
    }
    // Through a link (a chain of links, one whose target is not there yet)
    // the file written is the one the link leads to, and the link stays:
    // the temporary file and the hold go beside that file.
    const engine::LinkTarget landing = engine::link_target(QFile::encodeName(file_.fileName()).toStdString());
    if (landing.error != 0) {
        if (error) *error = QString::fromLocal8Bit(landing.reason());
        return false;
    }
    file_.setFileName(QFile::decodeName(QByteArray::fromStdString(landing.path)));
    if (!HoldFile(hold_, file_.fileName(), error)) return false;
    engine::fail_writes_past_size_limit();
    // Unbuffered: every write goes to the file at once and its failure is
    // seen, rather than waiting in a buffer whose last flush the toolkit's
    // commit may not check.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        hold_.release();
        if (error) *error = reason();
        return false;
    }
    struct stat old {};
    if (::stat(landing.path.c_str(), &old) == 0 && file_.handle() >= 0) {
        std::string why;
        if (!engine::keep_owner(file_.handle(), old)) {
            // A rename would hand the file to this user (a collaborator
            // whom its access list lets write it, another member of its
            // group folder): it is changed in place instead, keeping all it
            // carries, and the new file only holds the new content.
            why = inPlace_.open(landing.path, old);
        } else {
            // The new file carries what the old one carried (the toolkit
            // keeps the mode only), or the old file is kept where a lost
            // attribute could widen who may use the file.
            engine::KeptAttributes kept = engine::keep_file_attributes(landing.path, old, file_.handle());
            why = kept.refusal;
            dropped_ = std::move(kept.dropped);
        }
        if (!why.empty()) {
            cancel();
            if (error) *error = QString::fromLocal8Bit(why);
            return false;
        }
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
    bool whole = file_.isOpen() && !failed_ && file_.error() == QFileDevice::NoError && file_.flush() &&
                 file_.error() == QFileDevice::NoError;
    if (whole) {
        // Written data that the file system could not place shows here at
        // the latest. A file system that cannot sync (EINVAL) keeps what it
        // was given.
        const int handle = file_.handle();
        if (handle >= 0 && ::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) {
            failure_ = SystemReason(errno);
            whole = false;
        }
    }
    if (!whole) {
        if (failure_.isEmpty() && file_.error() == QFileDevice::NoError)
            failure_ = QStringLiteral("The file was not written whole");
        if (error) *error = reason();
        // commit() after cancelWriting() removes the temporary file and
        // leaves the target alone.
        if (file_.isOpen()) {
            file_.cancelWriting();
            file_.commit();
        }
        hold_.release();
        return false;
    }
    if (inPlace_.is_open()) {
        // The new content goes over the old in place; the new file is
        // then dropped.
        const std::string why = inPlace_.replace(file_.handle());
        inPlace_.close();
        file_.cancelWriting();
        file_.commit();
        if (!why.empty()) {
            hold_.release();
            if (error) *error = QString::fromLocal8Bit(why);
            return false;
        }
    } else if (!file_.commit()) {
        hold_.release();
        if (error) *error = reason();
        return false;
    }
    // The rename reaches the disk too, before the hold ends: after a power
    // cut the name leads to the new content, not back to the old.
    const int synced = engine::sync_folder_of(QFile::encodeName(file_.fileName()).toStdString());
    hold_.release();
    if (synced != 0) {
        if (error) *error = SystemReason(synced);
        return false;
    }
    // Said once the file is in place and free for others.
    for (const engine::DroppedAttribute &dropped : std::exchange(dropped_, {}))
        ShowMessage(
            QCoreApplication::applicationName(),
            GetTextOr(kTextAttributeDropped, "%1: attribute \"%2\" dropped (%3)")
                .arg(file_.fileName(), QString::fromLocal8Bit(dropped.name), QString::fromLocal8Bit(dropped.reason)),
            MessageIcon::None);
    return true;
}

void WholeFile::cancel() {
    device_.close();
    inPlace_.close();
    dropped_.clear();
    if (file_.isOpen()) {
        file_.cancelWriting();
        file_.commit();
    }
    hold_.release();
}

bool HoldFile(engine::FileHold &hold, const QString &path, QString *error) {
    const engine::HoldOutcome outcome = hold.take(QFile::encodeName(path).toStdString());
    if (outcome == engine::HoldOutcome::kHeld) return true;
    if (!error) return false;
    // The engine's words for a file that another command holds.
    const QString inUse = QStringLiteral("it is ") + QString::fromUtf8(engine::kInUseReason);
    switch (outcome) {
        case engine::HoldOutcome::kFailed:
            *error =
                QStringLiteral("it cannot be locked against other commands: ") + QString::fromLocal8Bit(hold.reason());
            break;
        case engine::HoldOutcome::kStopped:
            *error = inUse + QStringLiteral(" (the wait for it was stopped)");
            break;
        case engine::HoldOutcome::kHeld:
        case engine::HoldOutcome::kInUse:
            *error = inUse;
            break;
    }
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
