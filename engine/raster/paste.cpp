/*
 * Pastes one image into another at the position the two map projections give for the source's
 * top-left pixel. After checking the pixel size, the memory and the fit, source rows are read in
 * blocks on the thread pool into per-slot buffers. finish then writes each block to the
 * destination: as one write when source and destination rows are equally long, otherwise row by
 * row at the column offset.
 */
#include "paste.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "image/orb_header.h"
#include "image/projections.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.pix_auto_paste";
constexpr int64_t kMaxGroupRows = 2000;
constexpr int64_t kHeapReserve = 128;  // bytes kept back when sizing the group
constexpr int64_t kRowOverhead = 12;   // bytes of bookkeeping per buffered row
// Bytes of the source handed to a thread at once.
constexpr int64_t kBlockBytes = int64_t{1} << 18;

}  // namespace

void pix_auto_paste(BinaryFile &source, BinaryFile &destination) {
    OrbHeader a, b;
    if (!hdr_read(source, a)) return;
    if (!hdr_read(destination, b)) return;
    const int64_t row_bytes = image_row_bytes(a);
    const int64_t pixel_bytes = a.BITS_PER_PIXEL / 8;
    if ((a.BITS_PER_PIXEL != 8 && a.BITS_PER_PIXEL != 16) || a.BITS_PER_PIXEL != b.BITS_PER_PIXEL) {
        set_dll_error("Input and output images differ in bits per pixel", kRoutine);
        return;
    }

    int64_t heap = static_cast<int64_t>(free_heap_size());
    // Counts the rows that fit in free heap after the reserve, including per-row bookkeeping. For
    // example, 1,000,128 free bytes and 988-byte rows give 1,000,000 / 1000 = 1000 rows.
    int64_t group_rows = (heap - kHeapReserve) / (row_bytes + kRowOverhead);
    // Clamped to at least 1, even when the heap is below the reserve, and to at most the source
    // height and 2000.
    group_rows = std::max<int64_t>(1, std::min<int64_t>({group_rows, a.HEIGHT, kMaxGroupRows}));
    if (!can_allocate(group_rows * row_bytes)) {
        set_dll_error("Not enough memory for the rows to paste.", kRoutine);
        return;
    }

    // Where the source's top-left pixel lies in the destination.
    double lat = 0, lon = 0, row = 0, column = 0;
    if (!MapProjection(map_grid(a)).rowcol_to_latlon(0, 0, lat, lon) ||
        !MapProjection(map_grid(b)).latlon_to_rowcol(lat, lon, row, column)) {
        set_dll_error("Input image cannot be placed in output image", kRoutine);
        return;
    }
    // nearbyint under the default rounding: 2.5 gives 2 and 3.5 gives 4.
    double r0 = std::nearbyint(row), c0 = std::nearbyint(column);  // halves to even
    if (r0 < 0 || c0 < 0 || c0 + a.WIDTH > b.WIDTH || r0 + a.HEIGHT > b.HEIGHT) {
        set_dll_error("Input image extends beyond output image", kRoutine);
        return;
    }
    // The fit is checked first, so an empty source placed outside the destination still fails.
    if (row_bytes == 0 || a.HEIGHT <= 0) return;  // no pixels to copy
    const int64_t first_row = static_cast<int64_t>(r0);
    const int64_t column_offset = static_cast<int64_t>(c0) * pixel_bytes;
    const int64_t dest_row_bytes = image_row_bytes(b);
    // The source is read in blocks of rows on the threads, within the
    // memory of one group; the calling thread writes them in order, a
    // block at once where the source spans whole destination rows.
    int slots = block_slots();
    // Each slot gets an equal share of the group, capped at 256 KiB of source. For example, 1000
    // group rows, 4 slots and 988-byte rows give min(250, 265) = 250 rows.
    const int64_t block_rows =
        std::clamp<int64_t>(std::min<int64_t>(group_rows / slots, kBlockBytes / row_bytes), 1, a.HEIGHT);
    // Slots shrink so the buffers stay within the group: 3 group rows and 4 slots give 1-row
    // blocks and 3 slots.
    slots = static_cast<int>(std::clamp<int64_t>(group_rows / block_rows, 1, slots));
    const auto block_bytes = static_cast<std::size_t>(block_rows * row_bytes);
    std::vector<uint8_t> rows(block_bytes * static_cast<std::size_t>(slots));
    std::vector<int> read_result(static_cast<std::size_t>(slots), 0);
    // When rows are equally long, a block is written as one range at the row start, without the
    // column offset.
    const bool whole_rows = row_bytes == dest_row_bytes;
    auto rows_of = [&](int64_t block) { return std::min<int64_t>(block_rows, a.HEIGHT - block * block_rows); };
    const BlockWork work = [&](int64_t block, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        // Each worker reads its block by position past the header into its slot's buffer. The
        // result is checked only in finish, on the calling thread.
        read_result[s] = read_at(source,
                                 rows.data() + s * block_bytes,
                                 static_cast<std::size_t>(rows_of(block) * row_bytes),
                                 kOrbHeaderSize + block * block_rows * row_bytes);
    };
    const BlockFinish finish = [&](int64_t block, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        // The slot's result is cleared here before a later block reuses the slot.
        if (!reported_read(std::exchange(read_result[s], 0))) return false;
        const int64_t n = rows_of(block), top = first_row + block * block_rows;
        const uint8_t *data = rows.data() + s * block_bytes;
        if (whole_rows) {
            if (!file_write_at(
                    destination, data, static_cast<std::size_t>(n * row_bytes), kOrbHeaderSize + top * dest_row_bytes))
                return false;
        } else {
            for (int64_t k = 0; k < n; ++k)
                if (!file_write_at(destination,
                                   data + k * row_bytes,
                                   static_cast<std::size_t>(row_bytes),
                                   kOrbHeaderSize + (top + k) * dest_row_bytes + column_offset))
                    return false;
        }
        // Progress counts source rows done; a stop request makes finish return false, as a failure
        // does.
        return !run_away_progress(static_cast<int32_t>(block * block_rows + n), a.HEIGHT);
    };
    // The block count rounds up: 1001 rows in blocks of 250 give 5 blocks, the last holding 1 row.
    run_blocks((a.HEIGHT + block_rows - 1) / block_rows, slots, work, finish);
}

}  // namespace engine
