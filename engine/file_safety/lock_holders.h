// Who holds a lock on a file, where the system says it, and whether that
// one may write the file.
//
// The system lists every lock taken (/proc/locks): for a lock of flock(),
// the process that took it and the file by its device and inode. The
// owner of that process and the groups it is in are told by the process's
// own status (/proc/<pid>/status), which every user may read. So a hold
// that waits (file_hold.h) names whom it waits for ("tom, process 4242"),
// and tells apart a holder who may not write the file: flock() lets anyone
// who may open a file lock it, for reading only too, and a user who may
// only read a file must not keep its writers waiting.
//
// Whether a holder may write the file is judged as the kernel judges an
// opening for writing: its file-system user and groups against the
// file's owner, group, mode and POSIX access list; a process that may
// override file permissions (CAP_DAC_OVERRIDE, root) may write it. Where
// the system does not say (a process that has ended meanwhile, one hidden
// from this user, a lock whose process is not told), the holder is taken
// for one who may write: the hold waits for him as before.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct LockHolder {
    pid_t pid = 0;
    uid_t user = 0;      // the process's file-system user, when `known`
    bool known = false;  // its status could be read
    bool may_write = true;
};

// The processes that hold a flock() lock on the open file `fd`, each once,
// in the order the system lists them (the waiters for one left out); empty
// when the system does not say.
std::vector<LockHolder> flock_holders(int fd);

// True when some holders are listed and none of them may write the file.
bool held_by_readers_only(const std::vector<LockHolder> &holders);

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

// The credentials that judge whether a process may write a file.
struct Credentials {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups{};
    bool overrides_permissions = false;  // CAP_DAC_OVERRIDE
};

// Whether `who` may open the file `fd` (whose status is `st`) for writing,
// by its mode or, where it has one, its POSIX access list.
bool may_write(const Credentials &who, int fd, const struct stat &st);

}  // namespace engine
