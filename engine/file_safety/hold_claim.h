// The claim through which a hold holds a file that is not there yet
// (file_hold.h): a small hidden file beside it,
//
//     .<file name>.veldra-hold
//
// made by the first hold of the name and locked as a file is. A claim is
// told apart from anything else of that name by its content, the fixed
// mark kClaimMark: it appears with the mark already in it (written into a
// temporary file that is then linked to the claim's name, so that no other
// process ever finds it empty), and only a regular file that carries the
// mark is taken for a claim. Anything else where a claim goes (a symbolic
// link, a folder, a pipe, a device, a file of other content such as a
// user's own) is in the way: it is neither followed, nor opened for its
// side effects, nor removed, and the hold is refused with a reason that
// names it and says how to go on.
//
// On a file system without hard links the claim is made by an exclusive
// creation and the mark written at once; another process that opens it in
// between finds it empty and refuses the hold as for a foreign file.
//
// A claim this process makes is entered in the table of files that a
// signal ending the process removes (entered_files.h) as it appears, and
// leaves it as it goes, the ending signals held back in between: a process
// ended by a signal leaves no claim.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "file_identity.h"

namespace engine {

// The content of every claim.
constexpr std::string_view kClaimMark = "veldra-hold: claim of a command that makes the file of this name\n";

// The claim of the file at `path`, named after it in its folder (the name
// cut so that the whole stays a valid file name); a relative path is made
// whole, so that the claim is found again after the working folder changed.
std::string claim_name(const std::string &path);
// The claim's name in the folder of the file named `leaf` there.
std::string claim_leaf(const std::string &leaf);

// What lies where a claim goes when it is not a claim.
enum class ClaimObstacle { kNone, kLink, kFolder, kPipe, kOtherKind, kForeign };

// The reason of a hold refused because of `obstacle` at `claim`, to
// follow the name of the file held (short, since the engine's messages are
// cut at 255 characters): "".<name>.veldra-hold" beside it is a folder,
// not this program's claim: remove or rename it".
std::string claim_obstacle_reason(const std::string &claim, ClaimObstacle obstacle);

// How an opening of a claim ended.
struct ClaimOpening {
    enum Result {
        kOpened,    // fd is the claim, `made` when this call made it
        kNothing,   // no claim: it cannot be made here (the folder is
                    // missing or may not be written) or is another user's
                    // that this process may neither read nor write
        kInTheWay,  // `obstacle` lies at the claim's name
        kGone,      // it went while it was opened: try again
        kFailed,    // the system's error number in `error`
    } result = kNothing;
    int fd = -1;
    bool made = false;
    int slot = -1;  // when made: its entry in the table (-1 when the table is full)
    FileIdentity file{};
    ClaimObstacle obstacle = ClaimObstacle::kNone;
    int error = 0;
};

// Opens the claim named `claim` in the open folder `folder` (a walked
// name, resolved_name.h) for its lock, made with its mark when nothing is
// there; something other than a regular file is not opened. Every step is
// made there, never through a link. Whether an existing regular file is a
// claim is seen once it is locked (carries_claim_mark), since until then
// its maker may still hold it.
ClaimOpening open_claim_at(int folder, const std::string &claim);

// True when the open file holds the claim's mark and nothing else.
bool carries_claim_mark(int fd);

// Removes the claim `claim` of the open folder `folder` that this process
// made or holds (the file `file`, open as `fd` or -1, entered in `slot`)
// while the name still leads to it, takes it out of the table, the ending
// signals held back in between, and closes `fd`. Only its holder calls
// this, before its lock goes with `fd`: a waiter then finds the name gone.
void drop_claim(int fd, int folder, const std::string &claim, const FileIdentity &file, int slot);

// Removes the claim that a process killed outright left beside the file at
// `path`, which is there now: only a claim (a regular file with the mark)
// that no one holds. The temporary file that such a claim was made through
// goes too where it was left (temporary_files.h), here and wherever a claim
// is met.
void remove_stale_claim(const std::string &path);
void remove_stale_claim_at(int folder, const std::string &leaf);

}  // namespace engine
