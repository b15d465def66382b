#include "in_place_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "folder_sync.h"
#include "system_reason.h"
#include "temporary_files.h"

namespace engine {
namespace {

// The mark of a copy of a file's old content, after the file's name.
constexpr std::string_view kBeforeMark = ".veldra-before.";
// The random part that mkstemp made of the temporary file's name ends it.
constexpr std::size_t kRandomPart = 6;

// While it lives, the signals that end a process are held back in the
// calling thread and come when it ends; those of a fault (a bad address,
// an illegal instruction) and an abort are not.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        ::sigfillset(&held);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) ::sigdelset(&held, fault);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t before_;
};

// Copies the whole of `from` over `to`, both from their start, and cuts
// `to` to that length, then syncs it: 0, or the system's error number.
int copy_whole(int from, int to) {
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer + put, static_cast<std::size_t>(got - put), at + put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            put += n;
        }
        at += got;
    }
    if (::ftruncate(to, at) != 0 || ::fsync(to) != 0) return errno;
    return 0;
}

// The name of the copy of `path`'s old content whose temporary file is
// `temporary`: the file's own name, cut to leave room, the mark and the
// temporary's random part.
std::string copy_name(const std::string &path, const std::string &temporary) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    return folder + name.substr(0, NAME_MAX - kBeforeMark.size() - kRandomPart) + std::string(kBeforeMark) +
           temporary.substr(temporary.size() - kRandomPart);
}

bool same_file(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A copy of the old content, whole and synced under its own name, which
// the signal handler does not remove.
class OldContentCopy {
public:
    ~OldContentCopy() {
        if (fd_ >= 0) ::close(fd_);
        drop_temporary();
    }
    // Empty when made; otherwise why not, with nothing left.
    std::string make(int file, const std::string &path) {
        fd_ = create_temporary(path, temporary_, slot_);
        if (fd_ < 0) return "its old content cannot be copied aside: " + system_reason(errno);
        int error = copy_whole(file, fd_);
        if (error == 0) {
            name_ = copy_name(path, temporary_);
            // A link never replaces a file of that name: someone else's
            // stays, and the change does not go on.
            if (::link(temporary_.c_str(), name_.c_str()) != 0) {
                error = errno;
                name_.clear();
            }
        }
        if (error == 0) error = sync_folder_of(path);
        drop_temporary();
        if (error != 0) {
            remove();
            return "its old content cannot be copied aside: " + system_reason(error);
        }
        return {};
    }
    int fd() const { return fd_; }
    const std::string &name() const { return name_; }
    void remove() {
        if (!name_.empty()) ::unlink(name_.c_str());
        name_.clear();
    }

private:
    void drop_temporary() {
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        release_temporary(slot_);
        slot_ = -1;
    }

    int fd_ = -1;
    int slot_ = -1;
    std::string temporary_;
    std::string name_;
};

}  // namespace

std::string InPlaceFile::open(const std::string &path, const struct stat &old) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return system_reason(errno);
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !same_file(now, old)) {
        ::close(fd);
        return "another file took its name while it was opened";
    }
    fd_ = fd;
    path_ = path;
    return {};
}

std::string InPlaceFile::replace(int content) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) != 0 || ::stat(path_.c_str(), &named) != 0 || !same_file(opened, named))
        return "it stays its owner's only when changed in place, and its name no longer leads to it";
    // From before the copy is made, so that one made is never left
    // beside a file that a signal kept from its change.
    const EndingSignalsHeld held;
    OldContentCopy copy;
    if (std::string why = copy.make(fd_, path_); !why.empty()) return why;
    const int error = copy_whole(content, fd_);
    if (error == 0) {
        copy.remove();
        return {};
    }
    const int put_back = copy_whole(copy.fd(), fd_);
    if (put_back != 0)
        return system_reason(error) + ", and its old content, which could not be put back (" + system_reason(put_back) +
               "), is kept whole in \"" + copy.name() + "\"";
    copy.remove();
    return system_reason(error) + ", and its old content was put back";
}

void InPlaceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace engine
