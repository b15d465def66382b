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

#include "library_state.h"
#include "pending_error.h"
#include "runaway.h"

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
// holds share it.
struct Held {
    int fd = -1;
    int holds = 0;
};

// One for the process, whichever of its modules takes the hold; the mutex
// also guards the wait limits of the libraries (library_state.h).
struct Registry {
    std::mutex mutex;
    std::map<FileKey, Held> files;
};

Registry &registry() {
    static Registry r;
    return r;
}

enum class Attempt { kHeld, kNothing, kBusy, kMoved };

// Opens the file for the lock without side effects: not when it is no
// regular file (opening a device or a pipe may act or wait), without
// becoming its terminal, and not passed on to programs started later.
int open_for_lock(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One try: the file held (or shared with a hold of this process), nothing
// to hold, held by another process, or replaced while it was locked.
Attempt try_hold(const std::string &path, FileKey &key) {
    const int fd = open_for_lock(path);
    if (fd < 0) return Attempt::kNothing;
    struct stat locked {};
    ::fstat(fd, &locked);
    key = {locked.st_dev, locked.st_ino};
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (auto it = r.files.find(key); it != r.files.end()) {
        ++it->second.holds;
        ::close(fd);
        return Attempt::kHeld;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // A file system without locks cannot hold the file: the command
        // goes on as it would without the hold.
        return error == EWOULDBLOCK ? Attempt::kBusy : Attempt::kNothing;
    }
    // The holder before may have put a new file in the name's place.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != locked.st_dev || now.st_ino != locked.st_ino) {
        ::close(fd);
        return Attempt::kMoved;
    }
    r.files[key] = {fd, 1};
    return Attempt::kHeld;
}

bool limit_passed(Clock::time_point start) {
    std::optional<milliseconds> limit;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        limit = library_state().hold_wait_limit;
    }
    return limit && Clock::now() - start >= *limit;
}

}  // namespace

FileHold::~FileHold() { release(); }

HoldOutcome FileHold::take(const std::string &path) {
    release();
    const Clock::time_point start = Clock::now();
    milliseconds pause = kFirstPause;
    for (;;) {
        FileKey key;
        switch (try_hold(path, key)) {
            case Attempt::kHeld:
                held_ = true;
                device_ = key.first;
                inode_ = key.second;
                return HoldOutcome::kHeld;
            case Attempt::kNothing:
                return HoldOutcome::kHeld;
            case Attempt::kMoved:
                continue;
            case Attempt::kBusy:
                break;
        }
        if (limit_passed(start)) return HoldOutcome::kInUse;
        // Handles the host's events, so that its Stop is seen.
        if (run_away_status("Waiting for " + path + ", in use by another command")) return HoldOutcome::kStopped;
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
    ::close(it->second.fd);  // the lock goes with it
    r.files.erase(it);
}

std::string in_use_message(const std::string &name) { return "File \"" + name + "\" is in use by another command."; }

bool hold_file(FileHold &hold, const std::string &name, const char *routine) {
    switch (hold.take(name)) {
        case HoldOutcome::kHeld:
            return true;
        case HoldOutcome::kStopped:
            return false;
        case HoldOutcome::kInUse:
            set_dll_error(in_use_message(name), routine);
            return false;
    }
    return false;
}

void set_hold_wait_limit(std::optional<milliseconds> limit) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    library_state().hold_wait_limit = limit;
}

std::optional<milliseconds> hold_wait_limit() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return library_state().hold_wait_limit;
}

}  // namespace engine
