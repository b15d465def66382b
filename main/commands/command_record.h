// The record of one command of the main program: the one place where its
// English name, its menu item, its handler, its option set (the one
// description of its fields), the help context of its parameter dialog and
// its state meet. The menus, the toolbars and the dispatcher of batch lines,
// the command line and requests run its handler; SelectOptions gathers its
// parameters through its option set, and a display window reads its
// parameter text back by the same rows; a placeholder answers "This routine
// has not yet been implemented" wherever it is reached.
//
// The program's table of records is shell/command_table.cpp (the handlers
// live in the shell and in the layers below it); the shell binds it at
// start-up, and a new command is one more row there.
#pragma once

#include "core/seam.h"

#include <QtGlobal>

#include <QString>

#include <span>

struct CommandRecord;
struct CommandCall;
class FormSub;
enum class RunStep;

// What runs a command: it is handed the call (commands/command_call.h): its
// own record and, from a played line, the line's parameter text; a menu
// item hands an empty parameter text.
using CommandHandler = void (*)(const CommandCall &call);

namespace veldra::commands {
struct OptionSetDef;
}

// What carries a command out in a display window (display/window_commands.h):
// it reads the command's values from the parameter variables, which the
// window has just set from the command's parameter text.
using WindowRun = RunStep (*)(FormSub &window);

// Whether the command is carried out, or is one of the placeholders that the
// program keeps on purpose (the catalog commands, Save As, Batch Add and two
// of the Batch menu's items): a placeholder has no handler and answers "This
// routine has not yet been implemented" (NotImplemented) from its menu item
// and from SelectOptions; no line may name it.
enum class Built { Yes, Placeholder };

// The few commands that the project window treats apart: what it does with
// one that reaches its command channel, and the ones it hands on itself.
enum class ProjectRole {
    None,         // offered as a new project item
    CloseWindow,  // closes the project's current display window
    Save,         // saves the project to the file of its first value
    DeleteItem,   // deletes the item that has the focus
    Redraw,       // replays the project's windows
    ResetWindow,  // handed to a display window before the project replays it
    ChangeGrid,   // the project window's "New": another grid of windows
};

// The help topic of the parameter dialog itself, for a command without a
// topic of its own.
constexpr int kOptionsDialogHelp = 1110;

// The commands that the program's code names one by one, each the handle of
// one row of the table (its `id`); the rest are reached through the tables
// (menus, toolbars, a line's name, an option set, a project role). A name
// spelt wrong is no handle and does not compile; the table's own check
// fails to compile when a handle names no row or two.
enum class CommandId : quint8 {
    None,  // the rows that the code does not name
    FileMenu,
    FileOpenMap,
    FileOpenText,
    FileRetrieveMap,
    FileClose,
    FileSaveText,
    EditMenu,
    ViewMenu,
    ViewSelect,
    ViewGraphHistogram,
    ViewRedraw,
    DrawMenu,
    BatchMenu,
    BatchRecord,
    BatchPlay,
    BatchDebug,
    BatchStop,
    ToolsEditLUT,
    OptionsEditLegendFile,
    OptionsEditColorTable,
    WindowCascade,
    WindowTileVertically,
    WindowTileHorizontally,
    WindowSelect,
    WindowListPick,
    End  // no command: one past the last handle
};

struct CommandRecord {
    // The handle by which the code names the command; None for the rows
    // that only the tables reach.
    CommandId id = CommandId::None;
    // The English name, exactly as a recording writes it ("File Open
    // Image") and a stored command names it; null for a menu item that is
    // no command of its own (Image Info, Toolbars). The dispatcher compares
    // it upper-cased.
    const char *name = nullptr;
    // A second name that batch lines may carry.
    const char *alias = nullptr;
    // The menu item that runs the command ("MenuFileOpenImage"), or without
    // one the name of its procedure ("OptionsDisplay"); toolbar buttons name
    // menu items.
    const char *control = nullptr;
    // What the menu item, its toolbar buttons and a batch line run.
    CommandHandler run = nullptr;
    // What a batch line, the command line or a request runs instead, where
    // that differs from the menu item.
    CommandHandler line = nullptr;
    // Its fields: the rows of its parameter dialog and of its parameter
    // text (commands/option_sets.h); null: SelectOptions does not know the
    // name ("Function not found") and a window cannot read its text.
    const veldra::commands::OptionSetDef *fields = nullptr;
    int help = kOptionsDialogHelp;
    // A placeholder (Built::Placeholder) answers "not yet implemented".
    Built built = Built::Yes;
    // Whether a batch line, the command line or a request may name it.
    bool dispatched = true;
    // What a display window runs for it; null: a window does not know it.
    WindowRun window = nullptr;
    // What the project window does with it.
    ProjectRole project = ProjectRole::None;

    // Whether its handler runs: it has one and is no placeholder. A menu
    // item, a toolbar button or a line of a record that does not answers
    // NotImplemented.
    bool runnable() const { return run != nullptr && built == Built::Yes; }
};

// A handler that needs nothing of its call.
template <void (*Handler)()>
void Plain(const CommandCall &) {
    Handler();
}

// The handler of a name that is known and does nothing.
inline void Ignore(const CommandCall &) {}

// The program's table, bound at start-up.
inline Seam<std::span<const CommandRecord>> commandTable;

// The record of a handle (not None); null only while no table is bound.
const CommandRecord *FindCommand(CommandId id);

// The record of an English name, compared exactly (the name a stored
// command gives: a window's command list, a project item); null when none
// has it.
const CommandRecord *FindCommand(const QString &name);

// The record of a menu item or procedure name, for the tables that name
// their rows' commands by their menu items (menus, toolbars); null when none
// has it. Code that names one command uses its handle (FindCommand).
const CommandRecord *FindCommandByControl(const QString &control);

// The first record whose option set is `fields` (a command that runs the
// steps of others finds each by its set); null when none has it.
const CommandRecord *FindCommandByFields(const veldra::commands::OptionSetDef &fields);

// The record that the project window uses for `role` (not None); null when
// none has it.
const CommandRecord *FindProjectCommand(ProjectRole role);

// The record that a batch line, the command line or a request names: its
// name or alias compared upper-cased, without trimming; null for a name
// that no dispatched record has.
const CommandRecord *DispatchCommand(const QString &name);
