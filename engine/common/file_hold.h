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
// otherwise the new file is locked in its place. The file is opened for
// reading and writing where the process may (for reading only, else for
// writing only), since a network file system (NFS) emulates flock with
// locks that need a file open for writing. A lock that fails for another
// reason than "in use" ends the hold with the system's reason (kFailed):
// a command does not go on holding nothing.
//
// A file that is not there yet is held through its claim, an empty hidden
// file beside it,
//
//     .<file name>.veldra-hold
//
// made by the first hold of the name and locked as a file is. Once the
// claim is locked, its name must still lead to it and the file must still
// be missing; otherwise the holder before has put the file in place while
// we waited, and the file itself is held instead. So of two commands that
// create one new file at once, the second waits for the first and then
// finds its result: a statistics command extends the first one's table as
// if they ran one after the other, and any other output replaces the
// first one's, each whole. The last hold of a claim removes it before it
// lets it go (a waiter then finds its name gone and tries again), and so
// does a signal that ends the process (temporary_files.h); a claim left by
// a process killed outright blocks nothing, since its lock went with the
// process, and the next hold of the name removes it. A claim that is a
// link or no regular file ends the hold (kFailed). Nothing is held when the
// claim cannot be made (the folder is missing or read-only: the output's
// own creation then says why it fails) or is another user's that this
// process may neither read nor write (as for such a file).
//
// Holds never wait in a circle: a command takes all its holds before the
// first of its renames and lets them go after the last, in its own fixed
// order (the file it changes, then its outputs in the order it writes
// them). A claim stands in that order where its file stands, and the file
// appears only by the claim holder's rename, after that holder's last
// wait: a command that waited for a claim and then holds the file waits
// for no one who waits for it.
//
// A process holds a file once: a second hold of a file that the process
// holds already, through any of its programs and libraries (they all load
// the one engine library), shares that hold (a driver holds the file it
// changes, and the output it writes holds it again), so a process never
// waits for itself. Holds are released by their owners or with the
// process.
//
// While another process holds the file, the hold waits: the status line
// says what for ("Waiting for <name>, in use by another command"), the
// host's events run, and a Stop ends the wait wherever it was asked: of
// the program (its reporter's pump), of the library whose call waits, or
// of a command that called that library (library_state.h). The waiting
// library's command then ends as on its own stop request, which stays
// asked for the host's poll. The program that hosts the engine sets, once for
// the process, how long a hold waits at most (set_hold_wait_limit; by
// default as long as it takes, until a stop) and what it does meanwhile
// (set_hold_wait_reporter: the console prints the waiting text once the
// wait has lasted about a second, the main program shows it on its status
// line). The libraries never set either: they wait as their host says,
// since the engine's units are one library in the process and so are its
// limit and reporter (a request's limit reaches a command of the
// processing library and a step of the interpolation library alike).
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
// was requested while it waited, the wait limit passed, or the file could
// not be locked (error() gives the system's reason).
enum class HoldOutcome { kHeld, kStopped, kInUse, kFailed };

class FileHold {
public:
    FileHold() = default;
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;
    // Releases the file.
    ~FileHold();

    // Holds the file that `path` names (links followed), or its claim when
    // there is no file of that name yet, waiting while another process
    // holds it. A name that leads to something other than a regular file,
    // or to a file this process may neither read nor write, holds nothing
    // and answers kHeld: the command then finds the file as it is. A hold
    // taken before is released first.
    HoldOutcome take(const std::string &path);
    // Lets the file go; nothing when none is held.
    void release();
    // True while a file (or a claim) is held.
    bool holds() const { return held_; }
    // The system's error number of the last take() that answered kFailed.
    int error() const { return error_; }

private:
    bool held_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int error_ = 0;
};

// take() for a command: true when the command may go on. A stop ends the
// command without an error; the wait limit sets the pending error
// "File "<name>" is in use by another command." with `routine`, a failed
// lock the one of lock_failed_message.
bool hold_file(FileHold &hold, const std::string &name, const char *routine);

// Why a file is refused while another command holds it, in the words of
// every text about a hold: the engine's messages and waiting texts below,
// and the main program's refusals of its own saves ("it is in use by
// another command").
constexpr std::string_view kInUseReason = "in use by another command";

// The message of a file that stays in use, and whether a message is one:
// "File "<name>" is in use by another command."
std::string in_use_message(const std::string &name);
bool is_in_use_message(std::string_view message);
// The message of a file that cannot be locked, with the system's reason:
// "Unable to lock file "<name>" against other commands: <reason>."
std::string lock_failed_message(const std::string &name, int error);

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
// outcome, and whether `waiting` was told. Its parts run as the program's
// own work (library_state.h), whichever library's command waits.
struct HoldWaitReporter {
    bool (*pump)() = nullptr;
    void (*waiting)(const std::string &name) = nullptr;
    void (*ended)(const std::string &name, HoldOutcome outcome, bool told) = nullptr;
};
constexpr std::chrono::milliseconds kHoldWaitNotice{1000};
// The process's reporter; a reporter without parts (the default) does
// nothing.
void set_hold_wait_reporter(const HoldWaitReporter &reporter);

// For tests: while an object lives, every lock that a hold tries fails with
// the error number `error` (as on a file system whose locks fail). Seams do
// not nest.
class FailLocksWith {
public:
    explicit FailLocksWith(int error);
    ~FailLocksWith();
    FailLocksWith(const FailLocksWith &) = delete;
    FailLocksWith &operator=(const FailLocksWith &) = delete;
};

}  // namespace engine
