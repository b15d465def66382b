// The hidden temporary files that outputs are written into before they
// replace their output (output_file.h). A temporary file lies beside its
// output and is named after it and after the process that writes it,
//
//     .<output's file name>.<process id>.XXXXXX
//
// so that a process ended half-way leaves none behind for good:
// - while it is written, the file is held in a fixed table; on SIGTERM,
//   SIGINT or SIGHUP the handler of remove_temporaries_on_signals removes
//   every file of the table, then lets the signal end the process as it
//   would have ended without the handler;
// - a process killed outright (SIGKILL) removes nothing: the next write of
//   the same output removes the temporary files of that output whose
//   process no longer runs.
// The output itself is replaced only by a rename, so it stays whole either
// way.
#pragma once

#include <string>

namespace engine {

// Creates the temporary file of the output at `path` (links already
// resolved), open for reading and writing, and enters it in the table the
// signal handler walks; SIGTERM, SIGINT and SIGHUP are held back in
// between, so that none finds the file made but not entered. The temporary
// files of that output left by processes which no longer run are removed
// first. The open descriptor, with the file's name in `temporary` and its
// entry in `slot` (-1 when the table is full: the file is then left to the
// clean-up of a later write); -1 with errno set when it cannot be made.
int create_temporary(const std::string &path, std::string &temporary, int &slot);

// Takes the file out of the table (after it was renamed or removed); does
// nothing for -1.
void release_temporary(int slot);

// Installs the handler for SIGTERM, SIGINT and SIGHUP, each only where the
// signal has its default action: a signal that the host ignores or handles
// itself keeps that action (the temporary files are then removed by a
// later write). Called where the console program and the library start
// work; a signal that already has the handler keeps it.
void remove_temporaries_on_signals();

}  // namespace engine
