#include "common/companion.h"

#include <filesystem>
#include <system_error>

#include "common/text.h"

namespace engine {

std::string replace_last_characters(const std::string &name, std::size_t count, const std::string &extension) {
    const std::size_t keep = name.size() > count ? name.size() - count : 0;
    return name.substr(0, keep) + extension;
}

std::string find_companion(const std::string &name) {
    namespace fs = std::filesystem;
    if (name.empty()) return name;
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return name;
    const std::size_t slash = name.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty()) return name;
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
    const std::string wanted = upper_ascii(leaf);
    // Several spellings: the first in byte order, whatever the directory's order.
    std::string found;
    fs::directory_iterator it(directory, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        std::error_code type_error;
        if (upper_ascii(entry) != wanted || !fs::is_regular_file(it->path(), type_error)) continue;
        if (found.empty() || entry < found) found = std::move(entry);
    }
    if (found.empty()) return name;
    return slash == std::string::npos ? found : name.substr(0, slash + 1) + found;
}

}  // namespace engine
