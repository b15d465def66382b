// Memory probes: workers size their buffers by what can be allocated now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "pending_error.h"

namespace engine {

// Bytes that can be allocated at once (capped at 4 GiB - 1).
uint32_t free_heap_size();

// True when n bytes can be allocated: at once when n is negative or below
// the memory available, else by a trial allocation.
bool can_allocate(int64_t n);

// Sizes the buffer to `count` zeroed elements. When memory is short: false
// with the pending error "Not enough memory for one <what>." under
// `routine`.
template <typename T>
bool allocate_buffer(std::vector<T> &buffer, std::size_t count, const char *what, const char *routine) {
    try {
        buffer.assign(count, T{});
        return true;
    } catch (const std::bad_alloc &) {
        set_dll_error(std::string("Not enough memory for one ") + what + ".", routine);
        return false;
    }
}

// Memory for large working buffers, taken whole from the system and given
// back when the object goes. Large ones are served from huge pages where
// the system offers them: one page fault then maps 2 MiB instead of 4 KiB,
// and on a virtual machine every fault is costly. The bytes start zeroed.
// (Under AddressSanitizer they come from the heap, where it catches a read
// or write past them.)
class PageBuffer {
public:
    PageBuffer() = default;
    // `bytes` of memory; empty (null data) when the system refuses them.
    explicit PageBuffer(std::size_t bytes);
    ~PageBuffer();
    PageBuffer(PageBuffer &&other) noexcept;
    PageBuffer &operator=(PageBuffer &&other) noexcept;
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    uint8_t *data() const { return data_; }

private:
    void release() noexcept;

    uint8_t *data_ = nullptr;
    std::size_t mapped_ = 0;  // 0: from the heap (under AddressSanitizer)
};

}  // namespace engine
