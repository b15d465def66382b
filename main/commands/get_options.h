// Gathering the values of one command: GetOptions takes them from the
// parameter text of the call it is handed (a played line), from the
// preloaded command line or from the parameter dialog, by the batch state;
// writes them into the command's variables, joins them into
// CurrentParameters and records the command while a batch is recorded.
#pragma once

#include "commands/command_call.h"
#include "commands/option_sets.h"
#include "param_ref.h"

#include <cstdint>
#include <span>

// call: the command's call; while a batch plays or is debugged its
// parameter text is the played line's (a call whose failure is set reports
// it instead, and gives no values). n: the row count (1 to 8), by reference: read from a batch line, the
// values of `carried` follow those of the rows (into texts of their own,
// shown by a debugged line with the rows' types and prompts; "File Open
// Image" carries its image window so) and n counts them too. values: the
// variables of the rows in order, DummyOption in the unused slots.
// fromBatch: whether the batch line may supply the values (and the command
// be recorded). Returns true when values were obtained.
//
// By batch state (ParamsPreloaded clear):
//   0 idle          dialog                       | dialog
//   1 recording     dialog; on OK recorded       | dialog; nothing recorded
//   2 playing       batch line; no dialog        | dialog
//   8 debugging     batch line, then the dialog  | dialog
//                   pre-filled; its values win
//   4 halted, 16 end of file: nothing, false     | dialog
// (left column fromBatch true, right column false). With ParamsPreloaded set:
// the values of the call's parameter text (the command line's), no dialog,
// no recording; the flag is cleared.
bool GetOptions(const CommandCall &call, int16_t &n, const veldra::commands::ParamSlots &values, bool fromBatch = true,
                std::span<const veldra::commands::OptionRowDef> carried = {});

// True when the user pressed "Save parameters" during this command, or when
// the preference "always save parameters" is exactly "Y" and no batch plays
// or is debugged.
bool ShouldSaveParameters();
