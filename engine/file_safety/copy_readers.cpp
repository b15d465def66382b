#include "copy_readers.h"

#include <unistd.h>

#include <cstdint>

#include "access_list.h"

namespace engine {
namespace {

// Adds `rights` to the entry of that tag and id, made when there is none.
void grant(AccessList &list, uint16_t tag, uint32_t id, uint16_t rights) {
    for (AccessEntry &entry : list) {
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
AccessList reading_list(const AccessList &file_list, const struct stat &old, gid_t copy_group) {
    uint16_t mask = 7;
    for (const AccessEntry &entry : file_list)
        if (entry.tag == kMaskEntry) mask = entry.rights;
    AccessList list;
    uint16_t file_group_rights = 0;
    for (AccessEntry entry : file_list) {
        if (entry.tag == kMaskEntry) continue;
        entry.rights &= static_cast<uint16_t>(~kWriteRight & (in_group_class(entry.tag) ? mask : 7));
        if (entry.tag == kGroupOwnerEntry && copy_group != old.st_gid) {
            file_group_rights = entry.rights;
            entry.rights = 0;
        }
        list.push_back(entry);
    }
    if (copy_group != old.st_gid) grant(list, kGroupEntry, old.st_gid, file_group_rights);
    if (old.st_uid == ::geteuid())
        grant(list, kOwnerEntry, kNoId, kReadRight);
    else
        grant(list, kUserEntry, old.st_uid, kReadRight);
    uint16_t given = 0;
    for (const AccessEntry &entry : list)
        if (in_group_class(entry.tag)) given |= entry.rights;
    list.push_back({kMaskEntry, given, kNoId});
    put_in_order(list);
    return list;
}

// Whether the user is a member of the group (by the user's own group or the
// group's list of members).
bool member_of(uid_t user, gid_t group) {
    Credentials who;
    return credentials_of_user(user, who) && in_group(who, group);
}

}  // namespace

bool open_copy_to_readers(int copy, int file, const struct stat &old) {
    if (::fchown(copy, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not a member of the file's group: the list names that group.
    }
    struct stat made {};
    if (::fstat(copy, &made) != 0) return false;
    if (give_access_list(copy, reading_list(access_list_of(file, old.st_mode), old, made.st_gid))) return true;
    // No access lists here: the mode alone, without write bits, and
    // without the group's rights where the copy has another group.
    const bool same_group = made.st_gid == old.st_gid;
    const mode_t mode = old.st_mode & (same_group ? 0555 : 0505);
    if (::fchmod(copy, mode) != 0) return false;
    if (old.st_uid == ::geteuid()) return (mode & 0400) != 0;
    return (mode & 0004) != 0 || ((mode & 0040) != 0 && member_of(old.st_uid, old.st_gid));
}

}  // namespace engine
