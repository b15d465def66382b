/*
 * Lookups over the bound command table, each a linear scan that returns the first matching row, or
 * null.
 */
#include "commands/command_record.h"

namespace {

// A null name never matches, so rows without a name or control are skipped.
bool equals(const QString &text, const char *name) { return name != nullptr && text == QLatin1String(name); }

// The names are ASCII: upper-cased they are what the dispatcher compares.
bool equalsUpper(const QString &upper, const char *name) {
    return name != nullptr && upper == QString::fromLatin1(name).toUpper();
}

}  // namespace

const CommandRecord *FindCommand(CommandId id) {
    // None is the handle of every row the code does not name, so it never selects one.
    if (id == CommandId::None) return nullptr;
    for (const CommandRecord &command : *commandTable)
        if (command.id == id) return &command;
    return nullptr;
}

const CommandRecord *FindCommand(const QString &name) {
    for (const CommandRecord &command : *commandTable)
        if (equals(name, command.name)) return &command;
    return nullptr;
}

const CommandRecord *FindCommandByControl(const QString &control) {
    for (const CommandRecord &command : *commandTable)
        if (equals(control, command.control)) return &command;
    return nullptr;
}

// Compared by address: only the very OptionSetDef object a row points to matches, not an equal
// copy.
const CommandRecord *FindCommandByFields(const veldra::commands::OptionSetDef &fields) {
    for (const CommandRecord &command : *commandTable)
        if (command.fields == &fields) return &command;
    return nullptr;
}

// Given ProjectRole::None, this returns the first row that has no project role.
const CommandRecord *FindProjectCommand(ProjectRole role) {
    for (const CommandRecord &command : *commandTable)
        if (command.project == role) return &command;
    return nullptr;
}

const CommandRecord *DispatchCommand(const QString &name) {
    // Upper-cased once; each row's name and alias are upper-cased per comparison, and rows not
    // dispatched are skipped even when their name matches.
    const QString upper = name.toUpper();
    for (const CommandRecord &command : *commandTable) {
        if (!command.dispatched) continue;
        if (equalsUpper(upper, command.name) || equalsUpper(upper, command.alias)) return &command;
    }
    return nullptr;
}
