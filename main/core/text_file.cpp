#include "core/text_file.h"

#include "core/error_reporter.h"
#include "core/file_names.h"

#include <QStringDecoder>

#include <cstring>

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

bool FileOpen(const QString &path, TextFileIn &file) {
    if (file.open(path)) return true;
    ErrorMessage(file.errorString(), QStringLiteral("Routines.FileOpen"));
    return false;
}
