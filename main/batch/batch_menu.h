// The Batch menu's handlers: start, stop and edit batch files, and the
// control commands of the batch language, which read their values through
// SelectOptions and, while a batch plays or debugs, act on them. The command
// table names them for the menu items and for the names of a batch line; the
// toolbar buttons "BatchRecord", "BatchPlay" and "BatchStop" run MenuBatchNew,
// MenuBatchRun and MenuBatchClose.
#pragma once

#include "core/seam.h"

#include <QString>
#include <functional>
#include <optional>

// Plays the file in the given batch state (playing or debugging). A play
// started while recording runs on a stack of its own and the recording goes
// on afterwards with its lines intact. False when the file is missing or the
// play was halted.
bool PlayBatchFile(const QString &file, qint16 mode);

void MenuBatchNew();    // Record
void MenuBatchRun();    // Play
void MenuBatchDebug();  // Debug
void MenuBatchClose();  // Stop
void MenuBatchEdit();   // Edit
void MenuBatchPause();
void MenuBatchBuildList();
void MenuBatchVariableSet();
void MenuBatchVariablePrompt();
void MenuBatchIfBegin();
void MenuBatchIfElse();
void MenuBatchIfEnd();
void MenuBatchForBegin();
void MenuBatchForEnd();
void MenuBatchLabelDefine();
void MenuBatchLabelGoto();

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
