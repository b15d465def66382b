#include "core/text_file.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include "common/engine_error.h"
#include "common/files.h"
#include "common/text_encoding.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString decodeTextLine(const QByteArray &bytes) {
    // The toolkit's plain UTF-8 decoding drops a byte-order mark at the start
    // of what it decodes, which would take one off every line; the one rule
    // drops it before a text's first line only (readLine).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8(engine::text_to_utf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

namespace {

constexpr qint16 kTextNoFileName = 9124;  // "No file name specified"
constexpr qint16 kTextNotRegular = 9153;  // "%1 is not a regular file"
constexpr qint16 kTextFolder = 9154;      // "%1 is a folder, not a file"

constexpr qint16 kTextMarkInCommand = 8480;  // "A byte-order mark stands inside a command ...: %1"
constexpr qint16 kTextMarkNamed = 8481;      // "<byte-order mark>"
// How the engine names a mark in a command.
constexpr const char *kMarkNamed = "<byte-order mark>";

// The bytes a command was read from: its Latin-1 bytes for a line read as
// Latin-1, else its UTF-8.
QByteArray commandBytes(const QString &command, bool readAsLatin1) {
    return readAsLatin1 ? command.toLatin1() : command.toUtf8();
}

}  // namespace

QString ByteOrderMarkRefusal(const QString &command, bool readAsLatin1) {
    const QByteArray bytes = commandBytes(command, readAsLatin1);
    if (!engine::byte_order_mark_refusal(std::string_view(bytes.constData(), std::size_t(bytes.size())))) return {};
    return GetTextOr(kTextMarkInCommand,
                     "A byte-order mark stands inside a command (a mark may only stand before a text's first "
                     "line): %1")
        .arg(ByteOrderMarksNamed(command, readAsLatin1));
}

QString ByteOrderMarksNamed(const QString &command, bool readAsLatin1) {
    const QByteArray bytes = commandBytes(command, readAsLatin1);
    QString named = QString::fromStdString(
        engine::byte_order_marks_named(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    named.replace(QLatin1String(kMarkNamed), GetTextOr(kTextMarkNamed, kMarkNamed));
    // The command may name files another user named.
    return ShownName(named);
}

QString decodeTextBuffer(const char *text, std::size_t size) {
    const void *end = std::memchr(text, '\0', size);
    const std::size_t length = end ? std::size_t(static_cast<const char *>(end) - text) : size;
    return decodeTextLine(QByteArray(text, qsizetype(length)));
}

namespace {

QString lineTooLong(qint64 lineNumber, const QString &path) {
    return QString::fromStdString(engine::line_too_long(path.toStdString(), lineNumber));
}

// Why the file open as `fd` cannot be read as text, or empty when it can: a
// folder, a pipe or a device, or a line longer than kMaxTextLineBytes. Reads
// the file once, a block at a time, and leaves it at its start.
QString textFileRefusal(int fd, const QString &path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return SystemReason(errno);
    if (S_ISDIR(info.st_mode)) return GetTextOr(kTextFolder, "%1 is a folder, not a file").arg(ShownName(path));
    if (!S_ISREG(info.st_mode)) return GetTextOr(kTextNotRegular, "%1 is not a regular file").arg(ShownName(path));
    constexpr qsizetype kBlock = 1 << 16;
    QByteArray block(kBlock, Qt::Uninitialized);
    engine::LineLimit limit;
    qint64 lineNumber = 1;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), std::size_t(kBlock));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemReason(errno);
        if (got == 0) break;
        for (const char byte : QByteArrayView(block.constData(), got)) {
            if (!limit.take(byte)) return lineTooLong(lineNumber, path);
            if (limit.ended_line()) ++lineNumber;
        }
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return SystemReason(errno);
    return {};
}

// Opens `path` for reading without waiting for a pipe's writer: the
// descriptor, or -1 with the system's reason in `error`.
int openWithoutWaiting(const QString &path, QString *error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && error) *error = SystemReason(errno);
    return fd;
}

}  // namespace

