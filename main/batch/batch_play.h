// Batch play: the loop that runs a batch file line by line through the
// dispatcher, with the batch state checked before every line and both
// cancel flags polled after every command.
#pragma once

#include <QString>

// Plays the file; the caller sets BatchMode to 2 (play) or 8 (debug) first.
// A play started by a line of another play returns once its file is used up
// or closed, leaving the state as it is, and the calling play goes on.
// False when the file could not be opened or the play ended halted, also
// when a nested play started by one of its lines halted or named a missing
// file (the calling play then halts on that line).
// With `openFile` (not -1) the file is read through that descriptor
// (BatchOpenFile).
bool BatchRun(const QString &file, int openFile = -1);

// The English command name of the next line of the current file ("" at its
// end), with the line's %name% references replaced when substitute is true.
// BatchLine receives the line. Names in any of the three interface
// languages are read.
QString BatchNextCommand(bool substitute);

// Ends the play of the current file as the loop does when it stops: a play
// or debug pops its file level (idle once none is left), a halted play or
// one at the end of its file pops the level without asking and goes idle;
// the status-bar panel is cleared once idle. False (nothing done) in any
// other batch state.
bool BatchEndPlay();

// The status-bar panel "batch" shows text, visible only when text is not
// empty.
void BatchSetStatusText(const QString &text);
