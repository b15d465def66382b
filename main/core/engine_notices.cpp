#include "core/engine_notices.h"

#include "core/error_reporter.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include "common/runaway.h"
#include "common/shown_name.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint16 kTextErrorTitle = 8402;  // "ERROR"

// The line's texts: %1 the count of files, %2 whose, then the name (%3),
// or, when copies and temporaries lie there together, the count of copies
// (%3) and the name (%4).
constexpr qint16 kTextOneCopy = 8470;
constexpr qint16 kTextCopies = 8471;
constexpr qint16 kTextOneTemporary = 8472;
constexpr qint16 kTextTemporaries = 8473;
constexpr qint16 kTextMixedOneCopy = 8474;
constexpr qint16 kTextMixedCopies = 8475;
constexpr qint16 kTextWhoseOne = 8476;   // "%1's"
constexpr qint16 kTextWhoseMany = 8477;  // "%1 users"

// The line holds within what a box of the engine shows whole, keeping at
// least so much of the file's name and of its owner's.
constexpr qsizetype kLineBytes = 80;
constexpr qsizetype kLeastOfName = 12;
constexpr qsizetype kLeastOfOwner = 8;

QString lineFormat(const engine::SeenBeside &seen) {
    const int files = seen.copies + seen.temporaries;
    if (seen.temporaries == 0)
        return files == 1 ? GetTextOr(kTextOneCopy, "%1 file of %2 named as a copy of old content lies beside %3")
                          : GetTextOr(kTextCopies, "%1 files of %2 named as copies of old content lie beside %3");
    if (seen.copies == 0)
        return files == 1 ? GetTextOr(kTextOneTemporary, "%1 hidden file of %2 named as a temporary lies beside %3")
                          : GetTextOr(kTextTemporaries, "%1 hidden files of %2 named as temporaries lie beside %3");
    return seen.copies == 1
               ? GetTextOr(kTextMixedOneCopy, "%1 files of %2, %3 named as a copy of old content, lie beside %4")
               : GetTextOr(kTextMixedCopies, "%1 files of %2, %3 named as copies of old content, lie beside %4");
}

qsizetype bytesOf(const QString &text) { return text.toUtf8().size(); }

// `text` (UTF-8 or a name's own bytes) shown and shortened in its middle
// to at most `room` bytes.
QString shortened(const std::string &text, qsizetype room) {
    return QFile::decodeName(QByteArray::fromStdString(engine::shortened_shown_name(text, std::size_t(room))));
}

std::string wordedLine(const engine::SeenBeside &seen, const std::string &leaf) {
    return LeftBehindLine(seen, leaf).toStdString();
}

// Where a box of the engine goes when no host's sink takes it: the
// program's box, on its own thread (elsewhere the warning log).
void showEngineMessage(const char *title, const char *text) {
    const QString message = QString::fromUtf8(text);
    const QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        qWarning().noquote() << OneLine(message);
        return;
    }
    const bool error = std::strcmp(title, "ERROR") == 0;
    ShowMessage(error ? GetTextOr(kTextErrorTitle, "ERROR") : QCoreApplication::applicationName(),
                message,
                error ? MessageIcon::Warning : MessageIcon::None);
}

}  // namespace

ProgramEngineNotices::ProgramEngineNotices() {
    engine::set_message_handler(showEngineMessage);
    engine::set_left_behind_wording(wordedLine);
}

ProgramEngineNotices::~ProgramEngineNotices() {
    engine::set_left_behind_wording(nullptr);
    engine::set_message_handler(nullptr);
}

QString LeftBehindLine(const engine::SeenBeside &seen, const std::string &leaf) {
    const QString format = lineFormat(seen);
    const bool mixed = seen.copies > 0 && seen.temporaries > 0;
    const QString files = QString::number(seen.copies + seen.temporaries);
    const auto line = [&](const QString &whose, const QString &name) {
        return mixed ? format.arg(files, whose, QString::number(seen.copies), name) : format.arg(files, whose, name);
    };
    QString whose;
    if (seen.owners.size() == 1) {
        const QString frame = GetTextOr(kTextWhoseOne, "%1's");
        const qsizetype fixed = bytesOf(line(frame.arg(QString()), QString()));
        const qsizetype room = std::max(kLeastOfOwner, kLineBytes - kLeastOfName - fixed);
        whose = frame.arg(shortened(seen.owners.front(), room));
    } else {
        whose = GetTextOr(kTextWhoseMany, "%1 users").arg(seen.owners.size());
    }
    const qsizetype room = std::max(kLeastOfName, kLineBytes - bytesOf(line(whose, QString())));
    return line(whose, shortened(leaf, room));
}
