#include "raster/pixel_stream.h"

#include <algorithm>
#include <new>
#include <utility>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kBuffersRoutine = "pix_proc.get_buffers";
// Longest block: the inputs of one block stay in the caches while they are
// computed, and progress is seen every few hundred kilobytes.
constexpr int64_t kMaxBlock = int64_t{1} << 18;
// Shortest block handed to a thread: shorter ones cost more to hand over
// than to compute.
constexpr int64_t kMinBlock = int64_t{1} << 12;

}  // namespace

PixelBlocks plan_pixel_blocks(int64_t chunk) {
    PixelBlocks plan;
    const int64_t slots = std::clamp<int64_t>(chunk / kMinBlock, 1, block_slots());
    plan.slots = static_cast<int>(slots);
    plan.length = std::clamp<int64_t>(chunk / slots, 1, kMaxBlock);
    return plan;
}

bool stream_pixels(const std::vector<BinaryFile *> &inputs, int64_t pixels, const PixelBlocks &blocks,
                   const PixelBlockFn &compute, BinaryFile &output, const PixelReadErrors &errors) {
    if (pixels <= 0) return true;
    const auto count = inputs.size();
    const int64_t length = std::max<int64_t>(1, std::min(blocks.length, pixels));
    const auto n = static_cast<std::size_t>(length);
    const auto slots = static_cast<std::size_t>(std::max(blocks.slots, 1));
    std::vector<uint8_t> in, out;
    std::vector<const uint8_t *> table(slots * count);
    try {
        in.resize(slots * count * n);
    } catch (const std::bad_alloc &) {
        set_dll_error("not enough memory to allocate input buffers", kBuffersRoutine);
        return false;
    }
    try {
        out.resize(slots * n);
    } catch (const std::bad_alloc &) {
        set_dll_error("not enough memory to allocate output buffer", kBuffersRoutine);
        return false;
    }
    for (std::size_t s = 0; s < slots; ++s)
        for (std::size_t k = 0; k < count; ++k) table[s * count + k] = in.data() + (s * count + k) * n;
    std::vector<int> read_result(slots, 0);

    auto block_pixels = [&](int64_t b) { return std::min(length, pixels - b * length); };
    const BlockWork work = [&](int64_t b, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        const auto fill = static_cast<std::size_t>(block_pixels(b));
        for (std::size_t k = 0; k < count; ++k) {
            const int r = read_at(*inputs[k], in.data() + (s * count + k) * n, fill, kOrbHeaderSize + b * length);
            if (r != 0) {
                read_result[s] = r;
                return;
            }
        }
        compute(table.data() + s * count, fill, out.data() + s * n, slot);
    };
    bool failed = false;
    const BlockFinish finish = [&](int64_t b, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        const int64_t fill = block_pixels(b);
        if (const int r = std::exchange(read_result[s], 0)) {
            if (r == kReadPastEnd)
                set_dll_error(errors.short_message, errors.routine);
            else
                set_io_error("Common.file_read", r);
            failed = true;
            return false;
        }
        if (!file_write_exactly(output, out.data() + s * n, static_cast<std::size_t>(fill))) {
            failed = true;
            return false;
        }
        const int64_t done = b * length + fill;
        return !run_away_progress(static_cast<int32_t>(done), static_cast<int32_t>(pixels));
    };
    const int64_t count_of_blocks = (pixels + length - 1) / length;
    return run_blocks(count_of_blocks, static_cast<int>(slots), work, finish) && !failed;
}

}  // namespace engine
