// The Batch menu's handlers: start, stop and edit batch files, and the
// control commands of the batch language, which read their values through
// SelectOptions (from the call they are handed: a played line's values come
// from its text) and, while a batch plays or debugs, act on them. The command
// table names them for the menu items and for the names of a batch line; the
// toolbar buttons "BatchRecord", "BatchPlay" and "BatchStop" run MenuBatchNew,
// MenuBatchRun and MenuBatchClose.
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"

#include <QString>
#include <functional>
#include <optional>

// Plays the file in the given batch state (playing or debugging). A play
// started while recording runs on a stack of its own and the recording goes
// on afterwards with its lines intact. False when the file is missing or the
// play was halted. With `openFile` (not -1) the file is read through that
// descriptor, its name not looked up again (a request).
bool PlayBatchFile(const QString &file, qint16 mode, int openFile = -1);

void MenuBatchNew(const CommandCall &call);    // Record
void MenuBatchRun(const CommandCall &call);    // Play
void MenuBatchDebug(const CommandCall &call);  // Debug
void MenuBatchClose();                         // Stop
void MenuBatchEdit(const CommandCall &call);   // Edit
void MenuBatchPause(const CommandCall &call);
void MenuBatchBuildList(const CommandCall &call);
void MenuBatchVariableSet(const CommandCall &call);
void MenuBatchVariablePrompt(const CommandCall &call);
void MenuBatchIfBegin(const CommandCall &call);
void MenuBatchIfElse(const CommandCall &call);
void MenuBatchIfEnd(const CommandCall &call);
void MenuBatchForBegin(const CommandCall &call);
void MenuBatchForEnd(const CommandCall &call);
void MenuBatchLabelDefine(const CommandCall &call);
void MenuBatchLabelGoto(const CommandCall &call);

// Which Batch menu items opening the menu enables (unset: left as they are).
struct BatchMenuItems {
    std::optional<bool> play, recordEditDebug, stop, commands, ifElseEnd, forEnd;
};
// The items for the current batch state; an unknown state is reported
// ("FormMain.MenuBatch_Click") and changes nothing.
BatchMenuItems BatchMenuEnabling();

// Opening the Batch menu: the items for the current batch state go to the
// window's menu (bound by the program).
void MenuBatch();
inline Seam<std::function<void(const BatchMenuItems &)>> batchMenuOpened;

// A "Batch Close" line of a played file: ends the current file; with no file
// left the state becomes "end of file reached" (16).
void BatchCloseLine();
