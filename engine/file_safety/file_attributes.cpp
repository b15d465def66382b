#include "file_attributes.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/shown_name.h"
#include "common/system_reason.h"
#include "file_identity.h"

namespace engine {
namespace {

constexpr const char *kAccessList = "system.posix_acl_access";

// Attributes whose loss could widen who may read or write the file: the
// access lists (POSIX and others, all named "system.") and the security
// labels.
bool guards_access(std::string_view name) { return name.starts_with("system.") || name.starts_with("security."); }

// What the attribute is called in a reason.
std::string attribute_named(const std::string &name) {
    if (name == kAccessList) return "its access list";
    std::string named = "its extended attribute \"";
    named += shown_name(name);
    return named + "\"";
}

// Reads a list or a value whose size may change between two calls: `read`
// answers as the system calls do (the size, or -1 with errno set; ERANGE
// when the room was too small). False with errno set when it fails.
template <typename Read>
bool read_sized(std::vector<char> &bytes, Read read) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        if (size == 0) return true;
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Why one attribute could not be copied: what failed ("read" or "kept")
// and the system's error number; `failed` is null when it was copied.
struct AttributeFailure {
    const char *failed = nullptr;
    int error = 0;
};

// The old file whose attributes are read: open (fd), or by a name (path)
// when fd is -1.
struct OldFile {
    int fd = -1;
    std::string path;
    ssize_t list(char *to, std::size_t room) const {
        return fd >= 0 ? ::flistxattr(fd, to, room) : ::listxattr(path.c_str(), to, room);
    }
    ssize_t get(const std::string &name, char *to, std::size_t room) const {
        return fd >= 0 ? ::fgetxattr(fd, name.c_str(), to, room) : ::getxattr(path.c_str(), name.c_str(), to, room);
    }
};

// Copies one attribute of the old file to the new one.
AttributeFailure keep_attribute(const OldFile &old_file, const std::string &name, int fd) {
    std::vector<char> value;
    if (!read_sized(value, [&](char *to, std::size_t room) { return old_file.get(name, to, room); })) {
        if (errno == ENODATA) return {};  // gone since it was listed
        return {"read", errno};
    }
    // One the new file has already (a security label that the system set)
    // is not set again: that may need rights the process lacks.
    std::vector<char> present;
    if (read_sized(present, [&](char *to, std::size_t room) { return ::fgetxattr(fd, name.c_str(), to, room); }) &&
        present == value)
        return {};
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return {"kept", errno};
    return {};
}

// Gives the new file `fd` the attributes and the mode of the old file.
KeptAttributes keep_attributes_of(const OldFile &old_file, const struct stat &old, int fd) {
    KeptAttributes kept;
    std::vector<char> names;
    if (!read_sized(names, [&](char *to, std::size_t room) { return old_file.list(to, room); })) {
        // Without the names, an access list among them cannot be told.
        if (errno != ENOTSUP) return {"its extended attributes cannot be read: " + system_reason(errno), {}};
        names.clear();
    }
    bool access_list = false;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
        at += name.size() + 1;
        if (name.empty()) continue;
        access_list = access_list || name == kAccessList;
        const AttributeFailure failure = keep_attribute(old_file, name, fd);
        if (!failure.failed) continue;
        if (guards_access(name))
            return {attribute_named(name) + " cannot be " + failure.failed + ": " + system_reason(failure.error), {}};
        kept.dropped.push_back({name, system_reason(failure.error)});
    }
    // An access list taken from the folder's default list, which the old
    // file did not have: the old mode alone says the rights.
    if (!access_list && ::fremovexattr(fd, kAccessList) != 0) {
        // None there, or none possible on this file system.
    }
    // After the access list, whose mask the mode's group bits then are.
    ::fchmod(fd, old.st_mode & 07777);
    return kept;
}

}  // namespace

bool keep_owner(int fd, const struct stat &old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Left to the process's own user or group: told by the status below.
    }
    // What the file has, not what the call answered: a file system that
    // keeps one owner for all its files (a FAT disk) keeps the owner too.
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

KeptAttributes keep_file_attributes_at(int folder, const std::string &leaf, const struct stat &old, int fd) {
    // Read from the old file itself, never through a link put in its place:
    // open for reading where the process may, else as a place whose
    // descriptor's own name in /proc leads to it and nowhere else.
    int old_fd = ::openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool readable = old_fd >= 0;
    if (!readable) old_fd = ::openat(folder, leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (old_fd < 0) return {"it cannot be read again: " + system_reason(errno), {}};
    struct stat now {};
    if (::fstat(old_fd, &now) != 0 || !same_file(now, old)) {
        ::close(old_fd);
        return {"it was replaced by another file meanwhile", {}};
    }
    OldFile old_file;
    if (readable)
        old_file.fd = old_fd;
    else
        old_file.path = "/proc/self/fd/" + std::to_string(old_fd);
    KeptAttributes kept = keep_attributes_of(old_file, old, fd);
    ::close(old_fd);
    return kept;
}

}  // namespace engine
