#include "file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "library_state.h"
#include "pending_error.h"
#include "runaway.h"
#include "system_reason.h"
#include "temporary_files.h"
#include "text_encoding.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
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
    std::string claim;
    int slot = -1;
};

// One for the process, whichever of its programs and libraries takes the
// hold, with the wait limit and the reporter that the host sets.
struct Registry {
    std::mutex mutex;
    std::map<FileKey, Held> files;
    std::optional<milliseconds> limit;
    HoldWaitReporter reporter;
    int failing_locks = 0;  // the test seam's error number, or 0
};

Registry &registry() {
    static Registry r;
    return r;
}

enum class Attempt { kHeld, kNothing, kBusy, kMoved, kFailed };

// One try's result: what became of it, the key of the file held and the
// system's reason of a failure.
struct Try {
    Attempt attempt = Attempt::kNothing;
    FileKey key{};
    int error = 0;
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// The mark of a claim's name, after the file's name.
constexpr std::string_view kClaimMark = ".veldra-hold";

bool same_key(const struct stat &st, const FileKey &key) { return st.st_dev == key.first && st.st_ino == key.second; }

FileKey key_of(const struct stat &st) { return {st.st_dev, st.st_ino}; }

// Opens an existing regular file for the lock without side effects
// (the caller has seen that the name leads to one: opening a device or a
// pipe may act or wait), without becoming its terminal, and not passed on
// to programs started later; `key` is the file opened. For reading and
// writing where it may (a lock emulated over the network needs a file open
// for writing), else for reading, else for writing. -1 when it cannot be
// opened or is no regular file after all (replaced meanwhile).
int open_for_lock(const std::string &path, FileKey &key) {
    int fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kOpenFlags);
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
// the registry locked.
int lock_exclusively(int fd) {
    if (registry().failing_locks != 0) return registry().failing_locks;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// The claim of the file at `path`, named after it in its folder (the name
// cut so that the whole stays a valid file name); a relative path is made
// whole, so that the claim is found again after the working folder changed.
std::string claim_of(const std::string &path) {
    std::string whole = path;
    if (whole.empty() || whole.front() != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder)) whole = std::string(folder) + "/" + whole;
    }
    const std::size_t slash = whole.find_last_of('/');
    const std::string name = whole.substr(slash == std::string::npos ? 0 : slash + 1);
    return whole.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
           name.substr(0, NAME_MAX - 1 - kClaimMark.size()) + std::string(kClaimMark);
}

