#include "core/hold_waits.h"

#include "core/batch_state.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/status_panels.h"

#include "common/runaway.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> underWay{false};
std::atomic<bool> stopAsked{false};
bool shown = false;

// The status line and the window belong to the program's own thread.
bool onProgramThread() {
    const QCoreApplication *application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void showOnStatusLine(const QString &text) {
    const StatusPanels &panels = *statusPanels;
    if (panels.setText) panels.setText(kPanelNotify, text);
}

bool pumpWhileWaiting() {
    underWay = true;
    if (onProgramThread()) QCoreApplication::processEvents();
    return stopAsked;
}

void sayWaiting(const std::string &name) {
    if (!onProgramThread()) return;
    const std::string text = engine::waiting_text(name, engine::kStatusTextShown);
    showOnStatusLine(LibraryText(text.data(), text.size()));
    shown = true;
}

void waitEnded(const std::string &, engine::HoldOutcome, bool) {
    underWay = false;
    stopAsked = false;
    if (shown && onProgramThread()) {
        shown = false;
        showOnStatusLine(QString());
    }
}

}  // namespace

ProgramHoldWaits::ProgramHoldWaits() : limit_(kProgramHoldWait) {
    engine::set_hold_wait_reporter({.pump = pumpWhileWaiting, .waiting = sayWaiting, .ended = waitEnded});
}

ProgramHoldWaits::~ProgramHoldWaits() { engine::set_hold_wait_reporter({}); }

void StopHoldWait() {
    if (underWay) stopAsked = true;
}

bool HoldWaitUnderWay() { return underWay; }

StoppableCommandHoldWait::StoppableCommandHoldWait()
    : limit_(ServingRequest() ? engine::hold_wait_limit() : std::nullopt) {}

std::chrono::milliseconds RequestHoldWait() {
    return std::chrono::seconds(std::max<qint16>(0, Preferences.ComHoldWait));
}

QString FittedStatusText(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QByteArray bytes = text.toUtf8();
    const std::optional<std::string> name = engine::waiting_name(std::string_view(bytes.constData(), bytes.size()));
    if (!name) return text;
    const QString shownName = QString::fromStdString(*name);
    const qsizetype at = text.indexOf(shownName);
    if (at < 0) return text;
    const QString head = text.left(at);
    const QString tail = text.mid(at + shownName.size());
    const int room = std::max(0, width - metrics.horizontalAdvance(head + tail));
    QString shortened = metrics.elidedText(shownName, Qt::ElideMiddle, room);
    if (shortened.isEmpty()) shortened = QStringLiteral("\u2026");
    return head + shortened + tail;
}
