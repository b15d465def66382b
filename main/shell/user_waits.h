// What keeps the request mode from serving a request (batch/request_mode.h),
// as the program knows it: the command that runs, and what the program
// waits on the user for.
//
// A request waits for the program's own work for as long as it lasts (a
// play, a command, a drawing, the processing window while its command
// runs), since that work ends by itself. What only the user ends is told
// apart, so that a request is refused behind it once its limit has passed.
#pragma once

#include <QString>

// The English name of the command that runs, "a command" in the user's
// language for one without a name; empty while none runs.
QString BusyWithCommand();

// What the program waits on the user for, as a refusal names it in the
// user's language: an open dialog or message box ("the dialog "<title>""),
// the processing window that shows how its run ended and waits for "OK",
// a command's wait for a file that another program holds and that only
// the user's stop ends (the command's name), a batch that the user records
// or debugs ("Batch Record", "Batch Debug"). Empty while it waits on no
// one. The one place that tells: the request mode asks nothing else.
QString WaitingOnUser();
