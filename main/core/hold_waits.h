// The program's part in waits for a file that another process holds
// (engine/file_safety/file_hold.h): how long a hold waits, and what the program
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
// lasted about a second the status line says what for and who holds the
// file where the system says it ("Waiting for <name>, in use by another
// command (tom, process 4242)", in the user's language, the name shown as
// core/shown_name.h shows it and shortened in its middle to
// kWaitingNameShown characters, the reason and the holder whole), and so
// does
// the window that shows the command's progress. The user's stop of the
// command (core/running_command.h: StopRunningCommand, a click on the
// status line) ends the wait, and any later wait of that command; while the
// processing window shows (it is modal), its Cancel does.
#pragma once

#include "file_safety/file_hold.h"

#include <QString>

#include <chrono>
#include <functional>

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

// True while a hold of the program waits for another process.
bool HoldWaitUnderWay();

// True while a hold of the program waits for another process without a
// limit of its own (a command that the user can stop: the processing
// window, a TORVA step): it ends when the holder lets go or the user stops
// it, and may last for ever.
bool HoldWaitUntilStopped();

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

// The longest name a waiting text shows whole; a longer one is shortened in
// its middle to this many characters.
constexpr qsizetype kWaitingNameShown = 80;

// Who holds a file, in the user's language: "tom, process 4242", with
// "and 2 more" after it for shared holders, the user's name shown as
// core/shown_name.h shows a name; empty when no holder is known.
QString HolderText(const engine::NamedHolder &holder);

// The text of a wait for the file `name` in the user's language: "Waiting
// for <name>, in use by another command", the name shown with its control
// characters as escapes and shortened in its middle to kWaitingNameShown
// characters (core/shown_name.h), and the holder (HolderText) after it in
// brackets where one is known: "... (tom, process 4242)".
QString WaitingText(const QString &name, const QString &holder = QString());

// The waiting text of the wait under way once it has been told (after
// about a second), empty otherwise.
QString HoldWaitText();

// For as long as it lives, `shown` is told the waiting text when a wait is
// told, and an empty text when that wait ends: for a window that shows the
// command's progress. Watches nest; each is told.
class HoldWaitWatch {
public:
    explicit HoldWaitWatch(std::function<void(const QString &text)> shown);
    ~HoldWaitWatch();
    HoldWaitWatch(const HoldWaitWatch &) = delete;
    HoldWaitWatch &operator=(const HoldWaitWatch &) = delete;

private:
    std::function<void(const QString &)> shown_;
};

// A status text as it fits `width` pixels: a waiting text (of the user's
// language) whose name is too long has its name shortened in the middle,
// never inside an escape, and never the reason or the holder; any other
// text as it stands.
QString FittedStatusText(const QString &text, const QFontMetrics &metrics, int width);
