#include "core/running_command.h"

#include "core/command_names.h"
#include "core/language.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"

#include <QCoreApplication>
#include <QList>

#include <atomic>
#include <utility>

namespace {

constexpr qint16 kTextBusy = 8850;  // "Busy: wait for %1 to finish, or press %2"
constexpr qint16 kTextStop = 1420;  // "&Stop", the Batch menu's item

int depth = 0;
QString outermost;
QList<std::function<void()>> afterwards;
// The running command was stopped. Read by a wait for a held file, which
// may ask from another thread.
std::atomic<bool> stopped{false};

}  // namespace

RunningCommand::RunningCommand(const QString &name) {
    if (depth++ == 0) outermost = name;
}

RunningCommand::~RunningCommand() {
    if (--depth > 0) return;
    outermost.clear();
    // The refusal's text told of this command; it is over.
    if (!StatusMessageText(StatusMessage::Busy).isEmpty()) SetStatusMessage(StatusMessage::Busy, QString());
    // A stop asked of this command ends with it.
    stopped = false;
    const std::vector<StopTarget> targets = *stopTargets;
    for (const StopTarget &target : targets)
        if (target.withdraw) target.withdraw();
    // An action may run a command of its own, and ask for more afterwards.
    while (depth == 0 && !afterwards.isEmpty()) afterwards.takeFirst()();
}

bool CommandRunning() { return depth > 0; }

bool StopRunningCommand() {
    if (depth == 0) return false;
    stopped = true;
    // A copy: an ask may let events through, which may bind or replace.
    const std::vector<StopTarget> targets = *stopTargets;
    for (const StopTarget &target : targets)
        if (target.ask) target.ask();
    QCoreApplication::processEvents();
    return true;
}

bool StopAsked() { return stopped; }

QString RunningCommandName() { return outermost; }

QString BusyText(const QString &name) {
    // Stop is named as the user's Batch menu names it.
    const QString stop = WithoutAccessKey(GetTextOr(kTextStop, "&Stop"));
    return GetTextOr(kTextBusy, "Busy: wait for %1 to finish, or press %2").arg(TranslateFunctionName(name), stop);
}

void ShowBusyText() {
    if (depth > 0) SetStatusMessage(StatusMessage::Busy, BusyText(outermost));
}

bool MayStartCommand() {
    if (depth == 0) return true;
    ShowBusyText();
    return false;
}

void AfterCommands(std::function<void()> action) {
    if (depth == 0) {
        action();
        return;
    }
    afterwards.append(std::move(action));
}
