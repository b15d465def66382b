// Holding a file for the whole of a change, against other commands that
// change it at the same time.
//
// A command that changes an existing file reads it, writes the new content
// into a temporary file and renames that over the file (output_file.h).
// Two such commands at once would both start from the old content, and the
// later rename would drop the other's change. So a command that changes a
// file holds it from before it reads the file until after the rename: a
// second command waits for the hold and then starts from the first one's
// result.
//
// The hold is an exclusive lock (flock) on the existing file itself. The
// holder before may have renamed a new file over the name while we waited,
// so once the lock is taken the name must still lead to the locked file;
// otherwise the new file is locked in its place. A file that is not there
// (yet) is not held: two commands writing a new file of one name at once
// each write it whole, and the later one stays.
//
// A process holds a file once: a second hold of a file that the process
// holds already, through any of its programs and libraries (they all load
// the one engine library), shares that hold (a driver holds the file it
// changes, and the output it writes holds it again), so a process never
// waits for itself. Holds are released by their owners or with the
// process.
//
// While another process holds the file, the hold waits: the status line
// says what for, and a stop request ends the wait (the command then ends
// as on any stop). How long it waits at most is set by each library and by
// the program for their own holds (see set_hold_wait_limit): the console
// program and the library wait as long as it takes, since the console can
// be interrupted and the library's host can stop the command; any other
// user of these units (the main program's own saves) gives up after a few
// seconds, with "in use".
//
//     FileHold hold;
//     if (!hold_file(hold, image_name, routine)) return;
//     ... read the image, write the new one through an OutputFile ...
//     output.commit();   // the hold ends when `hold` goes
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace engine {

// How a hold ended: the file is held (or there is no file to hold), a stop
// was requested while it waited, or the wait limit passed.
enum class HoldOutcome { kHeld, kStopped, kInUse };

class FileHold {
public:
    FileHold() = default;
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;
    // Releases the file.
    ~FileHold();

    // Holds the file that `path` names (links followed), waiting while
    // another process holds it. A name that leads to no regular file, or
    // to one this process may neither read nor write, holds nothing and
    // answers kHeld: the command then finds the file as it is. A hold
    // taken before is released first.
    HoldOutcome take(const std::string &path);
    // Lets the file go; nothing when none is held.
    void release();
    // True while a file is held.
    bool holds() const { return held_; }

private:
    bool held_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// take() for a command: true when the command may go on. A stop ends the
// command without an error; the wait limit sets the pending error
// "File "<name>" is in use by another command." with `routine`.
bool hold_file(FileHold &hold, const std::string &name, const char *routine);

// The message of a file that stays in use.
std::string in_use_message(const std::string &name);

// The longest a hold of the running library (library_state.h), else of
// the program, waits for another process's; none: as long as it takes,
// until a stop is requested.
constexpr std::chrono::milliseconds kDefaultHoldWait{5000};
void set_hold_wait_limit(std::optional<std::chrono::milliseconds> limit);
std::optional<std::chrono::milliseconds> hold_wait_limit();

}  // namespace engine
