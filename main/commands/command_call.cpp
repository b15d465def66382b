#include "commands/command_call.h"

CommandCall CommandCallOf(const QString &name, const QString &parameters) {
    return {.record = name.isEmpty() ? nullptr : FindCommand(name), .parameters = parameters};
}
