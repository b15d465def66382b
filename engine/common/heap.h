// Memory probes: workers size their buffers by what can be allocated now.
#pragma once

#include <cstdint>

namespace engine {

// Bytes that can be allocated at once (capped at 4 GiB - 1).
uint32_t free_heap_size();

// True when n bytes can be allocated: at once when n is negative or below
// the memory available, else by a trial allocation.
bool can_allocate(int64_t n);

}  // namespace engine
