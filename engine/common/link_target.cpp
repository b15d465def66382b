#include "link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "system_reason.h"
#include "user_name.h"

namespace engine {
namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// The target of a link read against the link's folder.
std::string beside(const std::string &link, const std::string &target) {
    if (!target.empty() && target.front() == '/') return target;
    const std::size_t slash = link.find_last_of('/');
    if (slash == std::string::npos) return target;
    return link.substr(0, slash + 1) + target;
}

// The link's target: 0, or the system's error number.
int read_link(const std::string &link, std::string &target) {
    char text[PATH_MAX];
    const ssize_t size = ::readlink(link.c_str(), text, sizeof text);
    if (size < 0) return errno;
    if (static_cast<std::size_t>(size) >= sizeof text) return ENAMETOOLONG;
    target.assign(text, static_cast<std::size_t>(size));
    return 0;
}

// The rule of protected links: in a folder that is sticky and that others
// may write, a link is followed only when the follower or the folder's
// owner owns it.
bool followed(const struct stat &link, const struct stat &folder) {
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The parts of a name between its slashes, last first, so that the next
// one to walk is at the back.
void push_parts(const std::string &name, std::vector<std::string> &parts) {
    std::size_t end = name.size();
    while (end > 0) {
        const std::size_t slash = name.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) parts.push_back(name.substr(start, end - start));
        if (slash == std::string::npos) break;
        end = slash;
    }
}

// Walks the name as the system does, part by part, and checks every link
// met on the way against the rule. `path` stays empty: the caller finds
// the landing.
LinkTarget check_the_way(const std::string &name) {
    // The folders walked so far, none of them a link ("" is the root).
    std::string walked;
    if (name.empty() || name.front() != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder)) return {};
        walked = folder;
        if (walked == "/") walked.clear();
    }
    std::vector<std::string> parts;
    push_parts(name, parts);
    for (int links = 0; !parts.empty();) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            walked.erase(std::min(walked.size(), walked.find_last_of('/')));
            continue;
        }
        const std::string here = walked + "/" + part;
        struct stat st {};
        // Not there (or no folder to go on in): nothing further is followed.
        if (::lstat(here.c_str(), &st) != 0) return {};
        if (!S_ISLNK(st.st_mode)) {
            walked = here;
            continue;
        }
        struct stat folder {};
        if (::stat(walked.empty() ? "/" : walked.c_str(), &folder) != 0) return {.error = errno};
        if (!followed(st, folder)) return {.error = EACCES, .refused_link = here, .refused_owner = st.st_uid};
        if (++links > kMostLinks) return {.error = ELOOP};
        std::string target;
        if (const int error = read_link(here, target); error != 0) return {.error = error};
        if (!target.empty() && target.front() == '/') walked.clear();
        push_parts(target, parts);
    }
    return {};
}

}  // namespace

std::string LinkTarget::reason() const {
    if (error == 0) return {};
    if (refused_link.empty()) return system_reason(error);
    // The name itself needs no naming again.
    std::string which =
        refused_link == path ? std::string("it") : std::string(1, '"').append(refused_link).append("\"");
    return which + " is a symbolic link of another user (" + user_name(refused_owner) +
           ") in a sticky folder that others may write: not followed";
}

LinkTarget link_target(const std::string &name) {
    if (LinkTarget refused = check_the_way(name); refused.error != 0) {
        refused.path = name;
        struct stat named {
        }, link{};
        if (!refused.refused_link.empty() && ::lstat(name.c_str(), &named) == 0 &&
            ::lstat(refused.refused_link.c_str(), &link) == 0 && named.st_dev == link.st_dev &&
            named.st_ino == link.st_ino)
            refused.refused_link = name;
        return refused;
    }
    std::string path = name;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {.path = path};
        if (links == kMostLinks) return {.path = name, .error = ELOOP};
        std::string target;
        if (const int error = read_link(path, target); error != 0) return {.path = name, .error = error};
        path = beside(path, target);
    }
}

}  // namespace engine
