// The claim through which a hold holds a file (file_hold.h): a small
// hidden file beside it,
//
//     .<file name>.veldra-hold
//
// that only those who may write the file can open, so that only they can
// lock it. A lock on the file itself would not do: anyone who may open a
// file, for reading only too, may lock it (flock, or a POSIX read lock that
// conflicts with any exclusive one), so such a lock either lets a reader
// keep the file's writers waiting or, not waited for, lets two writers
// through at once.
//
// A claim is made by the first hold of the name, whether the file is there
// or not yet, through the folder's descriptor, never through a link: an
// unnamed file (O_TMPFILE) is made with no rights for anyone but its maker,
// given its rights, locked, and only then linked to the claim's name, so
// that no other process ever finds it unlocked or open to more users than
// its end rights let in. On a file system without unnamed files it is made
// by an exclusive creation (O_CREAT | O_EXCL | O_NOFOLLOW, mode 600), locked
// at once and then given its rights. Its rights are those of the file's
// writers, read and write for each and nothing for anyone else: the
// entries of the file's owner, group and others and of its access list
// that let write it give read and write, all others nothing; where the
// maker is not the file's owner, or the claim's group not the file's, the
// owner and the group are named entries of the claim's access list. For a
// file not there yet, its writers are those who may make a file in the
// folder (write and search rights there); in a sticky folder (/tmp), where
// that is everyone, the claim of a new file is its maker's alone, and a
// command of another user that meets it waits while it is held. Where the file system keeps no
// access lists, the claim takes the mode alone: a writer whom it then
// cannot let in (the file's owner, where a colleague made the claim) finds
// the claim closed to him, and waits while it is held, the holder named
// (file_hold.h).
//
// A claim found there (another command's, or one left by a process killed
// outright) is trusted only by what another user cannot forge: a regular
// file with one link, owned by root or by a user who may write the file or
// make a file in its folder (not a sticky one, once the file is there),
// whose rights (mode and access list) let in no one else. Its content is never read. Anything else of that name (a
// symbolic link, a folder, a pipe, a device, a file of another user or one
// open to others) is in the way: it is neither followed, nor opened for its
// side effects, nor removed, and the hold is refused with a reason that
// names it and its owner and says how to go on.
//
// A claim this process makes is entered in the table of files that a
// signal ending the process removes (entered_files.h) as it appears, and
// leaves it as it goes, the ending signals held back in between: a process
// ended by a signal leaves no claim. A claim left by a process killed
// outright holds nothing, its lock having gone with the process: the next
// hold of the name locks it and removes it when it ends.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "access_list.h"
#include "file_identity.h"

namespace engine {

// The claim of the file at `path`, named after it in its folder (the name
// cut so that the whole stays a valid file name); a relative path is made
// whole, so that the claim is found again after the working folder changed.
std::string claim_name(const std::string &path);
// The claim's name in the folder of the file named `leaf` there.
std::string claim_leaf(const std::string &leaf);

// Who may write a file of a name: those who may open the file there for
// writing, and those who may make a file in its folder, each as the kernel
// judges it (access_list.h).
struct NameWriters {
    bool file_there = false;
    struct stat file {};  // when file_there
    AccessList file_list{};
    struct stat folder {};
    AccessList folder_list{};

    bool may_write_file(const Credentials &who) const;
    bool may_make(const Credentials &who) const;
    // Either; but in a sticky folder, where a user may not replace
    // another's file, only the file's writers once it is there.
    bool may(const Credentials &who) const;
};
// Those of the file open as `file_fd` (-1 when no file is there) in the
// open folder `folder`.
NameWriters name_writers(int folder, int file_fd);

// The rights of a claim that `maker`, whose claim takes the group `group`,
// makes: its owner's entry read and write; the file's writers (for a file
// not there yet, the folder's) read and write, by the entries that let
// them in; nothing for anyone else. A list that names no user or group is
// said by a mode.
AccessList claim_rights(const NameWriters &writers, uid_t maker, gid_t group);

// What lies where a claim goes when it is no claim to trust.
enum class ClaimObstacle {
    kNone,
    kLink,
    kFolder,
    kPipe,
    kOtherKind,
    kLinked,     // a regular file with more than one link
    kNoWriters,  // owned by a user who may not write the file
    kOpen,       // whose rights let in a user who may not write the file
    kClosed,     // that this process may not open, and no one holds
};

// Whether the claim of status `claim` and rights `rights` is to be
// trusted for a name of writers `writers`: kNone, or what it is.
ClaimObstacle judge_claim(const struct stat &claim, const AccessList &rights, const NameWriters &writers);

// The reason of a hold refused because of `obstacle` at `claim`, owned by
// `owner`, to follow the name of the file held (short, since the engine's
// messages are cut at 255 characters): "".<name>.veldra-hold" beside it
// is a folder (tom's), not this program's claim: remove or rename it"; in
// a sticky folder that is neither this user's nor holds her own claim,
// "ask tom to remove it".
std::string claim_obstacle_reason(const std::string &claim, ClaimObstacle obstacle, uid_t owner,
                                  bool ask_owner = false);

// How an opening of a claim ended.
struct ClaimOpening {
    enum Result {
        kOpened,    // fd is the claim, `made` (and then locked) when this
                    // call made it
        kNothing,   // no claim, and none can be made here: the folder is
                    // missing or may not be written
        kInTheWay,  // `obstacle` lies at the claim's name, owned by `owner`
        kClosed,    // a claim to trust that this process may not open
                    // (`file`, owned by `owner`)
        kGone,      // it went while it was opened: try again
        kFailed,    // the system's error number in `error`
    } result = kNothing;
    int fd = -1;
    bool made = false;
    int slot = -1;  // when made: its entry in the table (-1 when the table is full)
    FileIdentity file{};
    ClaimObstacle obstacle = ClaimObstacle::kNone;
    uid_t owner = 0;
    bool ask_owner = false;  // in a sticky folder not this user's
    int error = 0;
};

// Opens the claim named `claim` in the open folder `folder` (a walked
// name, resolved_name.h) for its lock, made (and locked) with the rights
// of `writers` when nothing is there, judged (judge_claim) when something
// is; something other than a regular file is not opened. Every step is
// made there, never through a link. `locks_fail` (a test's seam, else 0):
// the error number that the lock of a claim made here fails with.
ClaimOpening open_claim_at(int folder, const std::string &claim, const NameWriters &writers, int locks_fail = 0);

// Removes the claim `claim` of the open folder `folder` that this process
// made or holds (the file `file`, open as `fd` or -1, entered in `slot`)
// while the name still leads to it, takes it out of the table, the ending
// signals held back in between, and closes `fd`. Only its holder calls
// this, before its lock goes with `fd`: a waiter then finds the name gone.
// Where the folder lets this user remove nothing of another's (a sticky
// folder), the claim stays for the next hold, which locks it as it is.
void drop_claim(int fd, int folder, const std::string &claim, const FileIdentity &file, int slot);

}  // namespace engine
