#include "core/save_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    if (error != ENOENT && ::lstat(local.constData(), &link) == 0) return QString::fromLocal8Bit(std::strerror(error));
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
    // Unbuffered: every write goes to the file at once and its failure is
    // seen, rather than waiting in a buffer whose last flush the toolkit's
    // commit may not check.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        device_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return true;
    }
    if (error) *error = reason();
    return false;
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
            failure_ = QString::fromLocal8Bit(std::strerror(errno));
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
        return false;
    }
    if (!file_.commit()) {
        if (error) *error = reason();
        return false;
    }
    return true;
}

void WholeFile::cancel() {
    device_.close();
    if (!file_.isOpen()) return;
    file_.cancelWriting();
    file_.commit();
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
