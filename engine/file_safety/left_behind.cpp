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
#include "in_place_file.h"
#include "temporary_files.h"

namespace engine {
namespace {

// The width of a line that a message box shows whole, the least of a
// file's name that a line keeps however long the rest, and the least of an
// owner's name that is worth showing shortened.
constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kLeastOfName = 12;
constexpr std::size_t kLeastOfOwner = 8;

// Set by the host once; read by any thread that writes.
std::atomic<LeftBehindWording> host_wording{nullptr};

SeenBeside look_beside(int folder, const std::string &leaf) {
    SeenBeside seen;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return seen;
    DIR *directory = ::fdopendir(listed);
    if (!directory) {
        ::close(listed);
        return seen;
    }
    const std::string claim = claim_leaf(leaf);
    const uid_t user = ::geteuid();
    std::vector<uid_t> owners;
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        const bool copy = names_old_content_copy(leaf, name);
        if (!copy && !names_stale_temporary(leaf, name) && !names_stale_temporary(claim, name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid == user)
            continue;
        ++(copy ? seen.copies : seen.temporaries);
        if (std::find(owners.begin(), owners.end(), st.st_uid) == owners.end()) owners.push_back(st.st_uid);
    }
    ::closedir(directory);
    for (const uid_t owner : owners) seen.owners.push_back(user_name(owner));
    return seen;
}

std::string counted(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The line up to the file's name, with `whose` after the count.
std::string line_head(const SeenBeside &seen, const std::string &whose) {
    const int files = seen.copies + seen.temporaries;
    const char *const lie = files == 1 ? " lies beside " : " lie beside ";
    if (seen.temporaries == 0)
        return counted(files, "file", "files") + whose + " named as " + (files == 1 ? "a copy" : "copies") +
               " of old content" + lie;
    if (seen.copies == 0)
        return counted(files, "hidden file", "hidden files") + whose + " named as " +
               (files == 1 ? "a temporary" : "temporaries") + lie;
    return counted(files, "file", "files") + whose + ", " + std::to_string(seen.copies) + " named as " +
           (seen.copies == 1 ? "a copy" : "copies") + " of old content," + lie;
}

}  // namespace

std::string left_behind_line(const SeenBeside &seen, const std::string &leaf) {
    if (seen.owners.empty()) return {};
    const std::size_t least_of_name = std::min(shown_name(leaf).size(), kLeastOfName);
    std::string head;
    if (seen.owners.size() > 1) {
        head = line_head(seen, " of " + std::to_string(seen.owners.size()) + " users");
    } else {
        // The owner's name whole where the line holds it with the least of
        // the file's name; else shortened in its middle; else left out, as
        // another user, or at all.
        const std::string owner = shown_name(seen.owners.front());
        head = line_head(seen, " of " + owner + "'s");
        if (head.size() + least_of_name > kLineWidth) {
            const std::size_t rest = head.size() - owner.size();
            const std::size_t room = kLineWidth > rest + least_of_name ? kLineWidth - rest - least_of_name : 0;
            head = room >= kLeastOfOwner
                       ? line_head(seen, " of " + shortened_shown_name(seen.owners.front(), room) + "'s")
                       : line_head(seen, " of another user");
        }
        if (head.size() + least_of_name > kLineWidth) head = line_head(seen, "");
    }
    const std::size_t room = head.size() < kLineWidth - least_of_name ? kLineWidth - head.size() : least_of_name;
    return head + shortened_shown_name(leaf, room);
}

void set_left_behind_wording(LeftBehindWording wording) { host_wording = wording; }

std::string left_behind_at(int folder, const std::string &leaf) {
    const SeenBeside seen = look_beside(folder, leaf);
    if (seen.owners.empty()) return {};
    if (const LeftBehindWording wording = host_wording.load()) return wording(seen, leaf);
    return left_behind_line(seen, leaf);
}

}  // namespace engine
