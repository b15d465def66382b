#include "core/running_command.h"

#include "core/command_names.h"
#include "core/status_panels.h"

#include <QList>

#include <utility>

namespace {

int depth = 0;
QString outermost;
QList<std::function<void()>> afterwards;

}  // namespace

RunningCommand::RunningCommand(const QString &name) {
    if (depth++ == 0) outermost = name;
}

RunningCommand::~RunningCommand() {
    if (--depth > 0) return;
    outermost.clear();
    // An action may run a command of its own, and ask for more afterwards.
    while (depth == 0 && !afterwards.isEmpty()) afterwards.takeFirst()();
}

bool CommandRunning() { return depth > 0; }

QString RunningCommandName() { return outermost; }

QString BusyText(const QString &name) {
    return QStringLiteral("Busy: wait for %1 to finish, or press Stop").arg(TranslateFunctionName(name));
}

bool MayStartCommand() {
    if (depth == 0) return true;
    SetNotify(BusyText(outermost));
    return false;
}

void AfterCommands(std::function<void()> action) {
    if (depth == 0) {
        action();
        return;
    }
    afterwards.append(std::move(action));
}