// Opens the claim, made empty when it is not there: its descriptor, with
// `made` true when this call made it and `key` the file opened; -1 with
// errno set otherwise. A link is never followed: a claim is a file of ours.
int open_claim(const std::string &claim, bool &made, FileKey &key) {
    constexpr int kFlags = O_NOFOLLOW | kOpenFlags;
    made = false;
    int fd = ::open(claim.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
    if (fd >= 0) {
        made = true;
    } else {
        if (errno != EEXIST) return -1;
        fd = ::open(claim.c_str(), O_RDWR | kFlags);
        if (fd < 0 && errno == EACCES) fd = ::open(claim.c_str(), O_RDONLY | kFlags);
        if (fd < 0) return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Something else of that name (a pipe, say) is no claim of ours.
        ::close(fd);
        if (made) ::unlink(claim.c_str());
        errno = EEXIST;
        return -1;
    }
    key = key_of(st);
    return fd;
}

// Removes the claim at `claim` when it is still the file `key`, and lets it
// go. Only its holder calls this, before its lock goes with `fd`: a waiter
// then finds the name gone.
void remove_claim(int fd, const std::string &claim, const FileKey &key) {
    struct stat now {};
    if (::lstat(claim.c_str(), &now) == 0 && same_key(now, key)) ::unlink(claim.c_str());
    ::close(fd);
}

// Removes a claim that a process killed outright left beside a file that
// is there now: only when no one holds it.
void remove_stale_claim(const std::string &path) {
    const std::string claim = claim_of(path);
    const int fd = ::open(claim.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        remove_claim(fd, claim, {st.st_dev, st.st_ino});
        return;
    }
    ::close(fd);
}

// Shares this process's hold of the open file `fd` (the file `key`) or
// locks it, and checks that `name` still leads to it (lstat for a claim,
// which is never a link). The descriptor is kept when the file is held,
// closed otherwise. With the registry locked.
Try hold_open(int fd, const FileKey &key, const std::string &name, const std::string &claim) {
    Registry &r = registry();
    if (auto it = r.files.find(key); it != r.files.end()) {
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
    const int found = claim.empty() ? ::stat(name.c_str(), &now) : ::lstat(name.c_str(), &now);
    if (found != 0 || !same_key(now, key)) {
        ::close(fd);
        return {.attempt = Attempt::kMoved};
    }
    r.files[key] = {.fd = fd, .holds = 1, .claim = claim};
    return {.attempt = Attempt::kHeld, .key = key};
}

// One try at a file that is not there: its claim held, or nothing to hold
// (the folder is missing or may not be written, or the claim is another
// user's that this process may not open), or busy, moved or failed as for
// a file. A claim taken while the file came back is let go again,
// so that the file is held in its place.
Try try_claim(const std::string &path) {
    const std::string claim = claim_of(path);
    bool made = false;
    FileKey key{};
    const int fd = open_claim(claim, made, key);
    if (fd < 0) {
        // Not made (the folder is missing or may not be written), or
        // another user's that this process may neither read nor write:
        // nothing to hold, as for such a file.
        const int error = errno;
        struct stat there {};
        if (error == EACCES || ::lstat(claim.c_str(), &there) != 0) return {.attempt = Attempt::kNothing};
        return {.attempt = Attempt::kFailed, .error = error};
    }
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Try result = hold_open(fd, key, claim, claim);
    if (result.attempt == Attempt::kFailed && made) {
        // Made by this try and never held: nothing is left of it.
        struct stat now {};
        if (::lstat(claim.c_str(), &now) == 0 && same_key(now, result.key)) ::unlink(claim.c_str());
    }
    if (result.attempt != Attempt::kHeld) return result;
    Held &held = r.files[result.key];
    if (held.holds > 1) return result;  // shared: this process claimed it before
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0 || errno != ENOENT) {
        remove_claim(held.fd, claim, result.key);
        r.files.erase(result.key);
        return {.attempt = Attempt::kMoved};
    }
    held.slot = enter_temporary(claim);
    return result;
}

// One try: the file (or its claim) held, or shared with a hold of this
// process; nothing to hold; held by another process; replaced while it was
// locked; or a lock that failed.
Try try_hold(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? try_claim(path) : Try{};
    if (!S_ISREG(st.st_mode)) return {};
    FileKey key{};
    const int fd = open_for_lock(path, key);
    if (fd < 0) return {};
    Try result;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        result = hold_open(fd, key, path, "");
    }
    if (result.attempt == Attempt::kHeld) remove_stale_claim(path);
    return result;
}

// The texts of a wait and of a file that stays in use, around the file's
// name: "Waiting for <name>, in use by another command", "File "<name>" is
// in use by another command."
constexpr std::string_view kWaitingFor = "Waiting for ";
constexpr std::string_view kInUseHead = "File \"";

const std::string &waiting_tail() {
    static const std::string tail = ", " + std::string(kInUseReason);
    return tail;
}

const std::string &in_use_tail() {
    static const std::string tail = "\" is " + std::string(kInUseReason) + ".";
    return tail;
}

// `name` shortened in its middle to at most `room` bytes, cut between
// characters.
std::string shortened(const std::string &name, std::size_t room) {
    constexpr std::string_view kGap = "...";
    if (name.size() <= room) return name;
    const std::size_t kept = room > kGap.size() ? room - kGap.size() : 0;
    std::size_t head = kept - kept / 2;
    while (head > 0 && is_utf8_continuation(name[head])) --head;
    std::size_t tail = name.size() - kept / 2;
    while (tail < name.size() && is_utf8_continuation(name[tail])) ++tail;
    return name.substr(0, head) + std::string(kGap) + name.substr(tail);
}

// One wait for another process's hold: how long it may last, what the
// host is told and shown meanwhile, and when a stop ends it.
class Wait {
public:
    explicit Wait(const std::string &path) : path_(path) {}

