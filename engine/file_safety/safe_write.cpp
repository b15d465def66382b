#include "safe_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "common/shown_name.h"
#include "common/system_reason.h"
#include "file_identity.h"
#include "folder_sync.h"
#include "left_behind.h"
#include "path_parts.h"
#include "sparse_copy.h"
#include "temporary_files.h"

namespace engine {
namespace {

// The mode a new file is made with: the system narrows it as it narrows
// any new file (the umask, or the folder's default access list).
constexpr mode_t kNewFileMode = 0666;
// A replacement's until it is given the old file's mode and access list.
constexpr mode_t kReplacementMode = 0600;

WriteStart refused(WriteRefusal refusal, ShownText why) { return {.refusal = refusal, .why = std::move(why)}; }
WriteStart refused(WriteRefusal refusal, std::string_view why) { return refused(refusal, ShownText(why)); }

// The folder that holds the file, as an absolute path where it can be
// told, for messages.
std::string folder_of(const std::string &path) {
    const std::string folder = parent_folder(path);
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? resolved : folder;
}

// Why the temporary file cannot be made in `folder` (which a link of
// another user's may have named: shown as shown_name shows a name).
ShownText cannot_make_in(const std::string &folder, int error) {
    return "the temporary file beside it cannot be made in the folder " + shown_name(folder) + ": " +
           system_reason(error);
}

// True when the file `reached` is one of the inputs, as the command opens
// them (links followed).
bool one_of(const struct stat &reached, const std::vector<std::string> &inputs) {
    for (const std::string &input : inputs) {
        struct stat st {};
        if (!input.empty() && ::stat(input.c_str(), &st) == 0 && same_file(st, reached)) return true;
    }
    return false;
}

}  // namespace

SafeWrite::~SafeWrite() { discard(); }

WriteStart SafeWrite::begin(const std::string &name, const std::vector<std::string> &inputs, bool from_old_content,
                            const WalkStart &from) {
    discard();
    left_behind_.clear();
    resolved_ = resolve_name(name, from);
    if (resolved_.error != 0) return refused(WriteRefusal::kOther, resolved_.reason());
    if (resolved_.folder() < 0)
        return refused(WriteRefusal::kOther, cannot_make_in(resolved_.unreached(), resolved_.folder_error()));
    WriteStart start = examine_and_hold(inputs);
    if (start.ok()) start = make_temporary(from_old_content);
    if (!start.ok()) discard();
    return start;
}

WriteStart SafeWrite::examine_and_hold(const std::vector<std::string> &inputs) {
    // Judged before the hold, so that a refused file is not waited for.
    if (WriteStart judged = examine(inputs); !judged.ok()) return judged;
    between_write_steps();
    const HoldOutcome held = hold_.take_at(resolved_.folder(), resolved_.leaf(), resolved_.path());
    switch (held) {
        case HoldOutcome::kHeld:
            break;
        case HoldOutcome::kStopped:
            return refused(WriteRefusal::kStopped, hold_refusal_reason(held, hold_));
        case HoldOutcome::kInUse:
            return refused(WriteRefusal::kInUse, hold_refusal_reason(held, hold_));
        case HoldOutcome::kFailed:
            return {.refusal = WriteRefusal::kLockFailed,
                    .why = ShownText(hold_refusal_reason(held, hold_)),
                    .hold_reason = hold_.reason()};
    }
    // Judged again once held: another command may have replaced it.
    return examine(inputs);
}

WriteStart SafeWrite::examine(const std::vector<std::string> &inputs) {
    exists_ = false;
    if (::fstatat(resolved_.folder(), resolved_.leaf().c_str(), &old_, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? WriteStart{} : refused(WriteRefusal::kOther, system_reason(errno));
    // A link put in the name's place since the walk is no file of the
    // write's: the rename replaces it.
    if (S_ISLNK(old_.st_mode)) return {};
    exists_ = true;
    if (one_of(old_, inputs)) return refused(WriteRefusal::kInput, "it is also an input of the command");
    // The rename would put a regular file in the place of a folder, a pipe
    // or a device; a file without write bits would be overwritten where
    // write bits are not checked (as root).
    if (S_ISDIR(old_.st_mode)) return refused(WriteRefusal::kOther, system_reason(EISDIR));
    if (!S_ISREG(old_.st_mode)) return refused(WriteRefusal::kOther, "it is not a regular file");
    if ((old_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return refused(WriteRefusal::kReadOnly, "it is read-only");
    return {};
}

WriteStart SafeWrite::make_temporary(bool from_old_content) {
    const int folder = resolved_.folder();
    const std::string &leaf = resolved_.leaf();
    // The old content to start from, read from the file examined.
    int old_fd = -1;
    if (from_old_content && exists_) {
        old_fd = ::openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (old_fd < 0) return refused(WriteRefusal::kOther, system_reason(errno));
        struct stat opened {};
        if (::fstat(old_fd, &opened) != 0 || !same_file(opened, old_)) {
            ::close(old_fd);
            return refused(WriteRefusal::kOther, "it was replaced by another file meanwhile");
        }
    }
    const auto failed = [&](const ShownText &why) {
        if (old_fd >= 0) ::close(old_fd);
        return refused(WriteRefusal::kOther, why);
    };
    between_write_steps();
    fd_ = create_temporary_at(folder, leaf, temporary_, slot_, exists_ ? kReplacementMode : kNewFileMode);
    // The file is written beside itself and renamed into place, so its
    // folder must take a new file (a read-only folder does not).
    if (fd_ < 0) return failed(cannot_make_in(folder_of(resolved_.path()), errno));
    left_behind_ = left_behind_at(folder, leaf);
    if (exists_ && !keep_owner(fd_, old_)) {
        // A rename would hand the file to this user (a collaborator whom
        // its access list lets write it, another member of its group
        // folder): it is changed in place instead, keeping all it carries,
        // and the temporary file only holds the new content.
        if (std::string why = in_place_.open(folder, leaf, resolved_.path(), old_); !why.empty())
            return failed(ShownText(why));
    } else if (exists_) {
        // A replacement carries what the old file carried (its access list
        // and other attributes, its mode), or is not made where a lost
        // attribute could widen who may use the file.
        KeptAttributes kept = keep_file_attributes_at(folder, leaf, old_, fd_);
        if (!kept.refusal.empty()) return failed(ShownText(kept.refusal));
        dropped_ = std::move(kept.dropped);
    }
    if (old_fd >= 0) {
        const int error = copy_content(old_fd, fd_);
        ::close(old_fd);
        if (error != 0) return refused(WriteRefusal::kOther, system_reason(error));
    }
    return {};
}

std::string SafeWrite::sync_content() {
    if (fd_ < 0) return system_reason(EBADF);
    // Written data that the file system could not place shows here at the
    // latest. A file system that cannot sync (EINVAL) keeps what it was
    // given.
    while (::fsync(fd_) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == EROFS) break;
        const std::string why = system_reason(errno);
        discard();
        return why;
    }
    return {};
}

std::string SafeWrite::put_in_place() {
    if (fd_ < 0) return system_reason(EBADF);
    if (in_place_.is_open()) {
        // The new content goes over the old in place; the temporary file
        // is then dropped.
        std::string why = in_place_.replace(fd_);
        if (!why.empty()) {
            discard();
            return why;
        }
        remove_temporary();
        return {};
    }
    between_write_steps();
    // By the file's own name in the folder the walk reached: a link put
    // there since is replaced, never followed.
    const int folder = resolved_.folder();
    if (::renameat(folder, temporary_.c_str(), folder, resolved_.leaf().c_str()) != 0) {
        const std::string why = system_reason(errno);
        discard();
        return why;
    }
    temporary_.clear();
    remove_temporary();
    return {};
}

int SafeWrite::sync_folder() { return sync_folder_at(resolved_.folder(), parent_folder(resolved_.path())); }

void SafeWrite::finish() {
    hold_.release();
    resolved_.close();
}

std::string SafeWrite::commit() {
    if (std::string why = sync_content(); !why.empty()) return why;
    if (std::string why = put_in_place(); !why.empty()) return why;
    // The rename reaches the disk before the hold ends: after a power cut
    // the name leads to the new content, not back to the old.
    const int synced = sync_folder();
    finish();
    return synced == 0 ? std::string() : system_reason(synced);
}

void SafeWrite::remove_temporary() {
    in_place_.close();
    if (!temporary_.empty()) ::unlinkat(resolved_.folder(), temporary_.c_str(), 0);
    temporary_.clear();
    release_temporary(slot_);
    slot_ = -1;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SafeWrite::discard() {
    remove_temporary();
    dropped_.clear();
    finish();
}

std::vector<DroppedAttribute> SafeWrite::take_dropped() { return std::exchange(dropped_, {}); }

std::string SafeWrite::take_left_behind() { return std::exchange(left_behind_, {}); }

}  // namespace engine
