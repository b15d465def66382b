// Holding a file of the main program for a change of its content, from
// before it is read until it is saved again (the save, core/whole_file.h,
// shares the hold), so that a command changing it meanwhile comes before
// or after, never between. The hold is the engine's, with its rules
// (engine/file_safety/file_hold.h); what this adds is the main program's
// part: the reason of a refusal handed to the caller for its own message,
// in the interface language, instead of the engine's pending error, and
// the wait as core/hold_waits.h says.
#pragma once

#include <QString>

#include "file_safety/file_hold.h"

// Holds the file at `path` in `hold`. False with the reason when it stays
// in use ("it is in use by another command"), the wait for it was stopped,
// or it cannot be locked.
bool HoldFile(engine::FileHold &hold, const QString &path, QString *error);
