#include "file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "system_reason.h"

namespace engine {
namespace {

constexpr const char *kAccessList = "system.posix_acl_access";

// Attributes whose loss could widen who may read or write the file: the
// access lists (POSIX and others, all named "system.") and the security
// labels.
bool guards_access(std::string_view name) { return name.starts_with("system.") || name.starts_with("security."); }

// What the attribute is called in a reason.
std::string attribute_named(const std::string &name) {
    return name == kAccessList ? "its access list" : "its extended attribute \"" + name + "\"";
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

// Copies one attribute of the old file to the new one.
AttributeFailure keep_attribute(const std::string &old_path, const std::string &name, int fd) {
    std::vector<char> value;
    if (!read_sized(value,
                    [&](char *to, std::size_t room) { return ::getxattr(old_path.c_str(), name.c_str(), to, room); })) {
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

KeptAttributes keep_file_attributes(const std::string &old_path, const struct stat &old, int fd) {
    KeptAttributes kept;
    std::vector<char> names;
    if (!read_sized(names, [&](char *to, std::size_t room) { return ::listxattr(old_path.c_str(), to, room); })) {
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
        const AttributeFailure failure = keep_attribute(old_path, name, fd);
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

}  // namespace engine
