#include "commands/user_command.h"

#include "commands/running_call.h"
#include "core/batch_state.h"
#include "core/running_command.h"

#include <QApplication>

namespace {

constexpr LetThroughDef kLetThrough[] = {
    // Batch > Stop and the toolbar's Stop: they stop the running command
    // (and end a running play), whatever runs.
    {CommandId::BatchStop},
    // A window picked from the Window menu's list comes forward.
    {CommandId::WindowListPick},
    // Cascade and Tile move and size the windows, which a drawing survives
    // (it draws on into the pixels it holds, and the window replays once it
    // is done).
    {CommandId::WindowCascade},
    {CommandId::WindowTileHorizontally},
    {CommandId::WindowTileVertically},
};

}  // namespace

std::span<const LetThroughDef> LetThroughList() { return kLetThrough; }

bool LetThrough(const CommandRecord *record) {
    if (record == nullptr || record->id == CommandId::None) return false;
    for (const LetThroughDef &row : LetThroughList())
        if (row.command == record->id) return true;
    return false;
}

const CommandRecord *WindowListPick() { return FindCommand(CommandId::WindowListPick); }

QString CommandName(const CommandRecord *record) {
    if (record == nullptr) return QString();
    if (record->name != nullptr) return QString::fromLatin1(record->name);
    return *recordCaption ? recordCaption(*record) : QString();
}

bool UserMayStart(const CommandRecord *record) {
    // While a modal window shows, only it takes input: it is a dialog that
    // the running command waits for (or the colour-table editor that a
    // parameter dialog's browse button opened), and what is started in it
    // is that command's own.
    if (QApplication::activeModalWidget() != nullptr) return true;
    return LetThrough(record) || MayStartCommand();
}

bool StartUserCommand(const CommandCall &call, const std::function<void()> &run) {
    if (!UserMayStart(call.record)) return false;
    const RunningCall running(call, CommandName(call.record));
    run();
    return true;
}
