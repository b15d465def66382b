// Who holds a lock on a file, where the system says it.
//
// The system lists every lock taken (/proc/locks): for a lock of flock(),
// the process that took it and the file by its device and inode. The
// owner of that process is told by the process's own status
// (/proc/<pid>/status), which every user may read. So a hold that waits
// (file_hold.h) names whom it waits for ("tom, process 4242"). Where the
// system does not say (a process that has ended meanwhile, one hidden from
// this user, a lock whose process is not told), no one is named.
//
// Who may take the lock is not judged here: a hold locks its claim, which
// only those who may write the file can open (hold_claim.h), never the
// file itself, which anyone who may read it can lock.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "file_identity.h"

namespace engine {

struct LockHolder {
    pid_t pid = 0;
    uid_t user = 0;      // the process's file-system user, when `known`
    bool known = false;  // its status could be read
};

// The processes that hold a flock() lock on the file `file` (or the open
// file `fd`), each once, in the order the system lists them (the waiters
// for one left out); empty when the system does not say.
std::vector<LockHolder> flock_holders(const FileIdentity &file);
std::vector<LockHolder> flock_holders(int fd);

// Whom a wait names: the first holder whose process the system tells (the
// login name of its user, user_name.h, and its process), and how many
// other processes hold the file beside it; no user when no holder is
// known. The engine and the console tell it in English (holders_text); a
// host may tell it in its own words.
struct NamedHolder {
    std::string user{};
    pid_t pid = 0;
    std::size_t more = 0;
    bool known() const { return !user.empty(); }
    bool operator==(const NamedHolder &) const = default;
};
NamedHolder named_holder(const std::vector<LockHolder> &holders);

// Who holds the file, for a wait's text: "tom, process 4242", with "and 2
// more" after it for shared holders, the user's name shown as
// shown_name() shows a name; empty when no holder is known.
std::string holders_text(const NamedHolder &holder);

}  // namespace engine
