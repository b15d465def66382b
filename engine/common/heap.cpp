#include "heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

int64_t available_bytes() {
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    int64_t kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            kib = std::strtoll(line + 13, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kib * 1024;
}

}  // namespace

uint32_t free_heap_size() {
    int64_t bytes = available_bytes();
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

bool can_allocate(int64_t n) {
    if (n < 0 || n < available_bytes()) return true;
    void *p = std::malloc(static_cast<std::size_t>(n));
    if (!p) return false;
    std::free(p);
    return true;
}

}  // namespace engine
