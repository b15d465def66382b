#include "hold_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "common/shown_name.h"
#include "common/user_name.h"
#include "ending_signals.h"
#include "entered_files.h"
#include "file_identity.h"
#include "path_parts.h"

namespace engine {
namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
// The end of a claim's name, after the file's name.
constexpr std::string_view kClaimEnding = ".veldra-hold";
constexpr std::uint16_t kOpenRights = kReadRight | kWriteRight;
// The most groups that a claim's judgment weighs together: every set of
// them is tried, so a claim whose rights and writers name more groups than
// that (a list no hold makes) is taken for open to others.
constexpr std::size_t kGroupsJudged = 12;

ClaimObstacle obstacle_of(mode_t mode) {
    if (S_ISLNK(mode)) return ClaimObstacle::kLink;
    if (S_ISDIR(mode)) return ClaimObstacle::kFolder;
    if (S_ISFIFO(mode)) return ClaimObstacle::kPipe;
    return S_ISREG(mode) ? ClaimObstacle::kNone : ClaimObstacle::kOtherKind;
}

// Whether the entry of `list` (whose mask is `mask`) gives every right of
// `need`.
bool gives(const AccessEntry &e, std::uint16_t mask, std::uint16_t need) {
    const std::uint16_t rights = in_group_class(e.tag) ? e.rights & mask : e.rights;
    return (rights & need) == need;
}

std::uint16_t mask_of(const AccessList &list) {
    for (const AccessEntry &e : list)
        if (e.tag == kMaskEntry) return e.rights;
    return 7;
}

// Adds the entry, or its rights to the entry of that tag and id: a user in
// two groups that a list names is let in by either.
void add(AccessList &list, std::uint16_t tag, std::uint32_t id, std::uint16_t rights) {
    for (AccessEntry &e : list)
        if (e.tag == tag && e.id == id) {
            e.rights |= rights;
            return;
        }
    list.push_back({tag, rights, id});
}

// The credentials of the claim's owner: this process's, or those the
// system's databases give; false for a user it does not know.
bool owner_credentials(uid_t owner, Credentials &who) {
    if (owner == ::geteuid()) {
        who = own_credentials();
        return true;
    }
    return credentials_of_user(owner, who);
}

// A user or group that no list names, for the judgment's anyone else.
template <typename Id>
Id unnamed(const std::vector<Id> &named) {
    Id id = static_cast<Id>(0x7FFFFFF0);
    while (std::find(named.begin(), named.end(), id) != named.end()) --id;
    return id;
}

// True when the claim's rights let in no one whom `writers` do not:
// every user that any of the lists names, and anyone else, each with every
// set of the groups they name, is tried; the claim's owner with her own
// groups, and root, are writers.
bool lets_in_writers_only(const struct stat &claim, const AccessList &rights, const NameWriters &writers) {
    std::vector<uid_t> users = {writers.folder.st_uid};
    std::vector<gid_t> groups = {claim.st_gid, writers.folder.st_gid};
    if (writers.file_there) {
        users.push_back(writers.file.st_uid);
        groups.push_back(writers.file.st_gid);
    }
    for (const AccessList *list : {&rights, &writers.file_list, &writers.folder_list})
        for (const AccessEntry &e : *list) {
            if (e.tag == kUserEntry) users.push_back(static_cast<uid_t>(e.id));
            if (e.tag == kGroupEntry) groups.push_back(static_cast<gid_t>(e.id));
        }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    if (groups.size() > kGroupsJudged) return false;
    const gid_t own_group = unnamed(groups);
    users.push_back(unnamed(users));
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    for (const uid_t user : users) {
        if (user == claim.st_uid || user == 0) continue;
        for (std::uint32_t set = 0; set < (1u << groups.size()); ++set) {
            Credentials who{.user = user, .group = own_group};
            for (std::size_t g = 0; g < groups.size(); ++g)
                if ((set >> g & 1) != 0) who.groups.push_back(groups[g]);
            const bool opens = list_grants(who, claim.st_uid, claim.st_gid, rights, kReadRight) ||
                               list_grants(who, claim.st_uid, claim.st_gid, rights, kWriteRight);
            if (opens && !writers.may(who)) return false;
        }
    }
    return true;
}

// What an existing claim that cannot be opened is, by its status alone.
ClaimObstacle judge_unopened(const struct stat &claim, const NameWriters &writers) {
    if (claim.st_nlink != 1) return ClaimObstacle::kLinked;
    Credentials owner;
    if (claim.st_uid != 0 && !(owner_credentials(claim.st_uid, owner) && writers.may(owner)))
        return ClaimObstacle::kNoWriters;
    return ClaimObstacle::kNone;
}

// Gives the claim made as `fd` the rights of `writers`: the group of the
// file (or folder) where this user may give it, then the list, or the mode
// alone where the file system keeps no lists. False with errno set.
bool give_rights(int fd, const NameWriters &writers) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    const gid_t source_group = writers.file_there ? writers.file.st_gid : writers.folder.st_gid;
    gid_t group = made.st_gid;
    if (group != source_group && ::fchown(fd, static_cast<uid_t>(-1), source_group) == 0) group = source_group;
    const AccessList rights = claim_rights(writers, made.st_uid, group);
    if (!said_by_mode(rights)) {
        if (give_access_list(fd, rights)) return true;
        if (errno != EOPNOTSUPP && errno != ENOTSUP) return false;
    } else if (::fremovexattr(fd, kAccessListAttribute) != 0 && errno != ENODATA && errno != EOPNOTSUPP &&
               errno != ENOTSUP) {
        // One taken from the folder's default list, which named others.
        return false;
    }
    return ::fchmod(fd, mode_of(rights)) == 0;
}

