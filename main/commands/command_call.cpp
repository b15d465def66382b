#include "commands/command_call.h"

#include "commands/current_command.h"

CommandCall CommandCallOf(const QString &name, const QString &parameters) {
    return {.record = name.isEmpty() ? nullptr : FindCommand(name), .parameters = parameters};
}

CommandCall SelectedCall() { return CommandCallOf(CurrentFunction, CurrentParameters); }
