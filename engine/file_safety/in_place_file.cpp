#include "in_place_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/falloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/system_reason.h"
#include "common/user_name.h"
#include "copy_readers.h"
#include "folder_sync.h"
#include "temporary_files.h"

namespace engine {
namespace {

// The mark of a copy of a file's old content, after the file's name.
constexpr std::string_view kBeforeMark = ".veldra-before.";
// The random part that mkstemp made of the temporary file's name ends it.
constexpr std::size_t kRandomPart = 6;

// While it lives, the signals that end a process are held back in the
// calling thread and come when it ends, and those that another thread
// takes end the process only then; a fault of the process's own still
// ends it at once (ending_signals.h).
using EndingSignalsHeld = EndingSignalsDeferred;

// Writes `size` bytes of `from` at `at` to the same place of `to`: 0, or the
// system's error number.
int copy_range(int from, int to, off_t at, off_t size) {
    char buffer[1 << 16];
    for (const off_t end = at + size; at < end;) {
        const ssize_t got =
            ::pread(from, buffer, static_cast<std::size_t>(std::min<off_t>(sizeof buffer, end - at)), at);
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
    return 0;
}

// Makes `size` bytes of `to` at `at` read as zeros: a hole where the file
// system makes one (which takes no room on a full disk), zeros written
// where it does not.
int clear_range(int to, off_t at, off_t size) {
    if (size <= 0 || ::fallocate(to, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, size) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    static const char zeros[1 << 16] = {};
    for (const off_t end = at + size; at < end;) {
        const ssize_t n = ::pwrite(to, zeros, static_cast<std::size_t>(std::min<off_t>(sizeof zeros, end - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
    }
    return 0;
}

// Makes `to` a copy of the whole of `from`, then syncs it: 0, or the
// system's error number. `to` is cut to `from`'s length first (so that a
// copy put back over a longer file frees its room before it takes any),
// and the holes of a sparse `from` stay holes: only its data is written.
int copy_whole(int from, int to) {
    struct stat source {};
    if (::fstat(from, &source) != 0 || ::ftruncate(to, source.st_size) != 0) return errno;
    const off_t size = source.st_size;
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        // No data from here on (ENXIO), or a system that does not tell:
        // all of it is taken for data.
        if (data < 0) data = errno == ENXIO ? size : at;
        off_t hole = data < size ? ::lseek(from, data, SEEK_HOLE) : size;
        if (hole <= data || hole > size) hole = size;
        if (int error = clear_range(to, at, data - at); error != 0) return error;
        if (int error = copy_range(from, to, data, hole - data); error != 0) return error;
        at = hole;
    }
    if (::fsync(to) != 0) return errno;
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
    // Empty when made; otherwise why not, with nothing left. The copy is
    // opened for reading to those who may read the file, its owner first
    // (copy_readers.h), before it takes its name.
    std::string make(int file, const struct stat &old, const std::string &path) {
        fd_ = create_temporary(path, temporary_, slot_);
        if (fd_ < 0) return "its old content cannot be copied aside: " + system_reason(errno);
        int error = copy_whole(file, fd_);
        if (error == 0) owner_reads_ = open_copy_to_readers(fd_, file, old);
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
    bool owner_reads() const { return owner_reads_; }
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
    bool owner_reads_ = false;
    std::string temporary_;
    std::string name_;
};

}  // namespace

bool names_old_content_copy(const std::string &path, std::string_view name) {
    const std::string copy = copy_name(path, std::string(kRandomPart, 'X'));
    const std::string_view stem = std::string_view(copy).substr(copy.find_last_of('/') + 1);
    const std::size_t fixed = stem.size() - kRandomPart;
    if (name.size() != stem.size() || name.substr(0, fixed) != stem.substr(0, fixed)) return false;
    for (const char c : name.substr(fixed))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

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
    if (std::string why = copy.make(fd_, opened, path_); !why.empty()) return why;
    const int error = copy_whole(content, fd_);
    if (error == 0) {
        copy.remove();
        return {};
    }
    const int put_back = copy_whole(copy.fd(), fd_);
    if (put_back != 0) {
        const std::string owner = user_name(opened.st_uid);
        return system_reason(error) + ", and its old content, which could not be put back (" + system_reason(put_back) +
               "), is kept whole in \"" + copy.name() + "\", which " +
               (copy.owner_reads() ? "its owner " + owner + " can read and copy back over it"
                                   : "you can copy back over it (its owner " + owner + " cannot read it)");
    }
    copy.remove();
    return system_reason(error) + ", and its old content was put back";
}

void InPlaceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace engine
