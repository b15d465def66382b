#include "file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "system_reason.h"

namespace engine {
namespace {

constexpr const char *kAccessList = "system.posix_acl_access";

// The replacement belongs to the old file's owner and group, where the
// process may give it them; otherwise at least the group, where the
// process belongs to it. Set before the attributes and the mode, since a
// change of owner clears the set-user and set-group bits.
void keep_owner(int fd, const struct stat &old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Left to the process's own user and group.
    }
}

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

// Copies one attribute of the old file to the new one: empty, or why not.
std::string keep_attribute(const std::string &old_path, const std::string &name, int fd) {
    std::vector<char> value;
    if (!read_sized(value,
                    [&](char *to, std::size_t room) { return ::getxattr(old_path.c_str(), name.c_str(), to, room); })) {
        if (errno == ENODATA) return {};  // gone since it was listed
        return attribute_named(name) + " cannot be read: " + system_reason(errno);
    }
    // One the new file has already (a security label that the system set)
    // is not set again: that may need rights the process lacks.
    std::vector<char> present;
    if (read_sized(present, [&](char *to, std::size_t room) { return ::fgetxattr(fd, name.c_str(), to, room); }) &&
        present == value)
        return {};
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
        return attribute_named(name) + " cannot be kept: " + system_reason(errno);
    return {};
}

}  // namespace

std::string keep_file_attributes(const std::string &old_path, const struct stat &old, int fd) {
    keep_owner(fd, old);
    std::vector<char> names;
    if (!read_sized(names, [&](char *to, std::size_t room) { return ::listxattr(old_path.c_str(), to, room); })) {
        if (errno != ENOTSUP) return "its extended attributes cannot be read: " + system_reason(errno);
        names.clear();
    }
    bool access_list = false;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
        at += name.size() + 1;
        if (name.empty()) continue;
        access_list = access_list || name == kAccessList;
        if (std::string why = keep_attribute(old_path, name, fd); !why.empty()) return why;
    }
    // An access list taken from the folder's default list, which the old
    // file did not have: the old mode alone says the rights.
    if (!access_list && ::fremovexattr(fd, kAccessList) != 0) {
        // None there, or none possible on this file system.
    }
    // After the access list, whose mask the mode's group bits then are.
    ::fchmod(fd, old.st_mode & 07777);
    return {};
}

}  // namespace engine
