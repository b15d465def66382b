#include "common/engine_stamp_check.h"

#include "engine_stamp.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>

// The stamp every module of this system carries, exported so that another
// module of the process can read it (the libraries hide all else). A
// function, not a global: each module has its own, of one name, and a
// global of one name in two modules is one object to the loader.
extern "C" __attribute__((visibility("default"))) const char *veldra_module_engine_stamp(void) {
    return VELDRA_ENGINE_STAMP;
}

namespace engine_stamp {
namespace {

constexpr const char *kEngineLibrary = "libengine_shared.so";

std::string baseName(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The paths of the shared objects loaded in the process (the program itself,
// which has no name here, and the kernel's objects left out).
std::vector<std::string> loadedObjects() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string> *>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

// The text that the function `symbol`, which the object at `path` defines
// itself (not one it finds in a library it needs), answers; or nullptr.
const char *ownText(const std::string &path, const char *symbol) {
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void *address = dlsym(handle, symbol);
    Dl_info where{};
    const char *text = nullptr;
    if (address != nullptr && dladdr(address, &where) != 0 && where.dli_fname != nullptr &&
        baseName(where.dli_fname) == baseName(path)) {
        text = reinterpret_cast<const char *(*)()>(address)();
    }
    dlclose(handle);
    return text;
}

std::string refusal(const std::string &module, const std::string &path, const char *found) {
    return module + ": " + baseName(path) + " in " + folderOf(path) + " is not of the build of " + module +
           " (it has " + (found != nullptr ? std::string("build ") + found : std::string("no build stamp")) + ", " +
           module + " needs build " + VELDRA_ENGINE_STAMP +
           "): put the programs and libraries of one build together in one folder";
}

}  // namespace

const char *ownStamp() { return VELDRA_ENGINE_STAMP; }

std::string buildFault(const std::string &module) {
    for (const std::string &path : loadedObjects()) {
        if (baseName(path) == kEngineLibrary) {
            const char *found = ownText(path, "veldra_engine_shared_stamp");
            if (found == nullptr || std::strcmp(found, VELDRA_ENGINE_STAMP) != 0) return refusal(module, path, found);
            continue;
        }
        const char *found = ownText(path, "veldra_module_engine_stamp");
        if (found != nullptr && std::strcmp(found, VELDRA_ENGINE_STAMP) != 0) return refusal(module, path, found);
    }
    return {};
}

}  // namespace engine_stamp
