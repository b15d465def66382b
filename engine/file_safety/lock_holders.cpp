#include "lock_holders.h"

#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/shown_name.h"
#include "common/user_name.h"
#include "file_identity.h"

namespace engine {
namespace {

// The entries of a POSIX access list as the system stores it in the
// attribute "system.posix_acl_access": a version, then (tag, permissions,
// id) each, in the order of their tags.
constexpr const char *kAccessList = "system.posix_acl_access";
constexpr std::uint32_t kAccessListVersion = 2;
enum AccessTag : std::uint16_t {
    kUserObject = 0x01,
    kUser = 0x02,
    kGroupObject = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20,
};
constexpr std::uint16_t kWriteRight = 2;
// CAP_DAC_OVERRIDE, as a bit of a process's effective capabilities.
constexpr unsigned kOverridesPermissions = 1;

struct AccessEntry {
    std::uint16_t tag = 0;
    std::uint16_t rights = 0;
    std::uint32_t id = 0;
};

bool in_group(const Credentials &who, gid_t group) {
    return who.group == group || std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

// The access list of the open file; false when it has none (or it cannot
// be read: the mode alone then says).
bool access_list_of(int fd, std::vector<AccessEntry> &entries) {
    const ssize_t room = ::fgetxattr(fd, kAccessList, nullptr, 0);
    if (room < 4) return false;
    std::vector<char> list(static_cast<std::size_t>(room));
    const char *bytes = list.data();
    const ssize_t size = ::fgetxattr(fd, kAccessList, list.data(), list.size());
    if (size < 4 || (size - 4) % 8 != 0) return false;
    std::uint32_t version = 0;
    std::memcpy(&version, bytes, 4);
    if (version != kAccessListVersion) return false;
    for (ssize_t at = 4; at < size; at += 8) {
        AccessEntry e;
        std::memcpy(&e.tag, bytes + at, 2);
        std::memcpy(&e.rights, bytes + at + 2, 2);
        std::memcpy(&e.id, bytes + at + 4, 4);
        entries.push_back(e);
    }
    return !entries.empty();
}

// The kernel's reading of an access list for a write: the owner's entry;
// else a named user's, under the mask; else the groups', one of which
// must grant it, under the mask; else the others'.
bool list_lets_write(const Credentials &who, const struct stat &st, const std::vector<AccessEntry> &entries) {
    std::uint16_t mask = 0xFFFF;
    for (const AccessEntry &e : entries)
        if (e.tag == kMask) mask = e.rights;
    bool in_a_group = false;
    for (const AccessEntry &e : entries) {
        switch (e.tag) {
            case kUserObject:
                if (who.user == st.st_uid) return (e.rights & kWriteRight) != 0;
                break;
            case kUser:
                if (who.user == e.id) return (e.rights & mask & kWriteRight) != 0;
                break;
            case kGroupObject:
            case kGroup:
                if (in_group(who, e.tag == kGroupObject ? st.st_gid : static_cast<gid_t>(e.id))) {
                    in_a_group = true;
                    if ((e.rights & kWriteRight) != 0) return (mask & kWriteRight) != 0;
                }
                break;
            case kOther:
                return !in_a_group && (e.rights & kWriteRight) != 0;
            default:
                break;
        }
    }
    return false;
}

// The credentials of the process `pid` as its status tells them; false
// when it cannot be read.
bool credentials_of(pid_t pid, Credentials &who) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) return false;
    bool users = false, groups = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "Uid:" || key == "Gid:") {
            // Real, effective, saved and file-system ids: the last judges a
            // file's opening.
            unsigned long id = 0;
            int read = 0;
            while (read < 4 && fields >> id) ++read;
            if (read != 4) return false;
            (key == "Uid:" ? who.user : who.group) = static_cast<uid_t>(id);
            (key == "Uid:" ? users : groups) = true;
        } else if (key == "Groups:") {
            for (unsigned long id = 0; fields >> id;) who.groups.push_back(static_cast<gid_t>(id));
        } else if (key == "CapEff:") {
            unsigned long long bits = 0;
            fields >> std::hex >> bits;
            who.overrides_permissions = ((bits >> kOverridesPermissions) & 1) != 0;
        }
    }
    return users && groups;
}

}  // namespace

bool may_write(const Credentials &who, int fd, const struct stat &st) {
    if (who.overrides_permissions) return true;
    std::vector<AccessEntry> entries;
    if (access_list_of(fd, entries)) return list_lets_write(who, st, entries);
    if (who.user == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
    if (in_group(who, st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

std::vector<LockHolder> flock_holders(int fd) {
    std::vector<LockHolder> holders;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return holders;
    // The file as the list names it: its device's numbers and its inode.
    const FileIdentity identity = identity_of(st);
    char file[64];
    std::snprintf(file,
                  sizeof file,
                  "%02x:%02x:%llu",
                  ::major(identity.device),
                  ::minor(identity.device),
                  static_cast<unsigned long long>(identity.inode));
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; a waiter's line
    // has "->" after its number.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, place;
        long long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> access >> pid >> place) || place != file) continue;
        // A process is one holder, however many of its descriptors hold
        // the file, and the list, read while it changes, may repeat a line.
        if (std::any_of(holders.begin(), holders.end(), [&](const LockHolder &h) { return h.pid == pid; })) continue;
        LockHolder holder{.pid = static_cast<pid_t>(pid)};
        Credentials who;
        if (pid > 0 && credentials_of(holder.pid, who)) {
            holder.known = true;
            holder.user = who.user;
            holder.may_write = may_write(who, fd, st);
        }
        holders.push_back(holder);
    }
    return holders;
}

bool held_by_readers_only(const std::vector<LockHolder> &holders) {
    return !holders.empty() &&
           std::none_of(holders.begin(), holders.end(), [](const LockHolder &h) { return h.may_write; });
}

NamedHolder named_holder(const std::vector<LockHolder> &holders) {
    const auto first = std::find_if(holders.begin(), holders.end(), [](const LockHolder &h) { return h.known; });
    if (first == holders.end()) return {};
    return {.user = user_name(first->user), .pid = first->pid, .more = holders.size() - 1};
}

std::string holders_text(const NamedHolder &holder) {
    if (!holder.known()) return {};
    std::string text = shown_name(holder.user) + ", process " + std::to_string(holder.pid);
    if (holder.more > 0) text += " and " + std::to_string(holder.more) + " more";
    return text;
}

}  // namespace engine
