// Memory probes: workers size their buffers by what can be allocated now.
#pragma once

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

}  // namespace engine
