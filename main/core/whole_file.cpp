#include "core/whole_file.h"

#include "core/error_reporter.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/write_reasons.h"
#include "file_safety/file_identity.h"

#include <QCoreApplication>
#include <QFile>

#include <string>
#include <vector>

namespace {

constexpr qint16 kTextAttributeDropped = 8872;  // "%1: attribute "%2" dropped (%3)"
constexpr qint16 kTextNotWrittenWhole = 8466;   // "The file was not written whole"

// The refusals that the program words in the interface language: each
// when the write gave it in these words (a reason that says more, a
// holder's name say, stays as the write gave it).
struct OwnRefusal {
    engine::WriteRefusal refusal;
    const char *english;
    qint16 textId;
};

constexpr OwnRefusal kOwnRefusals[] = {
    {engine::WriteRefusal::kInput, "it is also an input of the command", 8460},
    {engine::WriteRefusal::kReadOnly, "it is read-only", 8461},
    {engine::WriteRefusal::kOther, "it is not a regular file", 8462},
    {engine::WriteRefusal::kInUse, "it is in use by another command", 8463},
    {engine::WriteRefusal::kStopped, "it is in use by another command (the wait for it was stopped)", 8464},
};
constexpr qint16 kTextCannotLock = 8465;  // "it cannot be locked against other commands: %1"

// The names of `files` as the engine's write takes them.
std::vector<std::string> encodedNames(const QStringList &files) {
    std::vector<std::string> names;
    for (const QString &file : files)
        if (!file.trimmed().isEmpty()) names.push_back(QFile::encodeName(file).toStdString());
    return names;
}

}  // namespace

QString ShownFileRefusal(const QString &path, const QStringList &writes) {
    if (!filesWindowsShow || path.trimmed().isEmpty()) return QString();
    const std::string target = QFile::encodeName(path).toStdString();
    for (const QString &shown : filesWindowsShow(writes))
        if (!shown.trimmed().isEmpty() && engine::same_file(target, QFile::encodeName(shown).toStdString()))
            return WithReason(ShownName(path), GetTextOr(kOwnRefusals[0].textId, kOwnRefusals[0].english));
    return QString();
}

QString SaveRefusalText(const engine::WriteStart &start) {
    for (const OwnRefusal &own : kOwnRefusals)
        if (start.refusal == own.refusal && start.why.str() == own.english) return GetTextOr(own.textId, own.english);
    if (start.refusal == engine::WriteRefusal::kLockFailed &&
        start.why.str() == "it cannot be locked against other commands: " + start.hold_reason)
        return GetTextOr(kTextCannotLock, "it cannot be locked against other commands: %1")
            .arg(WriteReasonText(start.hold_reason));
    // The write's other forms in the interface language, the names in them
    // as the write showed them.
    return WriteReasonText(start.why.str());
}

WholeFile::WholeFile(const QString &path, SaveInputs inputs) : path_(path), inputs_(std::move(inputs)) {}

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
    // engine's outputs' too, and so is its refusal of an input: the files
    // the save reads and those the windows show.
    QStringList inputs = inputs_.read;
    if (filesWindowsShow) inputs += filesWindowsShow(inputs_.writes);
    const engine::WriteStart start = write_.begin(QFile::encodeName(path_).toStdString(), encodedNames(inputs));
    if (!start.ok()) return refuse(SaveRefusalText(start));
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
        return fail(file_.error() == QFileDevice::NoError
                        ? GetTextOr(kTextNotWrittenWhole, "The file was not written whole")
                        : file_.errorString());
    file_.close();
    if (const std::string why = write_.commit(); !why.empty()) return fail(WriteReasonText(why));
    showNotices();
    return true;
}

void WholeFile::showNotices() {
    const QString written = ShownName(QFile::decodeName(QByteArray::fromStdString(write_.path())));
    // Said once the file is in place and free for others. An attribute's
    // name is another user's choice as much as a file's.
    for (const engine::DroppedAttribute &dropped : write_.take_dropped())
        ShowMessage(QCoreApplication::applicationName(),
                    GetTextOr(kTextAttributeDropped, "%1: attribute \"%2\" dropped (%3)")
                        .arg(written,
                             ShownName(QString::fromLocal8Bit(dropped.name)),
                             OneLine(QString::fromLocal8Bit(dropped.reason))),
                    MessageIcon::None);
    // Worded in the interface language where the program put its wording
    // in place (core/engine_notices.h).
    if (const std::string line = write_.take_left_behind(); !line.empty())
        ShowMessage(QCoreApplication::applicationName(), QString::fromUtf8(line), MessageIcon::None);
}

void WholeFile::cancel() {
    device_.close();
    file_.close();
    write_.discard();
    // What lay beside the file is said whether or not the save was made.
    showNotices();
}

bool SaveFileWhole(const QString &path, const QByteArray &bytes, QString *error, SaveInputs inputs) {
    WholeFile file(path, std::move(inputs));
    if (!file.open(error)) return false;
    if (!file.write(bytes)) {
        file.commit(error);
        return false;
    }
    return file.commit(error);
}
