#include "core/text_file.h"

#include "core/error_reporter.h"
#include "core/file_names.h"

#include <QStringDecoder>

#include <cstring>

#include <sys/stat.h>

QString decodeTextLine(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

QString decodeTextBuffer(const char *text, std::size_t size) {
    const void *end = std::memchr(text, '\0', size);
    const std::size_t length = end ? std::size_t(static_cast<const char *>(end) - text) : size;
    return decodeTextLine(QByteArray(text, qsizetype(length)));
}

bool TextFileIn::open(const QString &path) {
    close();
    file_.setFileName(LocalPath(path));
    lastLineEnded_ = true;
    return file_.open(QIODevice::ReadOnly);
}

void TextFileIn::close() {
    if (file_.isOpen()) file_.close();
}

bool TextFileIn::isOpen() const { return file_.isOpen(); }

QString TextFileIn::errorString() const { return file_.errorString(); }

bool TextFileIn::atEnd() const { return !file_.isOpen() || file_.atEnd(); }

bool TextFileIn::readLine(QString &line) {
    line.clear();
    if (atEnd()) return false;
    QByteArray bytes = file_.readLine();
    lastLineEnded_ = bytes.endsWith('\n');
    if (lastLineEnded_) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    line = decodeTextLine(bytes);
    return true;
}

bool CheckWindowTextFile(const QString &path, QString *error) {
    const QByteArray local = QFile::encodeName(LocalPath(path));
    struct stat info {};
    if (::stat(local.constData(), &info) != 0) return true;
    if (S_ISDIR(info.st_mode)) return true;
    if (!S_ISREG(info.st_mode)) {
        if (error) *error = QStringLiteral("%1 is not a regular file and cannot be read to its end").arg(path);
        return false;
    }
    QFile file(QFile::decodeName(local));
    if (!file.open(QIODevice::ReadOnly)) return true;
    constexpr qint64 kBlock = 1 << 16;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 lineLength = 0;
    qint64 lineNumber = 1;
    for (;;) {
        const qint64 got = file.read(block.data(), kBlock);
        if (got <= 0) break;
        for (qint64 i = 0; i < got; ++i) {
            if (block[i] == '\n') {
                lineLength = 0;
                ++lineNumber;
            } else if (++lineLength > kMaxWindowLineBytes) {
                if (error)
                    *error = QStringLiteral("Line %1 of %2 is longer than %3 bytes: not a text or a table")
                                 .arg(lineNumber)
                                 .arg(path)
                                 .arg(kMaxWindowLineBytes);
                return false;
            }
        }
    }
    return true;
}

bool FileOpen(const QString &path, TextFileIn &file) {
    if (file.open(path)) return true;
    ErrorMessage(file.errorString(), QStringLiteral("Routines.FileOpen"));
    return false;
}
