#include "file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/pending_error.h"
#include "common/system_reason.h"
#include "entered_files.h"
#include "file_identity.h"
#include "hold_claim.h"
#include "lock_holders.h"
#include "resolved_name.h"

namespace engine {
namespace {

using std::chrono::milliseconds;

// The pause between two tries grows from the first to the longest, so that
// a short hold is followed at once and a long one costs little.
constexpr milliseconds kFirstPause{1};
constexpr milliseconds kLongestPause{20};

// After how many tries in a row a claim that this process may not open,
// and that no process holds, is in the way: a claim made by an exclusive
// creation (hold_claim.h) is open to its maker alone for a moment before
// it is locked.
constexpr int kClosedTries = 10;

// The claims this process holds: the open descriptor of each (locked), how
// many holds share it, its name, removed when the last hold goes, a copy
// of its folder for that removal, and its entry in the signal handler's
// table.
struct Held {
    int fd = -1;
    int holds = 0;
    std::string claim{};
    int folder = -1;
    int slot = -1;
};

// One for the process, whichever of its programs and libraries takes the
// hold.
struct LockTable {
    std::mutex mutex;
    std::map<FileIdentity, Held> files;
    int failing_locks = 0;  // the test seam's error number, or 0
};

LockTable &table() {
    static LockTable t;
    return t;
}

enum class Attempt { kHeld, kNothing, kBusy, kMoved, kFailed, kInTheWay };

// One try's result: what became of it, the claim held, the system's reason
// of a failure, the reason of something in the claim's place, and who
// holds a busy claim (lock_holders.h).
struct Try {
    Attempt attempt = Attempt::kNothing;
    FileIdentity file{};
    int error = 0;
    std::string obstacle{};
    NamedHolder holder{};
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

// Opens the existing regular file `leaf` of the open folder for writing,
// to see that this process may write it and to read its rights, without
// side effects (the caller has seen that the name leads to one: opening a
// device or a pipe may act or wait), never through a link, without
// becoming its terminal. For reading and writing where it may, else for
// writing; -1 when it may not (it holds nothing then: its change is
// refused when it comes to it) or it is no regular file after all.
int open_for_writing(int folder, const std::string &leaf) {
    const char *name = leaf.c_str();
    int fd = ::openat(folder, name, O_RDWR | kOpenFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | kOpenFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Locks the open claim for this process without waiting: 0, or the
// system's error number (EWOULDBLOCK while another process holds it).
// Called with the table locked.
int lock_exclusively(int fd) {
    if (table().failing_locks != 0) return table().failing_locks;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// Shares this process's hold of the open claim or locks it (a claim made
// by this try is locked already), and checks that `claim` in the open
// folder still leads to it (never through a link): the holder before
// removes it before it lets it go. The descriptor is kept, with a copy of
// the folder, when the claim is held; otherwise it is closed, and a claim
// made by this try removed. With the table locked.
Try hold_open(const ClaimOpening &opening, int folder, const std::string &claim) {
    LockTable &t = table();
    const FileIdentity &file = opening.file;
    if (auto it = t.files.find(file); it != t.files.end()) {
        ++it->second.holds;
        ::close(opening.fd);
        return {.attempt = Attempt::kHeld, .file = file};
    }
    if (!opening.made) {
        if (const int error = lock_exclusively(opening.fd); error != 0) {
            Try busy{.attempt = error == EWOULDBLOCK ? Attempt::kBusy : Attempt::kFailed, .error = error};
            if (error == EWOULDBLOCK) busy.holder = named_holder(flock_holders(opening.fd));
            ::close(opening.fd);
            return busy;
        }
    }
    if (!names_file(folder, claim, file)) {
        if (opening.made)
            drop_claim(opening.fd, -1, claim, file, opening.slot);
        else
            ::close(opening.fd);
        return {.attempt = Attempt::kMoved};
    }
    t.files[file] = Held{.fd = opening.fd,
                         .holds = 1,
                         .claim = claim,
                         .folder = copy_folder(folder),
                         .slot = opening.made ? opening.slot : enter_temporary_at(folder, claim)};
    return {.attempt = Attempt::kHeld, .file = file};
}

// Lets the held claim go: removed while it is still ours, out of the
// signal handler's table, its lock going with its descriptor.
void drop_held_claim(Held &held, const FileIdentity &file) {
    drop_claim(held.fd, held.folder, held.claim, file, held.slot);
    if (held.folder >= 0) ::close(held.folder);
}

// One try at the file `leaf` of the open folder: its claim held, or shared
// with a hold of this process; nothing to hold (no regular file that this
// process may write, or a folder that takes no claim); held by another
// process, or closed to this one (`closed` counting such tries in a row);
// gone while it was locked; a lock that failed; or something in the
// claim's place. A link put in the file's place after the walk is not
// followed: nothing is held, and the output's rename replaces the link.
Try try_hold(int folder, const std::string &leaf, int &closed) {
    struct stat st {};
    int file = -1;
    if (::fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return {};
        file = open_for_writing(folder, leaf);
        if (file < 0) return {};
    } else if (errno != ENOENT) {
        return {};
    }
    const NameWriters writers = name_writers(folder, file);
    if (file >= 0) ::close(file);
    const std::string claim = claim_leaf(leaf);
    int failing = 0;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        failing = table().failing_locks;
    }
    const ClaimOpening opening = open_claim_at(folder, claim, writers, failing);
    if (opening.result != ClaimOpening::kClosed) closed = 0;
    switch (opening.result) {
        case ClaimOpening::kOpened:
            break;
        case ClaimOpening::kNothing:
            return {};
        case ClaimOpening::kGone:
            return {.attempt = Attempt::kMoved};
        case ClaimOpening::kInTheWay:
            return {.attempt = Attempt::kInTheWay,
                    .obstacle = claim_obstacle_reason(claim, opening.obstacle, opening.owner, opening.ask_owner)};
        case ClaimOpening::kFailed:
            return {.attempt = Attempt::kFailed, .error = opening.error};
        case ClaimOpening::kClosed: {
            // Held by a writer whom the claim's rights let in where this
            // user's are not (a file system without access lists), or just
            // made: waited for while a process holds it.
            const std::vector<LockHolder> holders = flock_holders(opening.file);
            if (!holders.empty()) {
                closed = 0;
                return {.attempt = Attempt::kBusy, .holder = named_holder(holders)};
            }
            if (++closed < kClosedTries) return {.attempt = Attempt::kBusy};
            return {.attempt = Attempt::kInTheWay,
                    .obstacle = claim_obstacle_reason(claim, ClaimObstacle::kClosed, opening.owner, opening.ask_owner)};
        }
    }
    std::lock_guard<std::mutex> lock(table().mutex);
    return hold_open(opening, folder, claim);
}

}  // namespace

FileHold::~FileHold() { release(); }

HoldOutcome FileHold::take(const std::string &name) {
    // A name that leads nowhere yet through a link is the link's target,
    // which the output will be: its claim goes beside it. A link that is
    // not followed (link_target.h) holds nothing: the output's own creation
    // refuses it and says why.
    const ResolvedName resolved = resolve_name(name);
    return take_at(resolved.error == 0 ? resolved.folder() : -1, resolved.leaf(), resolved.path());
}

HoldOutcome FileHold::take_at(int folder, const std::string &leaf, const std::string &path) {
    release();
    error_ = 0;
    obstacle_.clear();
    // Nothing to hold where the walk did not reach the folder (or refused
    // a link): the output's own creation says why it fails.
    if (folder < 0 || leaf == ".") return HoldOutcome::kHeld;
    HoldWait wait(path);
    milliseconds pause = kFirstPause;
    int closed = 0;
    for (;;) {
        Try attempt = try_hold(folder, leaf, closed);
        switch (attempt.attempt) {
            case Attempt::kHeld:
                held_ = true;
                file_ = attempt.file;
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kNothing:
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kMoved:
                // The holder before removed its claim while this try
                // opened or locked it, and has let go: the name is most
                // likely free. It is tried at once, without a pause: a
                // pause would only delay the command. These tries do not
                // go on by themselves, since each follows a hold that
                // another command ended.
                continue;
            case Attempt::kFailed:
                error_ = attempt.error;
                return wait.end(HoldOutcome::kFailed);
            case Attempt::kInTheWay:
                error_ = EEXIST;
                obstacle_ = std::move(attempt.obstacle);
                return wait.end(HoldOutcome::kFailed);
            case Attempt::kBusy:
                break;
        }
        if (const std::optional<HoldOutcome> ended = wait.busy(attempt.holder)) return *ended;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

void FileHold::release() {
    if (!held_) return;
    held_ = false;
    LockTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.files.find(file_);
    if (it == t.files.end() || --it->second.holds > 0) return;
    drop_held_claim(it->second, it->first);
    t.files.erase(it);
}

std::string FileHold::reason() const { return obstacle_.empty() ? system_reason(error_) : obstacle_; }

std::string hold_refusal_reason(HoldOutcome outcome, const FileHold &hold) {
    switch (outcome) {
        case HoldOutcome::kFailed:
            return lock_failed_reason(hold.reason());
        case HoldOutcome::kStopped:
            return in_use_reason(true);
        case HoldOutcome::kHeld:
        case HoldOutcome::kInUse:
            break;
    }
    return in_use_reason(false);
}

bool hold_file(FileHold &hold, const std::string &name, const char *routine) {
    switch (hold.take(name)) {
        case HoldOutcome::kHeld:
            return true;
        case HoldOutcome::kStopped:
            return false;
        case HoldOutcome::kInUse:
            set_dll_error(in_use_message(name), routine);
            return false;
        case HoldOutcome::kFailed:
            set_dll_error(lock_failed_message(name, hold.reason()), routine);
            return false;
    }
    return false;
}

FailLocksWith::FailLocksWith(int error) {
    std::lock_guard<std::mutex> lock(table().mutex);
    table().failing_locks = error;
}

FailLocksWith::~FailLocksWith() {
    std::lock_guard<std::mutex> lock(table().mutex);
    table().failing_locks = 0;
}

}  // namespace engine
