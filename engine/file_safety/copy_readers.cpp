#include "copy_readers.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

constexpr const char *kAccessList = "system.posix_acl_access";

// An entry of an access list as the system stores it: version 2, then each
// entry's tag, rights and id, little-endian.
constexpr uint32_t kListVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
enum Tag : uint16_t {
    kOwnerTag = 0x01,
    kUserTag = 0x02,
    kGroupOwnerTag = 0x04,
    kGroupTag = 0x08,
    kMaskTag = 0x10,
    kOtherTag = 0x20
};
constexpr uint16_t kRead = 4;
constexpr uint16_t kWrite = 2;
constexpr uint32_t kNoId = 0xFFFFFFFF;

struct Entry {
    uint16_t tag;
    uint16_t rights;
    uint32_t id;
};

bool in_group_class(uint16_t tag) { return tag == kUserTag || tag == kGroupOwnerTag || tag == kGroupTag; }

uint32_t little_endian(const unsigned char *bytes, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The file's own access list, or the one its mode says where it has none
// (or it cannot be read: the mode then says the rights).
std::vector<Entry> list_of(int file, mode_t mode) {
    const std::vector<Entry> of_mode = {{kOwnerTag, static_cast<uint16_t>(mode >> 6 & 7), kNoId},
                                        {kGroupOwnerTag, static_cast<uint16_t>(mode >> 3 & 7), kNoId},
                                        {kOtherTag, static_cast<uint16_t>(mode & 7), kNoId}};
    std::vector<unsigned char> bytes;
    ssize_t size = -1;
    for (int tries = 0; tries < 4 && size < 0; ++tries) {
        const ssize_t room = ::fgetxattr(file, kAccessList, nullptr, 0);
        if (room < 0) break;
        bytes.resize(static_cast<std::size_t>(room));
        size = ::fgetxattr(file, kAccessList, bytes.data(), bytes.size());
    }
    if (size < static_cast<ssize_t>(kHeaderSize) || (static_cast<std::size_t>(size) - kHeaderSize) % kEntrySize != 0 ||
        little_endian(bytes.data(), 4) != kListVersion)
        return of_mode;
    std::vector<Entry> list;
    for (std::size_t at = kHeaderSize; at < static_cast<std::size_t>(size); at += kEntrySize)
        list.push_back({static_cast<uint16_t>(little_endian(&bytes[at], 2)),
                        static_cast<uint16_t>(little_endian(&bytes[at + 2], 2)),
                        little_endian(&bytes[at + 4], 4)});
    return list;
}

// Adds `rights` to the entry of that tag and id, made when there is none.
void grant(std::vector<Entry> &list, uint16_t tag, uint32_t id, uint16_t rights) {
    for (Entry &entry : list) {
        if (entry.tag != tag || entry.id != id) continue;
        entry.rights |= rights;
        return;
    }
    list.push_back({tag, rights, id});
}

// The file's list for its copy: no write rights, the rights of the group
// class as the file's mask let them through, the file's group named where
// the copy has another, and the owner let in to read; a mask of the rights
// given, and the order the system keeps.
std::vector<Entry> reading_list(const std::vector<Entry> &file_list, const struct stat &old, gid_t copy_group) {
    uint16_t mask = 7;
    for (const Entry &entry : file_list)
        if (entry.tag == kMaskTag) mask = entry.rights;
    std::vector<Entry> list;
    uint16_t file_group_rights = 0;
    for (Entry entry : file_list) {
        if (entry.tag == kMaskTag) continue;
        entry.rights &= static_cast<uint16_t>(~kWrite & (in_group_class(entry.tag) ? mask : 7));
        if (entry.tag == kGroupOwnerTag && copy_group != old.st_gid) {
            file_group_rights = entry.rights;
            entry.rights = 0;
        }
        list.push_back(entry);
    }
    if (copy_group != old.st_gid) grant(list, kGroupTag, old.st_gid, file_group_rights);
    if (old.st_uid == ::geteuid())
        grant(list, kOwnerTag, kNoId, kRead);
    else
        grant(list, kUserTag, old.st_uid, kRead);
    uint16_t given = 0;
    for (const Entry &entry : list)
        if (in_group_class(entry.tag)) given |= entry.rights;
    list.push_back({kMaskTag, given, kNoId});
    std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    return list;
}

bool give_list(int copy, const std::vector<Entry> &list) {
    std::vector<unsigned char> bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(kListVersion, 4);
    for (const Entry &entry : list) {
        put(entry.tag, 2);
        put(entry.rights, 2);
        put(entry.id, 4);
    }
    return ::fsetxattr(copy, kAccessList, bytes.data(), bytes.size(), 0) == 0;
}

// Whether the user is a member of the group (by the user's own group or the
// group's list of members).
bool member_of(uid_t user, gid_t group) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return std::find(groups.begin(), groups.end(), group) != groups.end();
        }
        if (count <= static_cast<int>(groups.size())) return false;
        groups.resize(static_cast<std::size_t>(count));
    }
}

}  // namespace

bool open_copy_to_readers(int copy, int file, const struct stat &old) {
    if (::fchown(copy, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not a member of the file's group: the list names that group.
    }
    struct stat made {};
    if (::fstat(copy, &made) != 0) return false;
    if (give_list(copy, reading_list(list_of(file, old.st_mode), old, made.st_gid))) return true;
    // No access lists here: the mode alone, without write bits, and
    // without the group's rights where the copy has another group.
    const bool same_group = made.st_gid == old.st_gid;
    const mode_t mode = old.st_mode & (same_group ? 0555 : 0505);
    if (::fchmod(copy, mode) != 0) return false;
    if (old.st_uid == ::geteuid()) return (mode & 0400) != 0;
    return (mode & 0004) != 0 || ((mode & 0040) != 0 && member_of(old.st_uid, old.st_gid));
}

}  // namespace engine