    // After a try that found the file held: the outcome when the wait ends
    // here, none when it goes on.
    std::optional<HoldOutcome> busy() {
        if (!waiting_) {
            waiting_ = true;
            start_ = Clock::now();
            std::lock_guard<std::mutex> lock(registry().mutex);
            limit_ = registry().limit;
            reporter_ = registry().reporter;
            status_ = waiting_text(path_, kStatusTextShown);
        }
        const Clock::duration waited = Clock::now() - start_;
        if (limit_ && waited >= *limit_) return end(HoldOutcome::kInUse);
        if (!told_ && waited >= kHoldWaitNotice && reporter_.waiting) {
            told_ = true;
            const ProgramWork program;
            reporter_.waiting(path_);
        }
        // The host's events: a Stop is seen here wherever it was asked, of
        // the program through the reporter, of the library whose call
        // waits through its own stop request, of a command that called
        // that library through the command's.
        bool host_stop = false;
        if (reporter_.pump) {
            const ProgramWork program;
            host_stop = reporter_.pump();
        }
        const bool library_stop = run_away_status(status_);
        if (!library_stop && !host_stop && !stop_requested_of_calls()) return std::nullopt;
        // Whoever asked, the library's command ends as stopped, neither
        // failed nor done: its own stop request stands for it and for the
        // host's poll. The program's own state keeps none, since nothing
        // would take it back.
        if (in_library_call()) run_away_cancel();
        return end(HoldOutcome::kStopped);
    }

    // How a try or the wait ended, told to the host when it waited.
    HoldOutcome end(HoldOutcome outcome) {
        if (waiting_ && reporter_.ended) {
            const ProgramWork program;
            reporter_.ended(path_, outcome, told_);
        }
        waiting_ = false;
        return outcome;
    }

private:
    const std::string &path_;
    bool waiting_ = false;
    bool told_ = false;
    Clock::time_point start_;
    std::optional<milliseconds> limit_;
    HoldWaitReporter reporter_;
    std::string status_;
};

}  // namespace

FileHold::~FileHold() { release(); }

HoldOutcome FileHold::take(const std::string &path) {
    release();
    Wait wait(path);
    milliseconds pause = kFirstPause;
    for (;;) {
        const Try attempt = try_hold(path);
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
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.files.find({device_, inode_});
    if (it == r.files.end() || --it->second.holds > 0) return;
    Held &held = it->second;
    if (held.claim.empty()) {
        ::close(held.fd);  // the lock goes with it
    } else {
        // Out of the signal handler's table first: once the claim is
        // removed, its name may be another process's claim.
        release_temporary(held.slot);
        remove_claim(held.fd, held.claim, it->first);
    }
    r.files.erase(it);
}

std::string in_use_message(const std::string &name) { return std::string(kInUseHead) + name + in_use_tail(); }

bool is_in_use_message(std::string_view message) {
    return message.size() > kInUseHead.size() + in_use_tail().size() && message.starts_with(kInUseHead) &&
           message.ends_with(in_use_tail());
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
            set_dll_error(lock_failed_message(name, hold.error()), routine);
            return false;
    }
    return false;
}

std::string lock_failed_message(const std::string &name, int error) {
    return with_reason("Unable to lock file \"" + name + "\" against other commands.", error);
}

void set_hold_wait_limit(std::optional<milliseconds> limit) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().limit = limit;
}

std::optional<milliseconds> hold_wait_limit() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().limit;
}

HoldWaitLimitScope::HoldWaitLimitScope(std::optional<milliseconds> limit) : before_(hold_wait_limit()) {
    set_hold_wait_limit(limit);
}

HoldWaitLimitScope::~HoldWaitLimitScope() { set_hold_wait_limit(before_); }

void set_hold_wait_reporter(const HoldWaitReporter &reporter) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().reporter = reporter;
}

std::string waiting_text(const std::string &name, std::size_t width) {
    const std::size_t fixed = kWaitingFor.size() + waiting_tail().size();
    const std::size_t room = width > fixed ? width - fixed : 0;
    return std::string(kWaitingFor) + shortened(name, room) + waiting_tail();
}

std::optional<std::string> waiting_name(std::string_view text) {
    if (text.size() <= kWaitingFor.size() + waiting_tail().size() || !text.starts_with(kWaitingFor) ||
        !text.ends_with(waiting_tail()))
        return std::nullopt;
    return std::string(text.substr(kWaitingFor.size(), text.size() - kWaitingFor.size() - waiting_tail().size()));
}

FailLocksWith::FailLocksWith(int error) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().failing_locks = error;
}

FailLocksWith::~FailLocksWith() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().failing_locks = 0;
}

}  // namespace engine
