#include "link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

}  // namespace

LinkTarget link_target(const std::string &name) {
    std::string path = name;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {.path = path};
        if (links == kMostLinks) return {.path = name, .error = ELOOP};
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
        if (size < 0) return {.path = name, .error = errno};
        if (static_cast<std::size_t>(size) >= sizeof target) return {.path = name, .error = ENAMETOOLONG};
        path = beside(path, std::string(target, static_cast<std::size_t>(size)));
    }
}

}  // namespace engine
