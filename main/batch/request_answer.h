// The bytes of a request's answer file, as its requester reads them: the
// status line, "0" (the play ended normally) or "1", then the lines of every
// message made while the request was served, then an empty line; every line
// ends with CR LF.
//
// A requester reads the answer line by line, so a line of it must be the
// program's own, never one that a message carries. Only the program's line
// break, CR LF, ends a line: a message's lines are put each on a line of the
// answer, and whatever else a line carries is shown on it with its control
// characters as visible escapes (engine/common/shown_name.h): a lone CR or
// LF, a terminal's escape, a tab, DEL. So a name that another user chose
// stays within its line however it was put into the message; the names
// themselves are shown escaped where the messages are made, so that a CR LF
// in a message is always the program's own.
//
//     RequestAnswer(false, "Error =  x\rError = forged\r\nRoutine =  R\r\n")
//         == "1\r\nError =  x\\rError = forged\r\nRoutine =  R\r\n\r\n"
//
// The answer file is made by MakeAnswerFile in the output folder held open
// (request_mode_folders.h) as a new file, whole or not at all, and never
// through a link: another user who may write the output folder cannot
// steer the answer into a file of the user's elsewhere, nor have it
// replace his own file or link.
#pragma once

#include <QByteArray>
#include <QString>

// The answer of a request whose play ended normally (`played`) or not, with
// `messages`: the messages one after the other, each followed by CR LF (a
// last message without one is ended all the same).
QByteArray RequestAnswer(bool played, const QString &messages);

// Makes the file `leaf` in the open folder `folder` holding `bytes`, as a
// new file: written into a temporary file beside it
// (engine/file_safety/temporary_files.h) with the mode that any new file
// there takes, synced, and given the name `leaf` only while no file and no
// link has it, the folder then synced (`shownFolder` names it for the
// test seam). 0 when it is made, else the system's error number (EEXIST:
// the name was taken meanwhile); the temporary file is then gone and
// nothing has the name but what had it.
int MakeAnswerFile(int folder, const QByteArray &leaf, const QByteArray &bytes, const QString &shownFolder);
