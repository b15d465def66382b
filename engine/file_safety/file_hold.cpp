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

#include "common/pending_error.h"
#include "common/system_reason.h"
#include "hold_claim.h"
#include "resolved_name.h"
#include "temporary_files.h"

namespace engine {
namespace {

using std::chrono::milliseconds;

// The pause between two tries grows from the first to the longest, so that
// a short hold is followed at once and a long one costs little.
constexpr milliseconds kFirstPause{1};
constexpr milliseconds kLongestPause{20};

using FileKey = std::pair<dev_t, ino_t>;

// The files this process holds: the locked descriptor of each and how many
// holds share it; for a claim, its name, removed when the last hold goes,
// and its entry in the signal handler's table.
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
    std::map<FileKey, Held> files;
    int failing_locks = 0;  // the test seam's error number, or 0
};

LockTable &table() {
    static LockTable t;
    return t;
}

enum class Attempt { kHeld, kNothing, kBusy, kMoved, kFailed, kInTheWay };

// One try's result: what became of it, the key of the file held, the
// system's reason of a failure and the reason of a claim in the way.
struct Try {
    Attempt attempt = Attempt::kNothing;
    FileKey key{};
    int error = 0;
    std::string obstacle{};
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

bool same_key(const struct stat &st, const FileKey &key) { return st.st_dev == key.first && st.st_ino == key.second; }

FileKey key_of(const struct stat &st) { return {st.st_dev, st.st_ino}; }

// Opens an existing regular file `leaf` of the open folder for the lock
// without side effects (the caller has seen that the name leads to one:
// opening a device or a pipe may act or wait), never through a link,
// without becoming its terminal, and not passed on to programs started
// later; `key` is the file opened. For reading and writing where it may (a
// lock emulated over the network needs a file open for writing), else for
// reading, else for writing. -1 when it cannot be opened or is no regular
// file after all (replaced meanwhile).
int open_for_lock(int folder, const std::string &leaf, FileKey &key) {
    const char *name = leaf.c_str();
    int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | kOpenFlags);
    if (fd < 0) fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | kOpenFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | kOpenFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    key = key_of(st);
    return fd;
}

// Locks the open file for this process without waiting: 0, or the system's
// error number (EWOULDBLOCK while another process holds it). Called with
// the table locked.
int lock_exclusively(int fd) {
    if (table().failing_locks != 0) return table().failing_locks;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// Shares this process's hold of the open file `fd` (the file `key`) or
// locks it, and checks that `name` in the open folder still leads to it
// (never through a link). The descriptor is kept when the file is held,
// closed otherwise; for a claim (`claim` true), a copy of the folder is
// kept with it. With the table locked.
Try hold_open(int fd, const FileKey &key, int folder, const std::string &name, bool claim) {
    LockTable &t = table();
    if (auto it = t.files.find(key); it != t.files.end()) {
        ++it->second.holds;
        ::close(fd);
        return {.attempt = Attempt::kHeld, .key = key};
    }
    if (const int error = lock_exclusively(fd); error != 0) {
        ::close(fd);
        return {.attempt = error == EWOULDBLOCK ? Attempt::kBusy : Attempt::kFailed, .key = key, .error = error};
    }
    // The holder before may have put a new file in the name's place, or
    // removed the claim.
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_key(now, key)) {
        ::close(fd);
        return {.attempt = Attempt::kMoved};
    }
    Held held{.fd = fd, .holds = 1};
    if (claim) {
        held.claim = name;
        held.folder = copy_folder(folder);
    }
    t.files[key] = std::move(held);
    return {.attempt = Attempt::kHeld, .key = key};
}

// Lets the held claim go: out of the signal handler's table first (once
// the claim is removed, its name may be another process's claim), then
// removed, its lock going with its descriptor.
void drop_claim(Held &held, const FileKey &key) {
    release_temporary(held.slot);
    remove_claim_at(held.fd, held.folder, held.claim, key.first, key.second);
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
    const FileKey key{opening.device, opening.inode};
    LockTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    Try result = hold_open(opening.fd, key, folder, claim, true);
    if (result.attempt == Attempt::kFailed && opening.made) {
        // Made by this try and never held: nothing is left of it.
        struct stat now {};
        if (::fstatat(folder, claim.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_key(now, key))
            ::unlinkat(folder, claim.c_str(), 0);
    }
    if (result.attempt != Attempt::kHeld) return result;
    Held &held = t.files[key];
    if (held.holds > 1) return result;  // shared: this process claimed it before
    // Locked, a claim is whole: one found that carries no mark is not ours
    // (a user's own file) and stays as it is.
    if (!opening.made && !carries_claim_mark(held.fd)) {
        ::close(held.fd);
        if (held.folder >= 0) ::close(held.folder);
        t.files.erase(key);
        return {.attempt = Attempt::kInTheWay, .obstacle = claim_obstacle_reason(claim, ClaimObstacle::kForeign)};
    }
    struct stat file {};
    if (::fstatat(folder, leaf.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        drop_claim(held, key);
        t.files.erase(key);
        return {.attempt = Attempt::kMoved};
    }
    held.slot = enter_temporary_at(folder, claim);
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
    FileKey key{};
    const int fd = open_for_lock(folder, leaf, key);
    if (fd < 0) return {};
    Try result;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        result = hold_open(fd, key, folder, leaf, false);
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
                device_ = attempt.key.first;
                inode_ = attempt.key.second;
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
        if (const std::optional<HoldOutcome> ended = wait.busy()) return *ended;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

void FileHold::release() {
    if (!held_) return;
    held_ = false;
    LockTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.files.find({device_, inode_});
    if (it == t.files.end() || --it->second.holds > 0) return;
    Held &held = it->second;
    if (held.claim.empty())
        ::close(held.fd);  // the lock goes with it
    else
        drop_claim(held, it->first);
    t.files.erase(it);
}

std::string FileHold::reason() const { return obstacle_.empty() ? system_reason(error_) : obstacle_; }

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
