#include "core/shown_name.h"

#include "common/shown_name.h"

#include <QStringList>

#include <algorithm>

namespace {

std::string utf8Of(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The UTF-8 length of the character that begins at `at`.
std::size_t utf8Length(const QString &text, qsizetype at) {
    const char16_t unit = text.at(at).unicode();
    if (unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) return 4;
    return 3;
}

}  // namespace

QString ShownName(const QString &name) { return QString::fromStdString(engine::shown_name(utf8Of(name)).str()); }

QString OneLine(const QString &text) { return QString::fromStdString(engine::one_line(utf8Of(text))); }

QString OneLineEach(const QString &text, const QString &lineBreak) {
    QStringList lines = text.split(lineBreak);
    for (QString &line : lines) line = OneLine(line);
    return lines.join(lineBreak);
}

QList<qsizetype> ShownCuts(const QString &shown) {
    const std::vector<std::size_t> bytes = engine::shown_cuts(utf8Of(shown));
    QList<qsizetype> cuts;
    // Walks the text's units and their UTF-8 offsets side by side.
    std::size_t offset = 0;
    auto next = bytes.begin();
    for (qsizetype at = 0; at <= shown.size();) {
        while (next != bytes.end() && *next < offset) ++next;
        if (next != bytes.end() && *next == offset) cuts.append(at);
        if (at == shown.size()) break;
        const std::size_t length = utf8Length(shown, at);
        offset += length;
        at += length == 4 ? 2 : 1;
    }
    return cuts;
}

QString ShortenedShownName(const QString &shown, qsizetype length) {
    if (shown.size() <= length) return shown;
    const QList<qsizetype> cuts = ShownCuts(shown);
    const qsizetype kept = std::max<qsizetype>(0, length - 1);
    // The last cut at or before the head's end, the first at or after the
    // tail's start: the text gets shorter rather than split a piece.
    const qsizetype headEnd = kept - kept / 2;
    const qsizetype head = *std::prev(std::upper_bound(cuts.begin(), cuts.end(), headEnd));
    const qsizetype tail = *std::lower_bound(cuts.begin(), cuts.end(), shown.size() - kept / 2);
    return shown.left(head) + QChar(0x2026) + shown.mid(tail);
}

QString ShownCaption(const QString &words, const QString &name) { return OneLine(words) + ShownName(name); }
