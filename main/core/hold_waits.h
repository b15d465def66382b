// The program's part in waits for a file that another process holds
// (engine/common/file_hold.h): how long a hold waits, and what the program
// does meanwhile. The engine's holds follow one limit and one reporter per
// process, which the program sets as their host.
//
// - The program's own writes (saves, colour tables, digitized maps) end by
//   themselves: they wait at most kProgramHoldWait, then fail with "in use".
// - A command that the user can stop (the processing run window, a TORVA
//   step) waits as long as it takes, until the user stops it.
// - While a request is served, every wait ends after the request's limit
//   (the setting ComHoldWait), so that no request blocks the ones after it.
//
// While a wait lasts the window repaints and takes input; once it has
// lasted about a second the status line says what for ("Waiting for
// <name>, in use by another command"), and a click on the status line
// (StopHoldWait) ends it, as a stop of the command.
#pragma once

#include "common/file_hold.h"

#include <QString>

#include <chrono>

class QFontMetrics;

constexpr std::chrono::milliseconds kProgramHoldWait{5000};

// Puts the program's limit and reporter in place for as long as it lives,
// and those of before back when it ends.
class ProgramHoldWaits {
public:
    ProgramHoldWaits();
    ~ProgramHoldWaits();
    ProgramHoldWaits(const ProgramHoldWaits &) = delete;
    ProgramHoldWaits &operator=(const ProgramHoldWaits &) = delete;

private:
    engine::HoldWaitLimitScope limit_;
};

// Ends the wait under way, if any (a click on the status line).
void StopHoldWait();

// True while a hold of the program waits for another process.
bool HoldWaitUnderWay();

// For as long as it lives, holds wait until the user stops the command;
// while a request is served the request's limit stays.
class StoppableCommandHoldWait {
public:
    StoppableCommandHoldWait();
    StoppableCommandHoldWait(const StoppableCommandHoldWait &) = delete;
    StoppableCommandHoldWait &operator=(const StoppableCommandHoldWait &) = delete;

private:
    engine::HoldWaitLimitScope limit_;
};

// The limit of a wait while a request is served: ComHoldWait seconds (a
// negative value counts as 0: a held file is not waited for).
std::chrono::milliseconds RequestHoldWait();

// A status text as it fits `width` pixels: a waiting text whose name is too
// long has its name shortened in the middle, never the reason; any other
// text as it stands.
QString FittedStatusText(const QString &text, const QFontMetrics &metrics, int width);
