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
// The hold is an exclusive lock (flock) on the file's claim, a hidden
// file beside it that only those who may write the file can open
// (hold_claim.h), never on the file itself: anyone who may open a file may
// lock it, for reading only too, and a reader's lock (mallory's on alice's
// 0644 image, by any process of his, alive, ended or inherited by a child)
// neither keeps a writer waiting nor lets two writers through at once,
// since no writer looks at it. So two commands that may write a file come
// one after the other, whoever they are (alice, and tom whom an access
// list lets write her image) and whatever a reader holds.
//
// Every hold goes through the claim, whether the file is there or not yet.
// The claim is made by the first hold of the name (locked before it has a
// name, where the file system allows it) or, where one is there already,
// opened and judged: one that is no claim to trust (another user's, one
// that lets in users who may not write the file, a link, a folder, ...)
// ends the hold (kFailed) with a reason that names it and its owner; it
// is never removed. Once the claim is locked its name must still lead to
// it: the holder before removes its claim before it lets it go, and a
// waiter then finds the name gone and tries again. A claim left by a
// process killed outright blocks nothing, since its lock went with the
// process: the next hold locks it, and removes it when it ends. So of two
// commands that change one file, or create one new file, at once, the
// second waits for the first and then finds its result: a statistics
// command extends the first one's table as if they ran one after the
// other, and any other output replaces the first one's, each whole.
//
// A process that may not write the file (it cannot open it for writing)
// holds nothing, since it cannot change it; nor does one whose folder
// takes no claim, where none is there (the folder missing, read-only or
// not writable by this user): the write itself, which makes its temporary
// file beside the file, fails there and says why. A lock that fails for
// another reason than "in use" ends the hold with the system's reason
// (kFailed): a command does not go on holding nothing. A claim that this
// user may not open (made by a colleague on a file system without access
// lists, hold_claim.h) is waited for while a process holds it, and is in
// the way when none does.
//
// Holds never wait in a circle: a command takes all its holds before the
// first of its renames and lets them go after the last, in its own fixed
// order (the file it changes, then its outputs in the order it writes
// them).
//
// A process holds a file once: a second hold of a name that the process
// holds already (its claim), through any of its programs and libraries (they all load
// the one engine library), shares that hold (a driver holds the file it
// changes, and the output it writes holds it again), so a process never
// waits for itself. Holds are released by their owners or with the
// process.
//
// While another process holds the file, the hold waits, as long as the
// host says and showing what the host shows (hold_wait.h), until a stop;
// the texts of a hold are those of hold_texts.h.
//
//     FileHold hold;
//     if (!hold_file(hold, image_name, routine)) return;
//     ... read the image, write the new one through an OutputFile ...
//     output.commit();   // the hold ends when `hold` goes
#pragma once

#include <sys/types.h>

#include <string>

#include "file_identity.h"
#include "hold_texts.h"
#include "hold_wait.h"

namespace engine {

class FileHold {
public:
    FileHold() = default;
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;
    // Releases the file.
    ~FileHold();

    // Holds the file that `path` names (links followed) through its claim,
    // also when there is no file of that name yet (beside the file a link
    // leads to, when that is not there yet: link_target.h), waiting while another
    // process holds it. A name that leads to something other than a
    // regular file, or to a file this process may not write, holds nothing
    // and answers kHeld: the command then finds the file as it is; so does
    // a link that link_target.h does not follow. A hold taken before is
    // released first.
    HoldOutcome take(const std::string &path);
    // The same for the file `leaf` in the open folder `folder` of a name
    // walked once (resolved_name.h; `path` names it in the wait's texts):
    // every step on the file and its claim is made there, never through a
    // link. Nothing is held when `folder` is -1.
    HoldOutcome take_at(int folder, const std::string &leaf, const std::string &path);
    // Lets the file go; nothing when none is held.
    void release();
    // True while a file (its claim) is held.
    bool holds() const { return held_; }
    // The system's error number of the last take() that answered kFailed
    // (EEXIST when something not to trust lay in the place of the claim).
    int error() const { return error_; }
    // Why the last take() answered kFailed: what lay in the place of the
    // claim, or the system's reason.
    std::string reason() const;

private:
    bool held_ = false;
    FileIdentity file_{};
    int error_ = 0;
    std::string obstacle_;  // the reason of a claim in the way, or empty
};

// Why a hold was not taken, in the words of a write's refusal
// (hold_texts.h): "it is in use by another command", the same with " (the
// wait for it was stopped)", or "it cannot be locked against other
// commands: " and the hold's reason().
std::string hold_refusal_reason(HoldOutcome outcome, const FileHold &hold);

// take() for a command: true when the command may go on. A stop ends the
// command without an error; the wait limit sets the pending error
// "File "<name>" is in use by another command." with `routine`, a failed
// hold the one of lock_failed_message with the hold's reason().
bool hold_file(FileHold &hold, const std::string &name, const char *routine);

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
