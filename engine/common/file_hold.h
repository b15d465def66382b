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
// holds already shares that hold (a driver holds the file it changes, and
// the output it writes holds it again), so a process never waits for
// itself. Holds are released by their owners or with the process.
//
// While another process holds the file, the hold waits: the status line
// says what for ("Waiting for <name>, in use by another command"), the
// host's events run, and a stop request ends the wait (the command then
// ends as on any stop). The program that hosts the engine sets, once for
// the process, how long a hold waits at most (set_hold_wait_limit; by
// default as long as it takes, until a stop) and what it does meanwhile
// (set_hold_wait_reporter: the console prints the waiting text once the
// wait has lasted about a second, the main program shows it on its status
// line). The libraries never set either: they wait as their host says.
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
#include <string_view>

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

// The message of a file that stays in use, and whether a message is one.
std::string in_use_message(const std::string &name);
bool is_in_use_message(std::string_view message);

// The text of a wait for the file `name`: "Waiting for <name>, in use by
// another command". With a width, a longer name is shortened in its middle
// ("...", never inside a UTF-8 character) so that the whole text holds at
// most `width` bytes where it can, and the reason always stays whole.
std::string waiting_text(const std::string &name, std::size_t width = std::string::npos);

// The name in a waiting text; none for any other text. A host that draws
// the text in less room shortens this name, not the reason.
std::optional<std::string> waiting_name(std::string_view text);

// The longest a hold of this process waits for another process's; none
// (the default): as long as it takes, until a stop is requested.
void set_hold_wait_limit(std::optional<std::chrono::milliseconds> limit);
std::optional<std::chrono::milliseconds> hold_wait_limit();

// Sets the process's wait limit for as long as it lives and then puts the
// one before back: a host's command that can be stopped, a request that
// must be answered.
class HoldWaitLimitScope {
public:
    explicit HoldWaitLimitScope(std::optional<std::chrono::milliseconds> limit);
    ~HoldWaitLimitScope();
    HoldWaitLimitScope(const HoldWaitLimitScope &) = delete;
    HoldWaitLimitScope &operator=(const HoldWaitLimitScope &) = delete;

private:
    std::optional<std::chrono::milliseconds> before_;
};

// What the host does while a hold waits for another process, on the
// waiting thread; each part may be null. `pump` runs on every try (the
// host's events; true asks the wait to stop), `waiting` once when the
// wait has lasted kHoldWaitNotice, and `ended` once when a wait ends: the
// outcome, and whether `waiting` was told.
struct HoldWaitReporter {
    bool (*pump)() = nullptr;
    void (*waiting)(const std::string &name) = nullptr;
    void (*ended)(const std::string &name, HoldOutcome outcome, bool told) = nullptr;
};
constexpr std::chrono::milliseconds kHoldWaitNotice{1000};
// The process's reporter; a reporter without parts (the default) does
// nothing.
void set_hold_wait_reporter(const HoldWaitReporter &reporter);

}  // namespace engine
