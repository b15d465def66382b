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

// The files this process holds: the open descriptor of each (locked, or
// not waited for: a holder who may not write the file has it locked) and
// how many holds share it; for a claim, its name, removed when the last
// hold goes, and its entry in the signal handler's table.
struct Held {
    int fd = -1;
    int holds = 0;
    std::string claim{};
    int folder = -1;  // a copy of the claim's folder, for its removal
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

// One try's result: what became of it, the file held, the system's reason
// of a failure, the reason of a claim in the way, and who holds a busy
// file (lock_holders.h).
struct Try {
    Attempt attempt = Attempt::kNothing;
    FileIdentity file{};
    int error = 0;
    std::string obstacle{};
    NamedHolder holder{};
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens an existing regular file `leaf` of the open folder for the lock
// without side effects (the caller has seen that the name leads to one:
// opening a device or a pipe may act or wait), never through a link,
// without becoming its terminal, and not passed on to programs started
// later; `file` is the file opened. For reading and writing where it may,
// else for writing: a process that may not write the file holds nothing
// (its change is refused when it comes to it), so that it keeps no writer
// waiting. -1 when it cannot be opened so or is no regular file after all
// (replaced meanwhile).
int open_for_lock(int folder, const std::string &leaf, FileIdentity &file) {
    const char *name = leaf.c_str();
    int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | kOpenFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | kOpenFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    file = identity_of(st);
    return fd;
}

// How a lock without waiting ended: 0, or the system's error number
// (EWOULDBLOCK while another process holds it, `holder` then naming whom
// where the system says it).
struct Locking {
    int error = 0;
    NamedHolder holder{};
};

// Locks the open file for this process without waiting. A file that only
// holders who may not write it have locked (lock_holders.h) is not waited
// for: it is taken as held, unlocked. Called with the table locked.
Locking lock_exclusively(int fd) {
    if (table().failing_locks != 0) return {table().failing_locks};
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return {errno};
        const std::vector<LockHolder> holders = flock_holders(fd);
        if (held_by_readers_only(holders)) return {};
        return {EWOULDBLOCK, named_holder(holders)};
    }
    return {};
}

// Shares this process's hold of the open file `fd` (the file `file`) or
// locks it, and checks that `name` in the open folder still leads to it
// (never through a link). The descriptor is kept when the file is held,
// closed otherwise; for a claim (`claim` true), a copy of the folder is
// kept with it. With the table locked.
Try hold_open(int fd, const FileIdentity &file, int folder, const std::string &name, bool claim) {
    LockTable &t = table();
    if (auto it = t.files.find(file); it != t.files.end()) {
        ++it->second.holds;
        ::close(fd);
        return {.attempt = Attempt::kHeld, .file = file};
    }
    if (Locking locking = lock_exclusively(fd); locking.error != 0) {
        ::close(fd);
        return {.attempt = locking.error == EWOULDBLOCK ? Attempt::kBusy : Attempt::kFailed,
                .file = file,
                .error = locking.error,
                .holder = std::move(locking.holder)};
    }
    // The holder before may have put a new file in the name's place, or
    // removed the claim.
    if (!names_file(folder, name, file)) {
        ::close(fd);
        return {.attempt = Attempt::kMoved};
    }
    Held held{.fd = fd, .holds = 1};
    if (claim) {
        held.claim = name;
        held.folder = copy_folder(folder);
    }
    t.files[file] = std::move(held);
    return {.attempt = Attempt::kHeld, .file = file};
}

// Lets the held claim go: removed while it is still ours, out of the
// signal handler's table, its lock going with its descriptor.
void drop_held_claim(Held &held, const FileIdentity &file) {
    drop_claim(held.fd, held.folder, held.claim, file, held.slot);
    if (held.folder >= 0) ::close(held.folder);
}

// One try at a file `leaf` of the open folder that is not there: its claim
// held, or nothing to hold (hold_claim.h), something else in the claim's
// place, or busy, moved or failed as for a file. A claim taken while the
// file came back is let go again, so that the file is held in its place.
Try try_claim(int folder, const std::string &leaf) {
    const std::string claim = claim_leaf(leaf);
    const ClaimOpening opening = open_claim_at(folder, claim);
    switch (opening.result) {
        case ClaimOpening::kOpened:
            break;
        case ClaimOpening::kNothing:
            return {.attempt = Attempt::kNothing};
        case ClaimOpening::kGone:
            return {.attempt = Attempt::kMoved};
        case ClaimOpening::kInTheWay:
            return {.attempt = Attempt::kInTheWay, .obstacle = claim_obstacle_reason(claim, opening.obstacle)};
        case ClaimOpening::kFailed:
            return {.attempt = Attempt::kFailed, .error = opening.error};
    }
    LockTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    Try result = hold_open(opening.fd, opening.file, folder, claim, true);
    if (result.attempt != Attempt::kHeld) {
        // A claim made by this try and never held: removed when its lock
        // failed; otherwise another process holds it by now (or has removed
        // it), and only its entry goes.
        if (result.attempt == Attempt::kFailed)
            drop_claim(-1, folder, claim, opening.file, opening.slot);
        else
            release_temporary(opening.slot);
        return result;
    }
    Held &held = t.files[opening.file];
    if (held.holds > 1) return result;  // shared: this process claimed it before
    // Locked, a claim is whole: one found that carries no mark is not ours
    // (a user's own file) and stays as it is.
    if (!opening.made && !carries_claim_mark(held.fd)) {
        ::close(held.fd);
        if (held.folder >= 0) ::close(held.folder);
        t.files.erase(opening.file);
        return {.attempt = Attempt::kInTheWay, .obstacle = claim_obstacle_reason(claim, ClaimObstacle::kForeign)};
    }
    held.slot = opening.made ? opening.slot : enter_temporary_at(folder, claim);
    struct stat file {};
    if (::fstatat(folder, leaf.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        drop_held_claim(held, opening.file);
        t.files.erase(opening.file);
        return {.attempt = Attempt::kMoved};
    }
    return result;
}

// One try: the file (or its claim) held, or shared with a hold of this
// process; nothing to hold; held by another process; replaced while it was
// locked; a lock that failed; or something in the claim's place. A link
// put in the file's place after the walk is not followed: nothing is held,
// and the output's rename replaces the link.
Try try_hold(int folder, const std::string &leaf) {
    struct stat st {};
    if (::fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? try_claim(folder, leaf) : Try{};
    if (!S_ISREG(st.st_mode)) return {};
    FileIdentity file{};
    const int fd = open_for_lock(folder, leaf, file);
    if (fd < 0) return {};
    Try result;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        result = hold_open(fd, file, folder, leaf, false);
    }
    if (result.attempt == Attempt::kHeld) remove_stale_claim_at(folder, leaf);
    return result;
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
    for (;;) {
        Try attempt = try_hold(folder, leaf);
        switch (attempt.attempt) {
            case Attempt::kHeld:
                held_ = true;
                file_ = attempt.file;
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kNothing:
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kMoved:
                // The holder before renamed a new file over the name (or
                // put the file where its claim was) while this try locked
                // the old one, and has let go: the name now leads to
                // another file, most likely free. It is tried at once,
                // without a pause: a pause would only delay the command.
                // These tries do not go on by themselves, since each
                // follows a change that another command finished.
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
    Held &held = it->second;
    if (held.claim.empty())
        ::close(held.fd);  // the lock goes with it
    else
        drop_held_claim(held, it->first);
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
