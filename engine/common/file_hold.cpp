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

struct Registry {
    std::mutex mutex;
    std::map<FileKey, Held> files;
    std::optional<milliseconds> limit;
    HoldWaitReporter reporter;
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

// The texts of a wait and of a file that stays in use.
constexpr std::string_view kWaitingFor = "Waiting for ";
constexpr std::string_view kInUseReason = ", in use by another command";
constexpr std::string_view kInUseHead = "File \"";
constexpr std::string_view kInUseTail = "\" is in use by another command.";

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `name` shortened in its middle to at most `room` bytes, cut between
// characters.
std::string shortened(const std::string &name, std::size_t room) {
    constexpr std::string_view kGap = "...";
    if (name.size() <= room) return name;
    const std::size_t kept = room > kGap.size() ? room - kGap.size() : 0;
    std::size_t head = kept - kept / 2;
    while (head > 0 && continues_character(name[head])) --head;
    std::size_t tail = name.size() - kept / 2;
    while (tail < name.size() && continues_character(name[tail])) ++tail;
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
            reporter_.waiting(path_);
        }
        // The host's events: its Stop is seen here.
        const bool host_stop = reporter_.pump && reporter_.pump();
        if (run_away_status(status_) || host_stop) return end(HoldOutcome::kStopped);
        return std::nullopt;
    }

    // How a try or the wait ended, told to the host when it waited.
    HoldOutcome end(HoldOutcome outcome) {
        if (waiting_ && reporter_.ended) reporter_.ended(path_, outcome, told_);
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
        FileKey key;
        switch (try_hold(path, key)) {
            case Attempt::kHeld:
                held_ = true;
                device_ = key.first;
                inode_ = key.second;
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kNothing:
                return wait.end(HoldOutcome::kHeld);
            case Attempt::kMoved:
                continue;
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
    ::close(it->second.fd);  // the lock goes with it
    r.files.erase(it);
}

std::string in_use_message(const std::string &name) { return std::string(kInUseHead) + name + std::string(kInUseTail); }

bool is_in_use_message(std::string_view message) {
    return message.size() > kInUseHead.size() + kInUseTail.size() && message.starts_with(kInUseHead) &&
           message.ends_with(kInUseTail);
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
    }
    return false;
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
    const std::size_t fixed = kWaitingFor.size() + kInUseReason.size();
    const std::size_t room = width > fixed ? width - fixed : 0;
    return std::string(kWaitingFor) + shortened(name, room) + std::string(kInUseReason);
}

std::optional<std::string> waiting_name(std::string_view text) {
    if (text.size() <= kWaitingFor.size() + kInUseReason.size() || !text.starts_with(kWaitingFor) ||
        !text.ends_with(kInUseReason))
        return std::nullopt;
    return std::string(text.substr(kWaitingFor.size(), text.size() - kWaitingFor.size() - kInUseReason.size()));
}

}  // namespace engine
