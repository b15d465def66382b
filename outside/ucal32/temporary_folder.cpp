#include "temporary_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "cal_text.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/user_name.h"
#include "file_safety/ending_signals.h"
#include "file_safety/entered_files.h"
#include "refused_output.h"

namespace ucal32 {
namespace {

constexpr char kPrefix[] = "torva-";
constexpr int kRandomLetters = 6;
constexpr int kTries = 100;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A name that no one chose before, as mkdtemp makes one.
std::string fresh_name() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    std::string name = kPrefix;
    for (int i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
    return name;
}

// The given folder as a message names it, with its owner where that is
// another user: "/srv/scratch (mallory's)".
std::string named_folder(const std::string &text, int folder) {
    std::string named = engine::shown_name(text);
    struct stat st {};
    if (folder >= 0 && ::fstat(folder, &st) == 0 && st.st_uid != ::geteuid())
        named += " (" + engine::user_name(st.st_uid) + "'s)";
    return named;
}

void refuse(const std::string &folder, const std::string &reason) {
    set_refusal(engine::with_reason("no folder for the temporary files can be made in " + folder, reason));
}

// Removes what the folder open as `fd` holds: the files the steps wrote
// and whatever their writes left.
void empty_folder(int fd) {
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string &parent) {
    // join_path gives the system's temporary folder for an empty text.
    std::string text = join_path(parent, "");
    parent_ = engine::resolve_name(text + ".");
    if (text.size() > 1) text.pop_back();
    if (parent_.folder() < 0) {
        refuse(engine::shown_name(text),
               parent_.error != 0 ? parent_.reason().str() : engine::system_reason(parent_.folder_error()));
        return;
    }
    // Made and entered in the table with the ending signals held back: no
    // signal finds the folder there but not in the table.
    const engine::EndingSignalsDeferredStep held;
    int error = EEXIST;
    for (int tries = 0; tries < kTries && error == EEXIST; ++tries) {
        name_ = fresh_name();
        error = ::mkdirat(parent_.folder(), name_.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (error != 0) {
        refuse(named_folder(text, parent_.folder()), engine::system_reason(error));
        return;
    }
    fd_ = ::openat(parent_.folder(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || ::fchmod(fd_, 0700) != 0) {
        error = errno;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlinkat(parent_.folder(), name_.c_str(), AT_REMOVEDIR);
        refuse(named_folder(text, parent_.folder()), engine::system_reason(error));
        return;
    }
    folder_ = engine::identity_of(st);
    folder_slot_ = engine::enter_folder_at(parent_.folder(), name_, folder_);
    path_ = join_path(parent_.through_link() ? parent_.path() : text, name_);
}

TemporaryFolder::~TemporaryFolder() {
    if (fd_ < 0) return;
    // Removed and released from the table with the ending signals held
    // back. Only the folder made is removed; one put in its place stays
    // its owner's.
    const engine::EndingSignalsDeferredStep held;
    const bool ours = still_ours();
    empty_folder(fd_);
    if (ours) ::unlinkat(parent_.folder(), name_.c_str(), AT_REMOVEDIR);
    for (const int slot : file_slots_) engine::release_temporary(slot);
    engine::release_temporary(folder_slot_);
    ::close(fd_);
}

std::string TemporaryFolder::file(const std::string &leaf) {
    if (fd_ >= 0) {
        const engine::EndingSignalsDeferredStep held;
        file_slots_.push_back(engine::enter_temporary_at(fd_, leaf));
    }
    return join_path(path_, leaf);
}

bool TemporaryFolder::still_ours() const { return fd_ >= 0 && engine::names_file(parent_.folder(), name_, folder_); }

}  // namespace ucal32
