// The command dispatcher: turns a command name given as text (a batch line,
// the program's command line, a request file) into the action of the menu
// command of that name.
//
// The table holds upper-case English names, each with the name of the
// handler that the main window runs for it (a menu item's control name such
// as "MenuFileOpenImage", or the name of one of the main window's procedures
// without a menu item such as "OptionsDisplay"). A name is matched by
// upper-casing it and comparing it exactly, without trimming; the first equal
// row decides.
#pragma once

#include <QString>

#include <functional>
#include <span>

struct DispatchEntry {
    const char *name;     // upper-case English command name
    const char *handler;  // handler name; empty: the name is known and does nothing
};

// Every row, in table order.
std::span<const DispatchEntry> DispatchTable();

// The row of `name` (upper-cased here, not trimmed), or null.
const DispatchEntry *FindDispatchEntry(const QString &name);

// RunMenuCommand(name): clears SaveParametersPressed, then runs the handler
// of the name's row through `runHandler` and answers true; answers false,
// running nothing, for a name that is not in the table. A failure inside the
// handler is not caught here.
bool RunMenuCommand(const QString &name, const std::function<void(const QString &handler)> &runHandler);
