#include "temporary_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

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

std::function<void(const std::string &)> *made_step = nullptr;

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

// Calls `each` with the name of every entry of the folder open as `fd`;
// false when it cannot be listed.
template <typename Each>
bool list_folder(int fd, Each each) {
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) ::close(listed);
        return false;
    }
    // The copy shares the position of `fd`, where an earlier listing ended.
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") each(name);
    }
    ::closedir(dir);
    return true;
}

// True when the folder open as `fd` holds nothing.
bool is_empty(int fd) {
    bool empty = true;
    return list_folder(fd, [&](const std::string &) { empty = false; }) && empty;
}

// Removes what the folder open as `fd` holds: the files the steps wrote
// and whatever their writes left.
void empty_folder(int fd) {
    list_folder(fd, [&](const std::string &name) { ::unlinkat(fd, name.c_str(), 0); });
}

// The folder just made, as opened by its name: this user's, open to no
// one else and empty, as a folder made a moment ago is. Another user
// cannot make a folder of this user's, so a folder put in its place
// meanwhile is never taken for it.
bool as_made(const struct stat &st, int fd) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 && is_empty(fd);
}

// The folder `name` of the given folder was moved away: what stands there
// now, and whose it is where another user's.
std::string moved_away_words(int parent, const std::string &name, const std::string &path) {
    std::string words = "the folder of the temporary files " + engine::shown_name(path) + " was moved away";
    struct stat st {};
    if (parent < 0 || ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return words;
    words += ", and another";
    if (st.st_uid != ::geteuid()) words += " (" + engine::shown_name(engine::user_name(st.st_uid)) + "'s)";
    return words + " stands in its place";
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
    const std::string made = join_path(parent_.through_link() ? parent_.path() : text, name_);
    if (made_step) (*made_step)(name_);
    // Opened by its name, the one time: what is there must be the folder
    // made. One put in its place is left as it is, and so is the folder
    // made, empty, wherever it was moved.
    fd_ = ::openat(parent_.folder(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !as_made(st, fd_)) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        set_refusal(moved_away_words(parent_.folder(), name_, made));
        return;
    }
    folder_ = engine::identity_of(st);
    if (::fchmod(fd_, 0700) != 0) {
        error = errno;
        ::close(fd_);
        fd_ = -1;
        if (engine::names_file(parent_.folder(), name_, folder_))
            ::unlinkat(parent_.folder(), name_.c_str(), AT_REMOVEDIR);
        refuse(named_folder(text, parent_.folder()), engine::system_reason(error));
        return;
    }
    folder_slot_ = engine::enter_folder_at(parent_.folder(), name_, folder_);
    path_ = made;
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

std::string TemporaryFolder::name_of(const std::string &leaf) const { return join_path(path_, leaf); }

bool TemporaryFolder::create(engine::OutputFile &out, const std::string &leaf, bool text,
                             const std::vector<std::string> &inputs) {
    if (fd_ >= 0 && written_.count(leaf) == 0) {
        const engine::EndingSignalsDeferredStep held;
        file_slots_.push_back(engine::enter_temporary_at(fd_, leaf));
    }
    // Walked from the folder's descriptor: the folder's name plays no part.
    const engine::WalkStart start{.folder = fd_, .text = path_};
    return text ? out.create_text(leaf, inputs, start) : out.create(leaf, inputs, start);
}

bool TemporaryFolder::commit(engine::OutputFile &out) {
    // The temporary file is the file that the rename puts in place.
    struct stat st {};
    const bool told = out.temporary_fd() >= 0 && ::fstat(out.temporary_fd(), &st) == 0;
    const std::string leaf = out.leaf();
    if (!out.commit()) return false;
    // A file not told is never read.
    if (told) written_[leaf] = engine::identity_of(st);
    return true;
}

int TemporaryFolder::open_written(const std::string &leaf) {
    const std::string shown = engine::shown_name(name_of(leaf));
    const auto written = written_.find(leaf);
    const int fd = fd_ < 0 || written == written_.end()
                       ? -1
                       : ::openat(fd_, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = written == written_.end() ? ENOENT : errno;
        set_refusal(engine::with_reason("the run's file " + shown + " cannot be read", error));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || engine::identity_of(st) != written->second) {
        ::close(fd);
        set_refusal("the run's file " + shown + " is not the one it wrote there");
        return -1;
    }
    return fd;
}

bool TemporaryFolder::open(engine::TextFile &file, const std::string &leaf) {
    const int fd = open_written(leaf);
    std::FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    engine::AdoptText(file, stream, name_of(leaf));
    return true;
}

bool TemporaryFolder::open(engine::BinaryFile &file, const std::string &leaf) {
    const int fd = open_written(leaf);
    std::FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    engine::AdoptFile(file, stream, name_of(leaf));
    return true;
}

bool TemporaryFolder::still_ours() const { return fd_ >= 0 && engine::names_file(parent_.folder(), name_, folder_); }

std::string TemporaryFolder::moved_away() const { return moved_away_words(parent_.folder(), name_, path_); }

FolderMadeSeam::FolderMadeSeam(std::function<void(const std::string &)> step) {
    made_step = new std::function<void(const std::string &)>(std::move(step));
}

FolderMadeSeam::~FolderMadeSeam() {
    delete made_step;
    made_step = nullptr;
}

}  // namespace ucal32
