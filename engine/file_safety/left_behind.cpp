#include "left_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include "common/shown_name.h"
#include "common/user_name.h"
#include "hold_claim.h"
#include "hold_texts.h"
#include "in_place_file.h"
#include "temporary_files.h"

namespace engine {
namespace {

// The width of a line that a message box shows whole, and the least of a
// file's name that a line keeps however long the rest.
constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kLeastOfName = 12;

using Seen = LeftBehind;

// Set by the host once; read by any thread that writes.
std::atomic<LeftBehindWording> host_wording{nullptr};

Seen look_beside(int folder, const std::string &leaf) {
    Seen seen;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return seen;
    DIR *directory = ::fdopendir(listed);
    if (!directory) {
        ::close(listed);
        return seen;
    }
    const std::string claim = claim_leaf(leaf);
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        const bool copy = names_old_content_copy(leaf, name);
        if (!copy && !names_stale_temporary(leaf, name) && !names_stale_temporary(claim, name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid == user)
            continue;
        ++(copy ? seen.copies : seen.temporaries);
        if (std::find(seen.owners.begin(), seen.owners.end(), st.st_uid) == seen.owners.end())
            seen.owners.push_back(st.st_uid);
    }
    ::closedir(directory);
    return seen;
}

std::string counted(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void set_left_behind_wording(LeftBehindWording wording) { host_wording = wording; }

std::string left_behind_at(int folder, const std::string &leaf) {
    const Seen seen = look_beside(folder, leaf);
    if (seen.owners.empty()) return {};
    if (const LeftBehindWording wording = host_wording.load()) return wording(seen, leaf);
    const int files = seen.copies + seen.temporaries;
    const std::string whose = seen.owners.size() == 1 ? " of " + user_name(seen.owners.front()) + "'s"
                                                      : " of " + std::to_string(seen.owners.size()) + " users";
    const char *const lie = files == 1 ? " lies beside " : " lie beside ";
    std::string line;
    if (seen.temporaries == 0)
        line = counted(files, "file", "files") + whose + " named as " + (files == 1 ? "a copy" : "copies") +
               " of old content" + lie;
    else if (seen.copies == 0)
        line = counted(files, "hidden file", "hidden files") + whose + " named as " +
               (files == 1 ? "a temporary" : "temporaries") + lie;
    else
        line = counted(files, "file", "files") + whose + ", " + std::to_string(seen.copies) + " named as " +
               (seen.copies == 1 ? "a copy" : "copies") + " of old content," + lie;
    const std::size_t room = line.size() < kLineWidth - kLeastOfName ? kLineWidth - line.size() : kLeastOfName;
    return line + shortened_shown_name(leaf, room);
}

}  // namespace engine
