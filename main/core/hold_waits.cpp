#include "core/hold_waits.h"

#include "core/batch_state.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QList>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint16 kTextWaiting = 8851;    // "Waiting for %1, in use by another command"
constexpr qint16 kTextHolder = 8865;     // "%1, process %2"
constexpr qint16 kTextHolderAnd = 8866;  // "%1, process %2 and %3 more"

std::atomic<bool> underWay{false};
std::atomic<bool> untilStopped{false};
bool shown = false;
QString toldText;
QList<const std::function<void(const QString &)> *> watches;

// The status line and the window belong to the program's own thread.
bool onProgramThread() {
    const QCoreApplication *application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// The status line's message and every window that watches waits.
void showWaitingText(const QString &text) {
    toldText = text;
    SetStatusMessage(StatusMessage::Waiting, text);
    for (const auto *watch : QList(watches)) (*watch)(text);
}

// The waiting text of the user's language around the name: the parts
// before and after its "%1".
struct WaitingFrame {
    QString head;
    QString tail;
};

WaitingFrame waitingFrame() {
    const QString format = GetTextOr(kTextWaiting, "Waiting for %1, in use by another command");
    const qsizetype at = format.indexOf(QLatin1String("%1"));
    if (at < 0) return {format, QString()};
    return {format.left(at), format.mid(at + 2)};
}

// The holder after the reason: " (tom, process 4242)"; nothing when none
// is known.
QString heldBy(const QString &holder) { return holder.isEmpty() ? QString() : QStringLiteral(" (") + holder + u')'; }

// Where the name of a waiting text ends: before its last reason, after
// which only a holder in brackets may stand (a reason holds no bracket);
// -1 for any other text.
qsizetype waitingNameEnd(const QString &text, const WaitingFrame &frame) {
    if (!text.startsWith(frame.head)) return -1;
    const qsizetype end = text.lastIndexOf(frame.tail);
    if (end <= frame.head.size() || frame.tail.isEmpty()) return -1;
    const QStringView after = QStringView(text).mid(end + frame.tail.size());
    if (!after.isEmpty() && !(after.startsWith(QLatin1String(" (")) && after.endsWith(u')'))) return -1;
    return end;
}

bool pumpWhileWaiting() {
    underWay = true;
    // The limit of the wait under way: a wait inside this pump (a save)
    // has ended, and put the limit of before back, when this one goes on.
    untilStopped = !engine::hold_wait_limit().has_value();
    if (onProgramThread()) QCoreApplication::processEvents();
    // The user's stop of the command ends its waits, this one and any after
    // it, for as long as the command runs.
    return StopAsked();
}

void sayWaiting(const std::string &name, const engine::NamedHolder &holder) {
    if (!onProgramThread()) return;
    // Built here from the name and the holder, in the user's language: the
    // engine's own text is English and shortened to its status box.
    showWaitingText(WaitingText(QFile::decodeName(QByteArray::fromStdString(name)), HolderText(holder)));
    shown = true;
}

void waitEnded(const std::string &, engine::HoldOutcome, bool) {
    underWay = false;
    untilStopped = false;
    if (shown && onProgramThread()) {
        shown = false;
        showWaitingText(QString());
    }
}

}  // namespace

ProgramHoldWaits::ProgramHoldWaits() : limit_(kProgramHoldWait) {
    engine::set_hold_wait_reporter({.pump = pumpWhileWaiting, .waiting = sayWaiting, .ended = waitEnded});
}

ProgramHoldWaits::~ProgramHoldWaits() { engine::set_hold_wait_reporter({}); }

bool HoldWaitUnderWay() { return underWay; }

bool HoldWaitUntilStopped() { return underWay && untilStopped; }

StoppableCommandHoldWait::StoppableCommandHoldWait()
    : limit_(ServingRequest() ? engine::hold_wait_limit() : std::nullopt) {}

std::chrono::milliseconds RequestHoldWait() {
    return std::chrono::seconds(std::max<qint16>(0, Preferences.ComHoldWait));
}

QString HolderText(const engine::NamedHolder &holder) {
    if (!holder.known()) return QString();
    const QString user = ShownName(QFile::decodeName(QByteArray::fromStdString(holder.user)));
    const QString process = QString::number(holder.pid);
    if (holder.more == 0) return GetTextOr(kTextHolder, "%1, process %2").arg(user, process);
    return GetTextOr(kTextHolderAnd, "%1, process %2 and %3 more").arg(user, process, QString::number(holder.more));
}

QString WaitingText(const QString &name, const QString &holder) {
    const WaitingFrame frame = waitingFrame();
    return frame.head + ShortenedShownName(ShownName(name), kWaitingNameShown) + frame.tail + heldBy(holder);
}

QString HoldWaitText() { return toldText; }

HoldWaitWatch::HoldWaitWatch(std::function<void(const QString &text)> shown) : shown_(std::move(shown)) {
    watches.append(&shown_);
}

HoldWaitWatch::~HoldWaitWatch() { watches.removeOne(&shown_); }

QString FittedStatusText(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const WaitingFrame frame = waitingFrame();
    const qsizetype nameEnd = waitingNameEnd(text, frame);
    if (nameEnd < 0) return text;
    const QString &head = frame.head;
    // The reason and the holder after it stay whole.
    const QString tail = text.mid(nameEnd);
    const QString shownName = text.mid(head.size(), nameEnd - head.size());
    const int room = std::max(0, width - metrics.horizontalAdvance(head + tail));
    // The longest shortening that fits, found by halving: a cut never
    // falls inside an escape of the name.
    qsizetype fits = 1;
    qsizetype tooLong = shownName.size();
    while (tooLong - fits > 1) {
        const qsizetype length = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(ShortenedShownName(shownName, length)) <= room)
            fits = length;
        else
            tooLong = length;
    }
    return head + ShortenedShownName(shownName, fits) + tail;
}
