#include "heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {
namespace {

// Under AddressSanitizer the buffers come from the heap it watches, so that
// a read or write past one is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWatchedHeap = true;
#else
constexpr bool kWatchedHeap = false;
#endif

// The size of a huge page, and the least buffer worth one.
constexpr std::size_t kHugePage = std::size_t{1} << 21;
constexpr std::size_t kLeastHuge = std::size_t{1} << 18;

std::size_t round_up(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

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

PageBuffer::PageBuffer(std::size_t bytes) {
    if (bytes == 0) return;
    if (kWatchedHeap) {
        data_ = new (std::nothrow) uint8_t[bytes]();
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (bytes < kLeastHuge) {
        const std::size_t size = round_up(bytes, page);
        void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        data_ = static_cast<uint8_t *>(p);
        mapped_ = size;
        return;
    }
    // A huge page must start at a multiple of its size: more is reserved,
    // and what lies before and after the aligned part is given back.
    const std::size_t size = round_up(bytes, kHugePage);
    if (size < bytes || size + kHugePage < size) return;
    void *p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    auto *start = static_cast<uint8_t *>(p);
    auto *aligned = reinterpret_cast<uint8_t *>(round_up(reinterpret_cast<std::uintptr_t>(start), kHugePage));
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    uint8_t *end = start + size + kHugePage;
    if (end > aligned + size) ::munmap(aligned + size, static_cast<std::size_t>(end - (aligned + size)));
    // Only a hint: without huge pages the memory is served page by page.
    ::madvise(aligned, size, MADV_HUGEPAGE);
    data_ = aligned;
    mapped_ = size;
}

PageBuffer::~PageBuffer() { release(); }

void PageBuffer::release() noexcept {
    if (!data_) return;
    if (mapped_ == 0)
        delete[] data_;
    else
        ::munmap(data_, mapped_);
    data_ = nullptr;
    mapped_ = 0;
}

PageBuffer::PageBuffer(PageBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer &PageBuffer::operator=(PageBuffer &&other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

}  // namespace engine
