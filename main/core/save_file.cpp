#include "core/save_file.h"

#include "core/error_reporter.h"
#include "core/text_fallback.h"

#include <QCoreApplication>
#include <QFile>

#include <string>

namespace {

constexpr qint16 kTextAttributeDropped = 8872;  // "%1: attribute "%2" dropped (%3)"

}  // namespace

WholeFile::WholeFile(const QString &path) : path_(path) {}

WholeFile::~WholeFile() { cancel(); }

QString WholeFile::reason() const { return failure_.isEmpty() ? file_.errorString() : failure_; }

bool WholeFile::open(QString *error) {
    const auto refuse = [&](const QString &why) {
        cancel();
        if (error) *error = why;
        return false;
    };
    // The rules of the write (the walk, the checks on the file it reached,
    // the hold, the temporary file, its mode and what it carries) are the
    // engine's outputs' too.
    const engine::WriteStart start = write_.begin(QFile::encodeName(path_).toStdString());
    if (!start.ok()) return refuse(QString::fromLocal8Bit(start.why));
    // Unbuffered: every write goes to the file at once and its failure is
    // seen, rather than waiting in a buffer.
    if (!file_.open(write_.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return refuse(file_.errorString());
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
    if (!write_.is_open() || failed_ || file_.error() != QFileDevice::NoError || !file_.flush() ||
        file_.error() != QFileDevice::NoError)
        return fail(file_.error() == QFileDevice::NoError ? QStringLiteral("The file was not written whole")
                                                          : file_.errorString());
    file_.close();
    if (const std::string why = write_.commit(); !why.empty()) return fail(QString::fromLocal8Bit(why));
    showNotices();
    return true;
}

void WholeFile::showNotices() {
    const QString written = QFile::decodeName(QByteArray::fromStdString(write_.path()));
    // Said once the file is in place and free for others.
    for (const engine::DroppedAttribute &dropped : write_.take_dropped())
        ShowMessage(QCoreApplication::applicationName(),
                    GetTextOr(kTextAttributeDropped, "%1: attribute \"%2\" dropped (%3)")
                        .arg(written, QString::fromLocal8Bit(dropped.name), QString::fromLocal8Bit(dropped.reason)),
                    MessageIcon::None);
    if (const std::string line = write_.take_left_behind(); !line.empty())
        ShowMessage(QCoreApplication::applicationName(), QString::fromLocal8Bit(line), MessageIcon::None);
}

void WholeFile::cancel() {
    device_.close();
    file_.close();
    write_.discard();
    // What lay beside the file is said whether or not the save was made.
    showNotices();
}

bool HoldFile(engine::FileHold &hold, const QString &path, QString *error) {
    const engine::HoldOutcome outcome = hold.take(QFile::encodeName(path).toStdString());
    if (outcome == engine::HoldOutcome::kHeld) return true;
    if (error) *error = QString::fromLocal8Bit(engine::hold_refusal_reason(outcome, hold));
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
