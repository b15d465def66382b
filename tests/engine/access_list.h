// A POSIX access list given to a file without the acl tools: the list of a
// file of mode 600 that lets one more user in (as "setfacl -m
// u:<user>:<rights>" makes it), written as the system stores it; and a
// folder's default list of the owner's, group's and others' rights (as
// "setfacl -d -m u::rwx,g::rwx,o::rx" makes it).
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <utility>

constexpr const char *kAccessList = "system.posix_acl_access";
constexpr const char *kDefaultAccessList = "system.posix_acl_default";

// The stored form: version 2, then each entry's tag, rights and id,
// little-endian; the mask is the user's rights, the group has none.
inline std::string access_list_letting_in(uid_t user, uint16_t rights) {
    constexpr uint32_t kNoId = 0xFFFFFFFF;
    struct Entry {
        uint16_t tag, rights;
        uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 6, kNoId}, {0x02, rights, user}, {0x04, 0, kNoId}, {0x10, rights, kNoId}, {0x20, 0, kNoId}};
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);
    for (const Entry &e : entries) {
        put(e.tag, 2);
        put(e.rights, 2);
        put(e.id, 4);
    }
    return bytes;
}

// Gives the file that list, with `rights` 6 (read and write) or 4 (read).
// False where the file system keeps no access lists.
inline bool let_in(const std::string &file, uid_t user, uint16_t rights) {
    const std::string list = access_list_letting_in(user, rights);
    return ::setxattr(file.c_str(), kAccessList, list.data(), list.size(), 0) == 0;
}

// Gives the folder a default access list of the owner's, group's and
// others' rights (each 0 to 7), which every file made in it then takes in
// place of the umask. False where the file system keeps no access lists.
inline bool give_default_list(const std::string &folder, uint16_t owner, uint16_t group, uint16_t others) {
    constexpr uint32_t kNoId = 0xFFFFFFFF;
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);
    for (const auto &[tag, rights] : {std::pair<uint16_t, uint16_t>{0x01, owner}, {0x04, group}, {0x20, others}}) {
        put(tag, 2);
        put(rights, 2);
        put(kNoId, 4);
    }
    return ::setxattr(folder.c_str(), kDefaultAccessList, bytes.data(), bytes.size(), 0) == 0;
}

// The mode the system gives a new file, as `touch` makes one: 666 less the
// umask, or what the folder's default access list lets (which the umask
// does not narrow).
struct NewFileModeCase {
    const char *label;
    mode_t mask;
    int group_rights;  // of the folder's default list (owner 7, others 5); -1 for none
    mode_t mode;
};
inline constexpr NewFileModeCase kNewFileModes[] = {
    {"umask 022", 022, -1, 0644},
    {"umask 027", 027, -1, 0640},
    {"umask 002", 002, -1, 0664},
    {"umask 077", 077, -1, 0600},
    {"a default list letting the group write, umask 022", 022, 7, 0664},
    {"a default list letting the group read, umask 002", 002, 5, 0644},
    {"a default list letting the group nothing, umask 000", 000, 0, 0604},
};
