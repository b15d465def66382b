/*
 * Splits a path as text at its last "/" into its folder, its own name, or a name beside it,
 * without looking at the file system.
 */
#include "path_parts.h"

namespace engine {

std::string parent_folder(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/o.img" yields "/", not "", since the slash itself is the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string own_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string beside(const std::string &path, const std::string &name) {
    const std::size_t slash = path.find_last_of('/');
    // A bare name has no folder part, so beside("o.img", "t") is just "t".
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

}  // namespace engine