bool TextFileIn::open(const QString &path) {
    close();
    path_ = LocalPath(path);
    error_.clear();
    if (path_.isEmpty()) {
        error_ = GetTextOr(kTextNoFileName, "No file name specified");
        return false;
    }
    const int fd = openWithoutWaiting(path_, &error_);
    if (fd < 0) return false;
    return take(fd);
}

bool TextFileIn::open(int openFile, const QString &path) {
    close();
    path_ = path;
    error_.clear();
    const int fd = ::fcntl(openFile, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error_ = SystemReason(errno);
        return false;
    }
    return take(fd);
}

bool TextFileIn::take(int fd) {
    error_ = textFileRefusal(fd, path_);
    // A regular file is read as usual from here on.
    if (error_.isEmpty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error_ = SystemReason(errno);
    std::FILE *stream = error_.isEmpty() ? ::fdopen(fd, "rb") : nullptr;
    if (error_.isEmpty() && stream == nullptr) error_ = SystemReason(errno);
    if (stream != nullptr) {
        engine::AdoptText(file_, stream, path_.toStdString());
        return true;
    }
    ::close(fd);
    return false;
}

void TextFileIn::close() { engine::AdoptText(file_, nullptr, path_.toStdString()); }

bool TextFileIn::isOpen() const { return file_.is_open(); }

QString TextFileIn::errorString() const { return error_; }

bool TextFileIn::atEnd() { return !file_.is_open() || file_.eof(); }

bool TextFileIn::readLine(QString &line) {
    line.clear();
    if (!file_.is_open()) return false;
    // The engine's reader splits the lines (line_ends.h) and bounds them, so
    // that the program and the engine read every text alike.
    std::string bytes;
    try {
        if (!file_.read_line(bytes)) return false;
    } catch (const engine::EngineError &e) {
        // The reader's words name the file.
        error_ = OneLine(QString::fromStdString(e.what()));
        close();
        return false;
    }
    // The byte-order mark that an editor put before the first line is no
    // part of it (text_encoding.h).
    const std::string_view lineBytes = engine::without_byte_order_mark(bytes, file_.line_number());
    lastLineLatin1_ = !engine::is_utf8(lineBytes);
    line = decodeTextLine(QByteArray(lineBytes.data(), qsizetype(lineBytes.size())));
    return true;
}

bool CheckWindowTextFile(const QString &path, QString *error) {
    const int fd = openWithoutWaiting(LocalPath(path), nullptr);
    if (fd < 0) return true;
    struct stat info {};
    QString refused;
    if (::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) refused = textFileRefusal(fd, path);
    ::close(fd);
    if (refused.isEmpty()) return true;
    if (error) *error = refused;
    return false;
}

bool FileOpen(const QString &path, TextFileIn &file) {
    if (file.open(path)) return true;
    ErrorMessage(file.errorString(), QStringLiteral("Routines.FileOpen"));
    return false;
}

bool FileReadLines(const QString &path, QStringList &lines) {
    lines.clear();
    TextFileIn file;
    if (!FileOpen(path, file)) return false;
    QString line;
    while (file.readLine(line)) lines.append(line);
    if (!file.failed()) return true;
    lines.clear();
    ErrorMessage(file.errorString(), QStringLiteral("Routines.FileOpen"));
    return false;
}

bool FileReadCommandLines(const QString &path, QStringList &lines) {
    lines.clear();
    TextFileIn file;
    if (!FileOpen(path, file)) return false;
    QString line;
    QString refusal;
    while (refusal.isEmpty() && file.readLine(line)) {
        refusal = ByteOrderMarkRefusal(line, file.lastLineLatin1());
        lines.append(line);
    }
    if (file.failed()) refusal = file.errorString();
    if (refusal.isEmpty()) return true;
    lines.clear();
    ErrorMessage(refusal, QStringLiteral("Routines.FileOpen"));
    return false;
}
