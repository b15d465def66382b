/*
 * Builds CommandCall values, looking a name up exactly for stored texts and through the dispatcher
 * for played lines; a name with no record is kept as unknownName.
 */
#include "commands/command_call.h"

CommandCall CommandCallOf(const QString &name, const QString &parameters) {
    const CommandRecord *record = name.isEmpty() ? nullptr : FindCommand(name);
    return {.record = record, .parameters = parameters, .unknownName = record != nullptr ? QString() : name};
}

CommandCall DispatchedCall(const QString &name, const QString &parameters, const QString &failure) {
    const CommandRecord *record = DispatchCommand(name);
    return {.record = record,
            .parameters = parameters,
            .failure = failure,
            .unknownName = record != nullptr ? QString() : name};
}
