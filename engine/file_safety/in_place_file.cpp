#include "in_place_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/user_name.h"
#include "copy_readers.h"
#include "ending_signals.h"
#include "file_identity.h"
#include "folder_sync.h"
#include "path_parts.h"
#include "resolved_name.h"
#include "sparse_copy.h"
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

// Copies the whole of `from` over `to` and syncs it: 0, or the system's
// error number.
int copy_and_sync(int from, int to) {
    if (const int error = copy_content(from, to); error != 0) return error;
    return ::fsync(to) == 0 ? 0 : errno;
}

// The name of the copy of the old content of the file `leaf` whose
// temporary file is `temporary`: the file's own name, cut to leave room,
// the mark and the temporary's random part.
std::string copy_leaf(std::string_view leaf, const std::string &temporary) {
    return std::string(leaf.substr(0, NAME_MAX - kBeforeMark.size() - kRandomPart)) + std::string(kBeforeMark) +
           temporary.substr(temporary.size() - kRandomPart);
}

// A copy of the old content, whole and synced under its own name beside
// the file, which the signal handler does not remove. Every step is made
// in the file's folder, never through a link.
class OldContentCopy {
public:
    ~OldContentCopy() {
        drop_temporary();
        if (fd_ >= 0) ::close(fd_);
    }
    // Empty when made; otherwise why not, with nothing left. The copy is
    // opened for reading to those who may read the file, its owner first
    // (copy_readers.h), before it takes its name.
    std::string make(int file, const struct stat &old, int folder, const std::string &leaf, const std::string &path) {
        folder_ = folder;
        fd_ = create_temporary_at(folder, leaf, temporary_, slot_);
        if (fd_ < 0) return "its old content cannot be copied aside: " + system_reason(errno);
        int error = copy_and_sync(file, fd_);
        if (error == 0) owner_reads_ = open_copy_to_readers(fd_, file, old);
        if (error == 0) {
            name_ = copy_leaf(leaf, temporary_);
            // A link never replaces a file of that name: someone else's
            // stays, and the change does not go on.
            if (::linkat(folder, temporary_.c_str(), folder, name_.c_str(), 0) != 0) {
                error = errno;
                name_.clear();
            }
        }
        if (error == 0) error = sync_folder_at(folder, parent_folder(path));
        drop_temporary();
        if (error != 0) {
            remove();
            return "its old content cannot be copied aside: " + system_reason(error);
        }
        shown_ = beside(path, name_);
        return {};
    }
    int fd() const { return fd_; }
    // The copy's name, as text for messages.
    const std::string &shown() const { return shown_; }
    bool owner_reads() const { return owner_reads_; }
    void remove() {
        if (!name_.empty()) remove_if_still(folder_, name_, fd_);
        name_.clear();
    }

private:
    void drop_temporary() {
        if (!temporary_.empty()) remove_if_still(folder_, temporary_, fd_);
        temporary_.clear();
        release_temporary(slot_);
        slot_ = -1;
    }

    int folder_ = -1;  // the file's folder, the caller's
    int fd_ = -1;
    int slot_ = -1;
    bool owner_reads_ = false;
    std::string temporary_;
    std::string name_;
    std::string shown_;
};

// Why a file is not changed when its name no longer leads to it.
constexpr const char *kNameElsewhere =
    "it stays its owner's only when changed in place, and its name no longer leads to it";

}  // namespace

bool names_old_content_copy(const std::string &file, std::string_view name) {
    const std::string stem = copy_leaf(own_name(file), std::string(kRandomPart, 'X'));
    const std::size_t fixed = stem.size() - kRandomPart;
    if (name.size() != stem.size() || name.substr(0, fixed) != std::string_view(stem).substr(0, fixed)) return false;
    for (const char c : name.substr(fixed))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string InPlaceFile::open(int folder, const std::string &leaf, const std::string &path, const struct stat &old) {
    close();
    // Not waited for, should a pipe have taken the name since it was
    // examined: only the regular file examined is taken.
    const int fd = ::openat(folder, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return system_reason(errno);
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !same_file(now, old)) {
        ::close(fd);
        return "another file took its name while it was opened";
    }
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        const int error = errno;
        ::close(fd);
        return system_reason(error);
    }
    fd_ = fd;
    leaf_ = leaf;
    path_ = path;
    return {};
}

std::string InPlaceFile::replace(int content) {
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !names_file(folder_, leaf_, identity_of(opened))) return kNameElsewhere;
    // From before the copy is made, so that one made is never left
    // beside a file that a signal kept from its change.
    const EndingSignalsHeld held;
    OldContentCopy copy;
    if (std::string why = copy.make(fd_, opened, folder_, leaf_, path_); !why.empty()) return why;
    // Again just before the change, and once it is made: a file whose name
    // was taken elsewhere meanwhile is not left changed.
    between_write_steps();
    if (!still_named(fd_, folder_, leaf_)) {
        copy.remove();
        return kNameElsewhere;
    }
    const int error = copy_and_sync(content, fd_);
    between_write_steps();
    const bool named = still_named(fd_, folder_, leaf_);
    if (error == 0 && named) {
        copy.remove();
        return {};
    }
    const std::string why = error != 0 ? system_reason(error) : "its name no longer leads to it";
    const int put_back = copy_and_sync(copy.fd(), fd_);
    if (put_back != 0) {
        const std::string owner = user_name(opened.st_uid);
        return why + ", and its old content, which could not be put back (" + system_reason(put_back) +
               "), is kept whole in \"" + shown_name(copy.shown()) + "\", which " +
               (copy.owner_reads() ? "its owner " + owner + " can read and copy back over it"
                                   : "you can copy back over it (its owner " + owner + " cannot read it)");
    }
    copy.remove();
    return why + ", and its old content was put back";
}

void InPlaceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
    fd_ = -1;
    folder_ = -1;
    leaf_.clear();
    path_.clear();
}

}  // namespace engine
