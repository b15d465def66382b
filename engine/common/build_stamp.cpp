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

namespace {

// What one loaded object carries under a stamp's symbol.
struct OwnSymbol {
    // The object itself defines the symbol (a lookup through a handle also
    // finds the libraries the object needs; theirs is not its own).
    bool defined = false;
    // The text it holds: data of a size, not code or a symbol of another
    // kind, read as a text of at most that size.
    std::optional<std::string> stamp;
};

OwnSymbol ownSymbol(void *handle, const char *symbol) {
    OwnSymbol own;
    void *object = nullptr;
    void *address = dlsym(handle, symbol);
    Dl_info where{};
    void *owner = nullptr;
    void *entry = nullptr;
    if (address == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 ||
        dladdr1(address, &where, &owner, RTLD_DL_LINKMAP) == 0 || owner != object)
        return own;
    own.defined = true;
    if (dladdr1(address, &where, &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr && where.dli_saddr == address) {
        const auto *found = static_cast<const ElfW(Sym) *>(entry);
        if (ELF64_ST_TYPE(found->st_info) == STT_OBJECT && found->st_size > 0 && found->st_size <= kLongestStamp) {
            const char *text = static_cast<const char *>(address);
            own.stamp.emplace(text, strnlen(text, found->st_size));
        }
    }
    return own;
}

// A handle on the object loaded from `path` only when it is loaded
// already, found by the loader's name for it: nothing of it runs for the
// lookup, and nothing is loaded.
void *loadedHandle(const std::string &path) { return dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD); }

}  // namespace

std::optional<std::string> loadedStamp(const std::string &path, const char *symbol) {
    void *handle = loadedHandle(path);
    if (handle == nullptr) return std::nullopt;
    std::optional<std::string> stamp = ownSymbol(handle, symbol).stamp;
    dlclose(handle);
    return stamp;
}

std::string buildFault(const std::string &program) { return buildFault(program, kStampedLibraries); }

std::string buildFault(const std::string &program, std::span<const char *const> libraries) {
    // Every loaded object, whatever its file name: a library of this system
    // may come under another one (preloaded, or copied under a new name
    // that a needed library's name is found by), and then stands in for
    // the library of its stamp's name. An object is one of this system's
    // libraries when it is named as one or defines one of their stamps'
    // symbols; either way it must carry this program's stamp under each
    // symbol it is known by.
    for (const std::string &path : loadedObjects()) {
        const std::string name = baseName(path);
        void *handle = loadedHandle(path);
        std::string fault;
        for (const char *library : libraries) {
            const std::string symbol = std::string(kStampSymbolPrefix) + library;
            const OwnSymbol own = handle != nullptr ? ownSymbol(handle, symbol.c_str()) : OwnSymbol{};
            const bool named = name == "lib" + std::string(library) + ".so";
            if ((named || own.defined) && own.stamp != VELDRA_BUILD_STAMP) {
                fault = refusal(program, path, own.stamp);
                break;
            }
        }
        if (handle != nullptr) dlclose(handle);
        if (!fault.empty()) return fault;
    }
    return {};
}

}  // namespace build_stamp
