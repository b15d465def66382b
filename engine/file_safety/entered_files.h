// The table of the files that a signal ending the process removes: the
// temporary files of the writes under way (temporary_files.h), the claims
// of the holds taken (hold_claim.h), and a folder of a run's own with the
// files made in it (the interpolation's). The handler of the ending
// signals (ending_signals.h) walks it without a lock or an allocation, and
// removes every file in it, then every folder in it, before the signal
// ends the process.
//
// A file of a write is made and entered, and removed and released, with
// the ending signals held back in between (EndingSignalsDeferredStep,
// ending_signals.h), so that no signal finds one there but not in the
// table. The table is the process's own, whichever of its programs and
// libraries enters a file (they all load the one engine library).
#pragma once

#include <functional>
#include <string>

#include "file_identity.h"

namespace engine {

// Enters the file at `path` (a relative name is made whole first, since
// the handler may run after the working folder changed): its slot, or -1
// when the table is full (the file is then left to the clean-up of a later
// write).
int enter_temporary(const std::string &path);
// The same for the file `name` in the open folder `folder`, of which the
// table keeps a copy until the slot is released.
int enter_temporary_at(int folder, const std::string &name);

// Enters the folder `name` of the open folder `parent`, the folder
// `folder` made there: the handler removes it once it has removed the
// files of the table (those made in it among them), while the name still
// leads to that folder (one put in its place is not ours) and it is empty
// by then. Its slot, or -1 when the table is full; the table keeps a copy
// of `parent` until the slot is released.
int enter_folder_at(int parent, const std::string &name, const FileIdentity &folder);

// Takes the file (or the folder) out of the table (after it was renamed or removed); does
// nothing for -1.
void release_temporary(int slot);

// Removes every file of the table, then every folder of it: for the signal
// handler, which then ends the process. Async-signal-safe.
void remove_entered_temporaries();

// For tests: while an object lives, `step` is called as a file is about
// to be entered in the table and once one is released from it: where a
// file of a write lies beside its output but is not in the table, unless
// the signals are held back there. Seams do not nest.
class EntrySeam {
public:
    explicit EntrySeam(std::function<void()> step);
    ~EntrySeam();
    EntrySeam(const EntrySeam &) = delete;
    EntrySeam &operator=(const EntrySeam &) = delete;
};

}  // namespace engine
