// A file's POSIX access list as the system stores it (the extended
// attribute "system.posix_acl_access"), read, made and given in one place,
// and the kernel's judgment of a right by it.
//
// A file without an access list has the one its mode says: its owner's,
// group's and others' entries. So every unit that reasons about who may
// open a file (a holder of a lock, lock_holders.h; the readers of a copy,
// copy_readers.h; the writers whom a hold's claim lets in, hold_claim.h)
// reasons about one list, judged as the kernel judges an opening: the
// owner's entry for the owner; a named user's, under the mask; else the
// groups', one of which must grant every right asked, under the mask (a
// member of a group that grants it not is refused, whatever the others
// may); else the others'. A process that may override file permissions
// (CAP_DAC_OVERRIDE, root) has every right.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace engine {

constexpr const char *kAccessListAttribute = "system.posix_acl_access";

// The tags of the entries, in the order the system keeps them.
enum AccessTag : std::uint16_t {
    kOwnerEntry = 0x01,
    kUserEntry = 0x02,
    kGroupOwnerEntry = 0x04,
    kGroupEntry = 0x08,
    kMaskEntry = 0x10,
    kOtherEntry = 0x20,
};
constexpr std::uint16_t kReadRight = 4;
constexpr std::uint16_t kWriteRight = 2;
constexpr std::uint16_t kSearchRight = 1;  // of a folder; run, of a file
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

struct AccessEntry {
    std::uint16_t tag = 0;
    std::uint16_t rights = 0;
    std::uint32_t id = kNoId;  // the user or group of a named entry
    bool operator==(const AccessEntry &) const = default;
};
using AccessList = std::vector<AccessEntry>;

// True for the entries that the mask bounds: named users, and groups.
bool in_group_class(std::uint16_t tag);

// The list the mode says: the owner's, group's and others' entries.
AccessList mode_access_list(mode_t mode);
// The open file's own list; empty when it has none or it cannot be read.
// A folder opened as a place only (O_PATH) is read through its descriptor's
// name in /proc.
AccessList own_access_list(int fd);
// The open file's own list, else the one its mode says.
AccessList access_list_of(int fd, mode_t mode);
// True when the list says no more than a mode can: no named entry, no mask.
bool said_by_mode(const AccessList &list);
// The mode of the list's owner's, group's and others' entries (its named
// entries and mask left out): the rights a file keeps where it can keep no
// list.
mode_t mode_of(const AccessList &list);

// Puts the list in the order the system keeps, a mask after the group
// class where it has named entries (the rights of that class, when it has
// none yet).
void put_in_order(AccessList &list);
// Gives the open file the list; false with errno set (EOPNOTSUPP or
// ENOTSUP where the file system keeps no access lists).
bool give_access_list(int fd, const AccessList &list);

// Who opens a file: the process's file-system user and groups.
struct Credentials {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups{};
    bool overrides_permissions = false;  // CAP_DAC_OVERRIDE
};
bool in_group(const Credentials &who, gid_t group);

// Whether the list of a file owned by `owner` and `group` lets `who` have
// every right of `rights` (kReadRight, kWriteRight, kSearchRight or'ed),
// as the kernel judges it.
bool list_grants(const Credentials &who, uid_t owner, gid_t group, const AccessList &list, std::uint16_t rights);

// The credentials of the user `user` as the system's user and group
// databases give them (no override); false when the user is not known.
bool credentials_of_user(uid_t user, Credentials &who);
// This process's own.
Credentials own_credentials();

}  // namespace engine
