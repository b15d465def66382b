/*
 * Builds companion file names by editing a name's extension or its last characters, and resolves
 * names against the file system. find_companion keeps an existing name, else scans the directory
 * and compares names through upper_ascii. local_path tries the name with backslashes turned into
 * slashes. Both return the name unchanged when nothing better exists.
 */
#include "companion.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "text.h"

namespace engine {
namespace {

// Position of the extension's full stop, or npos. A full stop that begins
// the file's own name (a hidden file) does not start an extension.
std::size_t extension_start(const std::string &name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.find_last_of('.');
    // Only the last component counts: in "v1.0/parcels" the dot at 2 lies before base 5, and in
    // ".hidden" dot 0 equals base 0, so neither has an extension.
    if (dot == std::string::npos || dot <= base) return std::string::npos;
    return dot;
}

}  // namespace

std::string strip_extension(const std::string &name) {
    const std::size_t dot = extension_start(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string replace_extension(const std::string &name, std::string_view extension) {
    return strip_extension(name) + std::string(extension);
}

std::string replace_last_characters(const std::string &name, std::size_t count, std::string_view extension) {
    // A count at or beyond the size keeps nothing, so "ab", 3, ".x" gives ".x".
    const std::size_t keep = name.size() > count ? name.size() - count : 0;
    return name.substr(0, keep) + std::string(extension);
}

std::string find_companion(const std::string &name) {
    struct stat st {};
    // An existing name, or an empty one, is returned without reading any directory.
    if (name.empty() || ::stat(name.c_str(), &st) == 0) return name;
    const std::size_t slash = name.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    // A bare name is searched for in "." but returned bare, without a "./" prefix.
    const std::string prefix = slash == std::string::npos ? "" : directory;
    const std::string wanted = upper_ascii(slash == std::string::npos ? name : name.substr(slash + 1));
    // closedir runs on every return once the directory is open.
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) return name;
    std::vector<std::string> matches;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (upper_ascii(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
    }
    if (matches.empty()) return name;
    // Several entries can match when names differ only in case; the byte-wise smallest is chosen,
    // so the result does not depend on readdir's order.
    return prefix + *std::min_element(matches.begin(), matches.end());
}

std::string local_path(const std::string &name) {
    struct stat st {};
    if (name.find('\\') == std::string::npos || ::stat(name.c_str(), &st) == 0) return name;
    std::string turned = name;
    std::replace(turned.begin(), turned.end(), '\\', '/');
    // The converted name is returned only when that file exists, otherwise the original.
    return ::stat(turned.c_str(), &st) == 0 ? turned : name;
}

}  // namespace engine