// Locks the claim made as `fd`, which no one else can have locked yet.
int lock_made(int fd, int locks_fail) {
    if (locks_fail != 0) return locks_fail;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

ClaimOpening failed(int error) { return {.result = ClaimOpening::kFailed, .error = error}; }

// The outcome of a claim that could not be made: another process made one
// meanwhile (try again), the folder takes none, or the system's reason.
ClaimOpening not_made(int error) {
    switch (error) {
        case EEXIST:
            return {.result = ClaimOpening::kGone};
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
            return {.result = ClaimOpening::kNothing};
        default:
            return failed(error);
    }
}

ClaimOpening made(int fd, int slot) {
    struct stat st {};
    ::fstat(fd, &st);
    return {.result = ClaimOpening::kOpened, .fd = fd, .made = true, .slot = slot, .file = identity_of(st)};
}

// Makes, through an unnamed file, the claim locked with its rights before
// it has a name; -2 (errno set) where the system makes no unnamed files
// here or cannot name one.
ClaimOpening make_unnamed(int folder, const std::string &claim, const NameWriters &writers, int locks_fail,
                          bool &unsupported) {
    unsupported = false;
    const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return not_made(errno);
    }
    if (!give_rights(fd, writers)) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    if (const int error = lock_made(fd, locks_fail); error != 0) {
        ::close(fd);
        return failed(error);
    }
    const std::string by_name = "/proc/self/fd/" + std::to_string(fd);
    int error = 0;
    int slot = -1;
    {
        const EndingSignalsDeferredStep deferred;
        if (::linkat(AT_FDCWD, by_name.c_str(), folder, claim.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            (errno != ENOENT || ::linkat(fd, "", folder, claim.c_str(), AT_EMPTY_PATH) != 0))
            error = errno;
        else
            slot = enter_temporary_at(folder, claim);
    }
    if (error == 0) return made(fd, slot);
    ::close(fd);
    // No /proc, and no right to name an open file otherwise.
    unsupported = error == ENOENT || error == EPERM;
    return not_made(error);
}

// Makes the claim by an exclusive creation, then locks it and gives it its
// rights: for the moment between, only its maker may open it.
ClaimOpening make_named(int folder, const std::string &claim, const NameWriters &writers, int locks_fail) {
    int fd = -1;
    int slot = -1;
    int error = 0;
    {
        const EndingSignalsDeferredStep deferred;
        fd = ::openat(folder, claim.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
        error = errno;
        if (fd >= 0) slot = enter_temporary_at(folder, claim);
    }
    if (fd < 0) return not_made(error);
    ClaimOpening opening = made(fd, slot);
    error = lock_made(fd, locks_fail);
    if (error == 0 && !give_rights(fd, writers)) error = errno;
    if (error == 0) return opening;
    drop_claim(fd, folder, claim, opening.file, slot);
    return failed(error);
}

ClaimOpening in_the_way(ClaimObstacle obstacle, const struct stat &claim, const NameWriters &writers) {
    const uid_t user = ::geteuid();
    const bool sticky = (writers.folder.st_mode & S_ISVTX) != 0;
    return {.result = ClaimOpening::kInTheWay,
            .obstacle = obstacle,
            .owner = claim.st_uid,
            .ask_owner = user != 0 && sticky && writers.folder.st_uid != user && claim.st_uid != user};
}

}  // namespace

bool NameWriters::may_write_file(const Credentials &who) const {
    return file_there && list_grants(who, file.st_uid, file.st_gid, file_list, kWriteRight);
}

bool NameWriters::may_make(const Credentials &who) const {
    return list_grants(who, folder.st_uid, folder.st_gid, folder_list, kWriteRight | kSearchRight);
}

bool NameWriters::may(const Credentials &who) const {
    return may_write_file(who) || ((!file_there || (folder.st_mode & S_ISVTX) == 0) && may_make(who));
}

NameWriters name_writers(int folder, int file_fd) {
    NameWriters writers;
    if (file_fd >= 0 && ::fstat(file_fd, &writers.file) == 0) {
        writers.file_there = true;
        writers.file_list = access_list_of(file_fd, writers.file.st_mode);
    }
    if (::fstat(folder, &writers.folder) == 0) writers.folder_list = access_list_of(folder, writers.folder.st_mode);
    return writers;
}

AccessList claim_rights(const NameWriters &writers, uid_t maker, gid_t group) {
    const bool there = writers.file_there;
    if (!there && (writers.folder.st_mode & S_ISVTX) != 0) return mode_access_list(0600);
    const struct stat &source = there ? writers.file : writers.folder;
    const AccessList &list = there ? writers.file_list : writers.folder_list;
    const std::uint16_t need = there ? kWriteRight : kWriteRight | kSearchRight;
    const std::uint16_t mask = mask_of(list);
    const auto rights = [&](const AccessEntry &e) { return gives(e, mask, need) ? kOpenRights : std::uint16_t{0}; };
    AccessList claim = {{kOwnerEntry, kOpenRights, kNoId}};
    bool others_write = false;
    bool every_group_writes = true;
    bool group_named = false;
    for (const AccessEntry &e : list) {
        switch (e.tag) {
            case kOwnerEntry:
                if (source.st_uid != maker) add(claim, kUserEntry, source.st_uid, rights(e));
                break;
            case kUserEntry:
                // The owner's own entry comes first for the owner.
                if (e.id != maker && e.id != source.st_uid) add(claim, kUserEntry, e.id, rights(e));
                break;
            case kGroupOwnerEntry:
            case kGroupEntry: {
                const gid_t id = e.tag == kGroupOwnerEntry ? source.st_gid : static_cast<gid_t>(e.id);
                every_group_writes = every_group_writes && rights(e) != 0;
                if (id == group) {
                    add(claim, kGroupOwnerEntry, kNoId, rights(e));
                    group_named = true;
                } else {
                    add(claim, kGroupEntry, id, rights(e));
                }
                break;
            }
            case kOtherEntry:
                others_write = rights(e) != 0;
                add(claim, kOtherEntry, kNoId, rights(e));
                break;
            default:
                break;
        }
    }
    // A group of the claim's own that the file does not name: its members
    // may write the file only as anyone else may, where no group of the
    // file keeps a member out.
    if (!group_named) add(claim, kGroupOwnerEntry, kNoId, others_write && every_group_writes ? kOpenRights : 0);
    if (std::none_of(claim.begin(), claim.end(), [](const AccessEntry &e) { return e.tag == kOtherEntry; }))
        claim.push_back({kOtherEntry, 0, kNoId});
    put_in_order(claim);
    return claim;
}

ClaimObstacle judge_claim(const struct stat &claim, const AccessList &rights, const NameWriters &writers) {
    if (const ClaimObstacle kind = obstacle_of(claim.st_mode); kind != ClaimObstacle::kNone) return kind;
    if (const ClaimObstacle owner = judge_unopened(claim, writers); owner != ClaimObstacle::kNone) return owner;
    return lets_in_writers_only(claim, rights, writers) ? ClaimObstacle::kNone : ClaimObstacle::kOpen;
}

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

std::string claim_obstacle_reason(const std::string &claim, ClaimObstacle obstacle, uid_t owner, bool ask_owner) {
    const std::string whose = shown_name(user_name(owner));
    std::string reason(1, '"');
    reason += shown_name(own_name(claim));
    reason += "\" beside it ";
    std::string way = "remove or rename it";
    if (ask_owner) {
        way = "ask ";
        way += whose;
        way += " to remove it";
    }
    if (obstacle == ClaimObstacle::kClosed) {
        reason += "(" + whose;
        reason += "'s) is a claim this user may not open, and no command holds it: ";
        return reason + way;
    }
    const char *what = "a file open to users who may not write it";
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
        case ClaimObstacle::kLinked:
            what = "a file of more than one link";
            break;
        case ClaimObstacle::kNoWriters:
            what = "a file of a user who may not write it";
            break;
        case ClaimObstacle::kNone:
        case ClaimObstacle::kOpen:
        case ClaimObstacle::kClosed:
            break;
    }
    reason += "is ";
    reason += what;
    reason += " (" + whose;
    reason += "'s), not this program's claim: ";
    return reason + way;
}

