#include "common/build_stamp.h"

#include "build_stamp_value.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace build_stamp {
namespace {

// A stamp is a version and a digest, some twenty characters; a symbol of
// the stamp's name that is larger is not one.
constexpr std::size_t kLongestStamp = 256;

std::string baseName(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of `path` as a user finds it: the loader's own words for it,
// made absolute when the loader was given a relative one.
std::string folderOf(const std::string &path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (folder.is_relative()) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (!error) folder = absolute.lexically_normal();
    }
    std::string text = folder.string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The names the loader keeps of the shared objects loaded in the process
// (the program itself, which has none, and the kernel's objects left out).
std::vector<std::string> loadedObjects() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            if (info->dlpi_name != nullptr && std::strchr(info->dlpi_name, '/') != nullptr)
                static_cast<std::vector<std::string> *>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

// A stamp as the refusal shows it: on one line, whatever bytes it holds.
std::string shown(const std::string &stamp) {
    std::string text = stamp;
    for (char &c : text)
        if (c < ' ' || c > '~') c = '?';
    return text;
}

std::string refusal(const std::string &program, const std::string &path, const std::optional<std::string> &found) {
    return program + ": " + baseName(path) + " in " + folderOf(path) + " is not of the build of " + program +
           " (it has " + (found ? "build " + shown(*found) : std::string("no build stamp")) + ", " + program +
           " needs build " + VELDRA_BUILD_STAMP +
           "): put the programs and libraries of one build together in one folder";
}

}  // namespace

const char *ownStamp() { return VELDRA_BUILD_STAMP; }

std::optional<std::string> loadedStamp(const std::string &path, const char *symbol) {
    // A handle on the object only when it is loaded already: nothing of it
    // runs for the lookup.
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return std::nullopt;
    std::optional<std::string> stamp;
    void *object = nullptr;
    void *address = dlsym(handle, symbol);
    Dl_info where{};
    void *owner = nullptr;
    void *entry = nullptr;
    // The object's own symbol (a lookup through a handle also finds the
    // libraries the object needs), and a text: data of a size, not code or a
    // symbol of another kind, read as a text of at most that size.
    if (address != nullptr && dlinfo(handle, RTLD_DI_LINKMAP, &object) == 0 &&
        dladdr1(address, &where, &owner, RTLD_DL_LINKMAP) != 0 && owner == object &&
        dladdr1(address, &where, &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr && where.dli_saddr == address) {
        const auto *found = static_cast<const ElfW(Sym) *>(entry);
        if (ELF64_ST_TYPE(found->st_info) == STT_OBJECT && found->st_size > 0 && found->st_size <= kLongestStamp) {
            const char *text = static_cast<const char *>(address);
            stamp.emplace(text, strnlen(text, found->st_size));
        }
    }
    dlclose(handle);
    return stamp;
}

std::string buildFault(const std::string &program) {
    for (const std::string &path : loadedObjects()) {
        const std::string name = baseName(path);
        for (const char *library : kStampedLibraries) {
            if (name != "lib" + std::string(library) + ".so") continue;
            const std::optional<std::string> found =
                loadedStamp(path, (std::string(kStampSymbolPrefix) + library).c_str());
            if (found != VELDRA_BUILD_STAMP) return refusal(program, path, found);
        }
    }
    return {};
}

}  // namespace build_stamp
