#include "hold_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "common/shown_name.h"
#include "ending_signals.h"
#include "file_identity.h"
#include "path_parts.h"
#include "temporary_files.h"

namespace engine {
namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
// The end of a claim's name, after the file's name.
constexpr std::string_view kClaimEnding = ".veldra-hold";

ClaimObstacle obstacle_of(mode_t mode) {
    if (S_ISLNK(mode)) return ClaimObstacle::kLink;
    if (S_ISDIR(mode)) return ClaimObstacle::kFolder;
    if (S_ISFIFO(mode)) return ClaimObstacle::kPipe;
    return S_ISREG(mode) ? ClaimObstacle::kNone : ClaimObstacle::kOtherKind;
}

bool write_mark(int fd) {
    std::string_view rest = kClaimMark;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Link errors of a file system that has no hard links.
bool links_unsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Makes the claim `claim` in the open folder with its mark in it, and
// enters it in the table of files that a signal ending the process removes
// (entered_files.h), the ending signals held back in between: its
// descriptor and its slot, or -1 with errno set (EEXIST when something of
// that name is there).
int make_claim(int folder, const std::string &claim, int &slot) {
    std::string temporary;
    int temporary_slot = -1;
    slot = -1;
    // Other users' commands open a claim for its lock as they open a file:
    // it takes the mode the system gives any new file there (the umask, or
    // the folder's default access list).
    int fd = create_temporary_at(folder, claim, temporary, temporary_slot, 0666);
    if (fd < 0) return -1;
    int error = 0;
    if (!write_mark(fd)) error = errno ? errno : EIO;
    {
        const EndingSignalsDeferredStep deferred;
        if (error == 0 && ::linkat(folder, temporary.c_str(), folder, claim.c_str(), 0) != 0) error = errno;
        if (error == 0) slot = enter_temporary_at(folder, claim);
        ::unlinkat(folder, temporary.c_str(), 0);
        release_temporary(temporary_slot);
    }
    if (error == 0) return fd;
    ::close(fd);
    if (!links_unsupported(error)) {
        errno = error;
        return -1;
    }
    {
        const EndingSignalsDeferredStep deferred;
        fd = ::openat(folder, claim.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
        error = errno;
        if (fd >= 0) slot = enter_temporary_at(folder, claim);
    }
    if (fd < 0) {
        errno = error;
        return -1;
    }
    if (!write_mark(fd)) {
        error = errno ? errno : EIO;
        struct stat st {};
        ::fstat(fd, &st);
        drop_claim(fd, folder, claim, identity_of(st), slot);
        errno = error;
        return -1;
    }
    return fd;
}

// The folder of a whole name, opened as a place, and the name's last part.
int folder_of_name(const std::string &path, std::string &leaf) {
    const std::size_t slash = path.find_last_of('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

ClaimOpening opened(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {.result = ClaimOpening::kFailed, .error = error};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {.result = ClaimOpening::kInTheWay, .obstacle = obstacle_of(st.st_mode)};
    }
    return {.result = ClaimOpening::kOpened, .fd = fd, .file = identity_of(st)};
}

}  // namespace

std::string claim_leaf(const std::string &leaf) {
    std::string claim(1, '.');
    claim.append(leaf, 0, NAME_MAX - 1 - kClaimEnding.size());
    claim.append(kClaimEnding);
    return claim;
}

std::string claim_name(const std::string &path) {
    std::string whole = path;
    if (whole.empty() || whole.front() != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder)) whole = std::string(folder) + "/" + whole;
    }
    const std::size_t slash = whole.find_last_of('/');
    const std::string name = whole.substr(slash == std::string::npos ? 0 : slash + 1);
    return whole.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
           name.substr(0, NAME_MAX - 1 - kClaimEnding.size()) + std::string(kClaimEnding);
}

std::string claim_obstacle_reason(const std::string &claim, ClaimObstacle obstacle) {
    const char *what = "a file of other content";
    switch (obstacle) {
        case ClaimObstacle::kLink:
            what = "a symbolic link";
            break;
        case ClaimObstacle::kFolder:
            what = "a folder";
            break;
        case ClaimObstacle::kPipe:
            what = "a named pipe";
            break;
        case ClaimObstacle::kOtherKind:
            what = "a special file";
            break;
        case ClaimObstacle::kNone:
        case ClaimObstacle::kForeign:
            break;
    }
    std::string reason(1, '"');
    reason += shown_name(own_name(claim));
    return reason + "\" beside it is " + what + ", not this program's claim: remove or rename it";
}

ClaimOpening open_claim_at(int folder, const std::string &claim) {
    for (;;) {
        struct stat there {};
        if (::fstatat(folder, claim.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
            // Nothing there: made here with its mark. A folder that is
            // missing or may not be written takes none.
            if (errno != ENOENT) return {.result = ClaimOpening::kNothing};
            int slot = -1;
            const int fd = make_claim(folder, claim, slot);
            if (fd >= 0) {
                // Made here: a regular file, entered in the table.
                struct stat st {};
                ::fstat(fd, &st);
                return {.result = ClaimOpening::kOpened, .fd = fd, .made = true, .slot = slot, .file = identity_of(st)};
            }
            if (errno == EEXIST) continue;  // another command made it meanwhile
            return {.result = ClaimOpening::kNothing};
        }
        // Neither followed nor opened: opening a device or a pipe may act
        // or wait.
        if (!S_ISREG(there.st_mode)) return {.result = ClaimOpening::kInTheWay, .obstacle = obstacle_of(there.st_mode)};
        // A claim left by a process killed outright may have left the
        // temporary file it was made through too.
        remove_stale_temporaries_at(folder, claim);
        int fd = ::openat(folder, claim.c_str(), O_RDWR | kOpenFlags);
        if (fd < 0 && errno == EACCES) fd = ::openat(folder, claim.c_str(), O_RDONLY | kOpenFlags);
        if (fd >= 0) return opened(fd);
        switch (errno) {
            case EACCES:
                return {.result = ClaimOpening::kNothing};
            case ENOENT:
                return {.result = ClaimOpening::kGone};
            case ELOOP:
                return {.result = ClaimOpening::kInTheWay, .obstacle = ClaimObstacle::kLink};
            case EISDIR:
                return {.result = ClaimOpening::kInTheWay, .obstacle = ClaimObstacle::kFolder};
            default:
                return {.result = ClaimOpening::kFailed, .error = errno};
        }
    }
}

bool carries_claim_mark(int fd) {
    char content[kClaimMark.size() + 1];
    std::size_t got = 0;
    while (got < sizeof content) {
        const ssize_t n = ::pread(fd, content + got, sizeof content - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return std::string_view(content, got) == kClaimMark;
}

void drop_claim(int fd, int folder, const std::string &claim, const FileIdentity &file, int slot) {
    {
        const EndingSignalsDeferredStep deferred;
        if (folder >= 0) remove_if_still(folder, claim, file);
        release_temporary(slot);
    }
    if (fd >= 0) ::close(fd);
}

void remove_stale_claim(const std::string &path) {
    std::string leaf;
    const int folder = folder_of_name(path, leaf);
    if (folder < 0) return;
    remove_stale_claim_at(folder, leaf);
    ::close(folder);
}

void remove_stale_claim_at(int folder, const std::string &leaf) {
    const std::string claim = claim_leaf(leaf);
    struct stat there {};
    if (::fstatat(folder, claim.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) return;
    remove_stale_temporaries_at(folder, claim);
    const int fd = ::openat(folder, claim.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && carries_claim_mark(fd))
        remove_if_still(folder, claim, identity_of(st));
    ::close(fd);
}

}  // namespace engine