ClaimOpening open_claim_at(int folder, const std::string &claim, const NameWriters &writers, int locks_fail) {
    for (;;) {
        struct stat there {};
        if (::fstatat(folder, claim.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
            // Nothing there: made here. A folder that is missing or may not
            // be written takes none.
            if (errno != ENOENT) return {.result = ClaimOpening::kNothing};
            bool unsupported = false;
            ClaimOpening made = make_unnamed(folder, claim, writers, locks_fail, unsupported);
            if (unsupported) made = make_named(folder, claim, writers, locks_fail);
            if (made.result == ClaimOpening::kGone) continue;  // another command made it meanwhile
            return made;
        }
        // Neither followed nor opened: opening a device or a pipe may act
        // or wait.
        if (const ClaimObstacle kind = obstacle_of(there.st_mode); kind != ClaimObstacle::kNone)
            return in_the_way(kind, there, writers);
        int fd = ::openat(folder, claim.c_str(), O_RDWR | kOpenFlags);
        if (fd < 0 && errno == EACCES) fd = ::openat(folder, claim.c_str(), O_RDONLY | kOpenFlags);
        if (fd < 0) {
            switch (errno) {
                case EACCES:
                    if (const ClaimObstacle kind = judge_unopened(there, writers); kind != ClaimObstacle::kNone)
                        return in_the_way(kind, there, writers);
                    return {.result = ClaimOpening::kClosed,
                            .file = identity_of(there),
                            .owner = there.st_uid,
                            .ask_owner = in_the_way(ClaimObstacle::kClosed, there, writers).ask_owner};
                case ENOENT:
                    return {.result = ClaimOpening::kGone};
                case ELOOP:
                    return in_the_way(ClaimObstacle::kLink, there, writers);
                case EISDIR:
                    return in_the_way(ClaimObstacle::kFolder, there, writers);
                default:
                    return failed(errno);
            }
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
        if (st.st_nlink == 0) {
            // Its holder removed it while it was opened (a claim goes before
            // its hold is let go): try again.
            ::close(fd);
            continue;
        }
        const ClaimObstacle kind = judge_claim(st, access_list_of(fd, st.st_mode), writers);
        if (kind != ClaimObstacle::kNone) {
            ::close(fd);
            return in_the_way(kind, st, writers);
        }
        return {.result = ClaimOpening::kOpened, .fd = fd, .file = identity_of(st), .owner = st.st_uid};
    }
}

void drop_claim(int fd, int folder, const std::string &claim, const FileIdentity &file, int slot) {
    {
        const EndingSignalsDeferredStep deferred;
        if (folder >= 0) remove_if_still(folder, claim, file);
        release_temporary(slot);
    }
    if (fd >= 0) ::close(fd);
}

}  // namespace engine
