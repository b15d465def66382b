#include "left_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/user_name.h"
#include "folder_sync.h"
#include "hold_claim.h"
#include "in_place_file.h"
#include "temporary_files.h"

namespace engine {

std::string left_behind_by_others(const std::string &path) {
    DIR *directory = ::opendir(parent_folder(path).c_str());
    if (!directory) return {};
    const std::string claim = claim_name(path);
    const uid_t user = ::geteuid();
    int copies = 0;
    int temporaries = 0;
    std::vector<uid_t> owners;
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        const bool copy = names_old_content_copy(path, name);
        if (!copy && !names_stale_temporary(path, name) && !names_stale_temporary(claim, name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid == user)
            continue;
        ++(copy ? copies : temporaries);
        if (std::find(owners.begin(), owners.end(), st.st_uid) == owners.end()) owners.push_back(st.st_uid);
    }
    ::closedir(directory);
    if (owners.empty()) return {};
    std::string line = path.substr(path.find_last_of('/') + 1) + ": " +
                       (owners.size() == 1 ? user_name(owners.front()) + "'s stopped command"
                                           : std::string("other users' stopped commands")) +
                       " left ";
    const int files = copies + temporaries;
    if (copies == 0)
        return line + (files == 1 ? "a hidden file" : std::to_string(files) + " hidden files") + " beside it";
    if (files == 1) return line + "a copy of its old content beside it";
    return line + std::to_string(files) + " files beside it, " + std::to_string(copies) + " with its old content";
}

}  // namespace engine
