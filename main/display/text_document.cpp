/*
 * Turns a text file's bytes into the shown text and back: decoding tries UTF-8, falls back to
 * Latin-1 and remembers which; encoding restores CR LF line ends and the remembered encoding where
 * every character allows it.
 */
#include "display/text_document.h"

#include <QStringDecoder>

namespace {

bool fitsLatin1(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

}  // namespace

DecodedText DecodeTextFile(const QByteArray &bytes) {
    DecodedText decoded;
    // A byte order mark stays in the text, so that saving writes it back.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    decoded.text = utf8.decode(bytes);
    // One invalid UTF-8 sequence makes the whole file Latin-1.
    if (utf8.hasError()) {
        decoded.text = QString::fromLatin1(bytes);
        decoded.latin1 = true;
    }
    // CR LF is replaced before lone CR, so that each pair becomes one LF, not two.
    decoded.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    decoded.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return decoded;
}

QByteArray EncodeTextFile(const QString &text, bool latin1) {
    if (text.isEmpty()) return {};
    QString lines = text;
    if (!lines.endsWith(QLatin1Char('\n'))) lines += QLatin1Char('\n');
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // A Latin-1 file that gained a character above U+00FF is saved as UTF-8.
    return latin1 && fitsLatin1(lines) ? lines.toLatin1() : lines.toUtf8();
}
