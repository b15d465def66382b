// The hidden temporary files that outputs are written into before they
// replace their output (safe_write.h). A temporary file lies beside its
// output and is named after it, marked as ours, and named after the process
// that writes it,
//
//     .<output's file name>.veldra-tmp.<process id>.XXXXXX
//
// so that a process ended half-way leaves none behind for good:
// - while it is written, the file is entered in the table of files that a
//   signal ending the process removes (entered_files.h, ending_signals.h);
//   it is made and entered with the ending signals held back, so that no
//   signal finds it made but not entered;
// - what a process killed outright (SIGKILL), or ended at once by a fault
//   of its own, left is removed by the next write of the same output. Only
//   what is provably ours is taken for one: a regular file of a name of
//   this form, owned by the user running (or by the output's owner, whom a
//   replacement gives its temporary file), whose process no longer runs. A
//   user's own hidden file (".o.grd.12345.backup"), a link or a folder of
//   such a name, another user's file are left alone.
// A hold's claim (hold_claim.h) is made through a temporary file of its
// own, named so after the claim, which the next hold of the name removes
// by the same rule.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "entered_files.h"

namespace engine {

// Creates the temporary file of the output at `path` (links already
// resolved), open for reading and writing, and enters it in the table
// (its slot released by release_temporary). The temporary files of that
// output left by processes which no longer run are removed first. The
// open descriptor, with the file's name in `temporary` and its entry in
// `slot` (-1 when the table is full: the file is then left to the
// clean-up of a later write); -1 with errno set when it cannot be made.
int create_temporary(const std::string &path, std::string &temporary, int &slot);

// The same for the output `leaf` in the open folder `folder` (a walked
// name, resolved_name.h): the file is made there with a name that no link
// can take (O_EXCL, O_NOFOLLOW), readable and writable by this user alone,
// and the signal handler removes it through a copy of the folder's
// descriptor. `temporary` is its name in the folder. `mode` is given to
// the creation, which the umask then narrows.
int create_temporary_at(int folder, const std::string &leaf, std::string &temporary, int &slot, mode_t mode = 0600);

// Removes the temporary files of the output `leaf` in the open folder
// `folder` that were left by processes which no longer run, by the rule
// above; failures are passed over.
void remove_stale_temporaries_at(int folder, const std::string &leaf);

// Whether `name`, a file name in the folder of the output at `path` (links
// already resolved), is that of a temporary file of that output left by a
// process which no longer runs, whoever's file it is.
bool names_stale_temporary(const std::string &path, std::string_view name);

}  // namespace engine
