/*
 * Reads, builds, orders and writes a file's POSIX access list as the bytes of its extended
 * attribute, and judges a requested right against it. own_access_list parses what read_attribute
 * fetches, and access_list_of falls back to the mode's three entries when that yields nothing.
 * put_in_order adds a mask and sorts a list before give_access_list writes it back in the same
 * byte layout. list_grants checks the owner, named users, groups and others in that order, and the
 * first class that matches decides; credentials_of_user and own_credentials supply the identity it
 * judges.
 */
#include "access_list.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace engine {
namespace {

// The stored form: a version, then each entry's tag, rights and id,
// little-endian.
constexpr std::uint32_t kListVersion = 2;
constexpr std::size_t kHeaderSize = 4;
// A stored list of three entries is 4 + 3 × 8 = 28 bytes; any size that leaves a remainder after
// the header is refused when read.
constexpr std::size_t kEntrySize = 8;

std::uint32_t little_endian(const unsigned char *bytes, int size) {
    std::uint32_t value = 0;
    // The loop walks from the last byte down, so the bytes 02 00 00 00 give 2: the first byte ends
    // up least significant.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The attribute's bytes, read through the descriptor or, for a place only
// (O_PATH, which the system reads no attribute through), through its name
// in /proc; -1 when there is none.
ssize_t read_attribute(int fd, std::vector<unsigned char> &bytes) {
    const std::string by_name = "/proc/self/fd/" + std::to_string(fd);
    bool place = false;
    for (int tries = 0; tries < 4; ++tries) {
        ssize_t room = place ? ::getxattr(by_name.c_str(), kAccessListAttribute, nullptr, 0)
                             : ::fgetxattr(fd, kAccessListAttribute, nullptr, 0);
        // EBADF from the descriptor means it cannot be read through, so the /proc name is tried
        // instead; the decrement keeps this switch from using up a read attempt.
        if (room < 0 && errno == EBADF && !place) {
            place = true;
            --tries;
            continue;
        }
        if (room < 0) return -1;
        bytes.resize(static_cast<std::size_t>(room));
        // The size can change between asking for it and reading, so the read is repeated, at most
        // four times in all.
        const ssize_t size = place ? ::getxattr(by_name.c_str(), kAccessListAttribute, bytes.data(), bytes.size())
                                   : ::fgetxattr(fd, kAccessListAttribute, bytes.data(), bytes.size());
        if (size >= 0) return size;
        if (errno != ERANGE) return -1;  // grown meanwhile: read again
    }
    return -1;
}

}  // namespace

bool in_group_class(std::uint16_t tag) { return tag == kUserEntry || tag == kGroupOwnerEntry || tag == kGroupEntry; }

AccessList mode_access_list(mode_t mode) {
    // Mode 0754, for example, gives owner 7, group 5 and other 4.
    return {{kOwnerEntry, static_cast<std::uint16_t>(mode >> 6 & 7), kNoId},
            {kGroupOwnerEntry, static_cast<std::uint16_t>(mode >> 3 & 7), kNoId},
            {kOtherEntry, static_cast<std::uint16_t>(mode & 7), kNoId}};
}

AccessList own_access_list(int fd) {
    std::vector<unsigned char> bytes;
    const ssize_t size = read_attribute(fd, bytes);
    // The -1 of an unreadable or missing attribute is also below kHeaderSize, so it too gives the
    // empty list.
    if (size < static_cast<ssize_t>(kHeaderSize) || (static_cast<std::size_t>(size) - kHeaderSize) % kEntrySize != 0 ||
        little_endian(bytes.data(), 4) != kListVersion)
        return {};
    AccessList list;
    for (std::size_t at = kHeaderSize; at < static_cast<std::size_t>(size); at += kEntrySize)
        list.push_back({static_cast<std::uint16_t>(little_endian(&bytes[at], 2)),
                        static_cast<std::uint16_t>(little_endian(&bytes[at + 2], 2)),
                        little_endian(&bytes[at + 4], 4)});
    return list;
}

AccessList access_list_of(int fd, mode_t mode) {
    AccessList list = own_access_list(fd);
    // An attribute that holds only its header parses to an empty list and so also falls back to
    // the mode.
    return list.empty() ? mode_access_list(mode) : list;
}

bool said_by_mode(const AccessList &list) {
    return std::all_of(list.begin(), list.end(), [](const AccessEntry &e) {
        return e.tag == kOwnerEntry || e.tag == kGroupOwnerEntry || e.tag == kOtherEntry;
    });
}

mode_t mode_of(const AccessList &list) {
    mode_t mode = 0;
    for (const AccessEntry &e : list) {
        const mode_t rights = e.rights & 7;
        if (e.tag == kOwnerEntry) mode |= rights << 6;
        if (e.tag == kGroupOwnerEntry) mode |= rights << 3;
        if (e.tag == kOtherEntry) mode |= rights;
    }
    return mode;
}

void put_in_order(AccessList &list) {
    const bool named = !said_by_mode(list);
    const bool masked = std::any_of(list.begin(), list.end(), [](const AccessEntry &e) { return e.tag == kMaskEntry; });
    // The mask is the union of the group class's rights: a group owner with r-x (5) and a named
    // user with rw- (6) give a mask of 7.
    if (named && !masked) {
        std::uint16_t given = 0;
        for (const AccessEntry &e : list)
            if (in_group_class(e.tag)) given |= e.rights;
        list.push_back({kMaskEntry, given, kNoId});
    }
    // The tag values rise in the system's order, so sorting by tag puts the mask after the groups;
    // entries with the same tag are sorted by id, and duplicates are kept.
    std::sort(list.begin(), list.end(), [](const AccessEntry &a, const AccessEntry &b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
}

bool give_access_list(int fd, const AccessList &list) {
    std::vector<unsigned char> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(kListVersion, 4);
    for (const AccessEntry &entry : list) {
        put(entry.tag, 2);
        put(entry.rights, 2);
        put(entry.id, 4);
    }
    return ::fsetxattr(fd, kAccessListAttribute, bytes.data(), bytes.size(), 0) == 0;
}

bool in_group(const Credentials &who, gid_t group) {
    return who.group == group || std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

bool list_grants(const Credentials &who, uid_t owner, gid_t group, const AccessList &list, std::uint16_t rights) {
    if (who.overrides_permissions) return true;
    const auto all = [rights](std::uint16_t given) { return (given & rights) == rights; };
    // With no mask entry, the default of 7 lets the named and group entries through unbounded.
    std::uint16_t mask = 7;
    for (const AccessEntry &e : list)
        if (e.tag == kMaskEntry) mask = e.rights;
    for (const AccessEntry &e : list)
        if (e.tag == kOwnerEntry && who.user == owner) return all(e.rights);
    for (const AccessEntry &e : list)
        if (e.tag == kUserEntry && who.user == e.id) return all(e.rights & mask);
    bool in_a_group = false;
    for (const AccessEntry &e : list) {
        if (e.tag != kGroupOwnerEntry && e.tag != kGroupEntry) continue;
        if (!in_group(who, e.tag == kGroupOwnerEntry ? group : static_cast<gid_t>(e.id))) continue;
        in_a_group = true;
        // A group that grants fewer rights than asked moves the check on to the next group. For
        // example, asking rw (6) with the group owner at r-- (4), a named group at rw- (6) and a
        // mask of r-- (4): the named group grants all, but the mask refuses.
        if (all(e.rights)) return all(mask);
    }
    // A member of some group is never judged by the others' entry.
    if (in_a_group) return false;
    for (const AccessEntry &e : list)
        if (e.tag == kOtherEntry) return all(e.rights);
    return false;
}

bool credentials_of_user(uid_t user, Credentials &who) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            break;
        }
        // getgrouplist sets count to the number it needs; a count that is no larger would loop
        // forever, so it fails instead.
        if (count <= static_cast<int>(groups.size())) return false;
        groups.resize(static_cast<std::size_t>(count));
    }
    // Only uid 0 is given the override, whatever its capabilities.
    who = {.user = user, .group = found->pw_gid, .groups = std::move(groups), .overrides_permissions = user == 0};
    return true;
}

Credentials own_credentials() {
    Credentials who{.user = ::geteuid(), .group = ::getegid(), .overrides_permissions = ::geteuid() == 0};
    // Called with a size of 0, getgroups only returns the count; the second call may return fewer
    // groups, and the list shrinks to what it got.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        who.groups.resize(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, who.groups.data());
        who.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return who;
}

}  // namespace engine
