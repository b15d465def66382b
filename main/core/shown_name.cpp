#include "core/shown_name.h"

#include "common/shown_name.h"

#include <QList>

#include <algorithm>

namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// How many units of `shown` from `at` on make one piece: an escape of
// the engine's ("\t", "\n", "\r", "\xHH", "\u00HH"), a character of two
// units, or one unit. A backslash of the name itself that happens to be
// followed by such letters counts as an escape too: it only moves a cut.
qsizetype pieceLength(const QString &shown, qsizetype at) {
    const qsizetype left = shown.size() - at;
    if (shown.at(at) == u'\\' && left >= 2) {
        const QChar kind = shown.at(at + 1);
        if (kind == u't' || kind == u'n' || kind == u'r') return 2;
        if (kind == u'x' && left >= 4 && isHex(shown.at(at + 2)) && isHex(shown.at(at + 3))) return 4;
        if (kind == u'u' && left >= 6 && shown.mid(at + 2, 2) == QLatin1String("00") && isHex(shown.at(at + 4)) &&
            isHex(shown.at(at + 5)))
            return 6;
    }
    if (shown.at(at).isHighSurrogate() && left >= 2 && shown.at(at + 1).isLowSurrogate()) return 2;
    return 1;
}

}  // namespace

QString ShownName(const QString &name) {
    const QByteArray bytes = name.toUtf8();
    return QString::fromStdString(engine::shown_name(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

QString ShortenedShownName(const QString &shown, qsizetype length) {
    if (shown.size() <= length) return shown;
    // The places where a cut may fall: before each piece, and at the end.
    QList<qsizetype> cuts;
    for (qsizetype at = 0; at < shown.size(); at += pieceLength(shown, at)) cuts.append(at);
    cuts.append(shown.size());
    const qsizetype kept = std::max<qsizetype>(0, length - 1);
    // The last cut at or before the head's end, the first at or after the
    // tail's start: the text gets shorter rather than split a piece.
    const qsizetype headEnd = kept - kept / 2;
    const qsizetype head = *std::prev(std::upper_bound(cuts.begin(), cuts.end(), headEnd));
    const qsizetype tail = *std::lower_bound(cuts.begin(), cuts.end(), shown.size() - kept / 2);
    return shown.left(head) + QChar(0x2026) + shown.mid(tail);
}
