#include "reproject.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/system_reason.h"
#include "common/thread_pool.h"
#include "image/orb_header.h"
#include "image/projections.h"
#include "reproject_sources.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.pix_project";
// Output bytes after which the written rows are handed to the disk (not
// waited for), so that the sync before the output is put in place finds
// less left to do.
constexpr std::size_t kWritebackStep = std::size_t{1} << 20;
// Output pixels of one block of rows handed to a thread: with the positions
// interpolated a block is worked in about a millisecond, and smaller ones
// spend much of it handing blocks over.
constexpr int kBlockPixels = 1 << 16;

// Rows of the input kept in memory: a fixed number of slots, each holding
// one row; a row is read from the file once while it stays in a slot.
class RowCache {
public:
    RowCache(BinaryFile &file, int64_t row_bytes, int64_t slots, int32_t height)
        : file_(file),
          row_bytes_(row_bytes),
          slots_(slots),
          data_(static_cast<std::size_t>(row_bytes * slots)),
          slot_row_(static_cast<std::size_t>(slots), -1),
          where_(static_cast<std::size_t>(height), -1) {}

    int64_t slots() const { return slots_; }

    // Makes the rows present, reusing slots of rows already read; `rows` is
    // sorted and holds at most slots() rows. False with the pending error
    // when the file cannot be positioned or read.
    bool load(const std::vector<int32_t> &rows) {
        std::vector<char> keep(static_cast<std::size_t>(slots_), 0);
        std::vector<int32_t> missing;
        for (int32_t r : rows) {
            int64_t slot = where_[static_cast<std::size_t>(r)];
            if (slot >= 0)
                keep[static_cast<std::size_t>(slot)] = 1;
            else
                missing.push_back(r);
        }
        std::size_t next_free = 0;
        for (int32_t r : missing) {
            while (keep[next_free]) ++next_free;
            int64_t slot = static_cast<int64_t>(next_free);
            keep[next_free] = 1;
            if (slot_row_[next_free] >= 0) where_[static_cast<std::size_t>(slot_row_[next_free])] = -1;
            slot_row_[next_free] = -1;
            if (!seek_pixel(file_, row_bytes_, r, 0)) {
                set_dll_error("Image seek error.", kRoutine);
                return false;
            }
            if (!file_read_exactly(file_, row(slot), static_cast<std::size_t>(row_bytes_))) return false;
            slot_row_[next_free] = r;
            where_[static_cast<std::size_t>(r)] = slot;
        }
        return true;
    }

    const uint8_t *row_of(int32_t r) const {
        int64_t slot = where_[static_cast<std::size_t>(r)];
        return slot < 0 ? nullptr : data_.data() + slot * row_bytes_;
    }

private:
    uint8_t *row(int64_t slot) { return data_.data() + slot * row_bytes_; }

    BinaryFile &file_;
    int64_t row_bytes_;
    int64_t slots_;
    std::vector<uint8_t> data_;
    std::vector<int32_t> slot_row_;
    std::vector<int64_t> where_;  // slot of each input row, -1 when not held
};

// The whole input in memory, its rows read when a thread first needs them
// (each once, by position, so threads may read at the same time; the
// memory is not cleared first, its pages are taken as the rows come).
class SharedRows {
public:
    SharedRows(const BinaryFile &file, int64_t row_bytes, int32_t height)
        : file_(file),
          row_bytes_(row_bytes),
          data_(std::make_unique_for_overwrite<uint8_t[]>(static_cast<std::size_t>(row_bytes * height))),
          loaded_(static_cast<std::size_t>(height)) {}

    // Row r, read first when it is not yet; null when the read fails, with
    // the read_at result in `error`.
    const uint8_t *row(int32_t r, int &error) {
        std::atomic<uint8_t> &loaded = loaded_[static_cast<std::size_t>(r)];
        uint8_t *at = data_.get() + r * row_bytes_;
        if (loaded.load(std::memory_order_acquire)) return at;
        std::lock_guard<std::mutex> lock(mutexes_[static_cast<std::size_t>(r) % kLocks]);
        if (!loaded.load(std::memory_order_relaxed)) {
            error = read_at(file_, at, static_cast<std::size_t>(row_bytes_), kOrbHeaderSize + r * row_bytes_);
            if (error != 0) return nullptr;
            loaded.store(1, std::memory_order_release);
        }
        return at;
    }

private:
    // Rows are read under one of these locks (row number modulo their
    // count), so that threads read different rows at the same time.
    static constexpr std::size_t kLocks = 64;

    const BinaryFile &file_;
    int64_t row_bytes_;
    std::unique_ptr<uint8_t[]> data_;
    std::vector<std::atomic<uint8_t>> loaded_;
    std::mutex mutexes_[kLocks];
};

// Copies the pixels of one output row from their input rows (row_of gives
// the row's bytes or null, the same for one row throughout a call); the
// others keep what they hold.
template <class RowOf>
void gather(const int32_t *rows, const int32_t *columns, int width, int64_t pixel_bytes, RowOf &&row_of, uint8_t *out) {
    // Neighbouring pixels mostly come from one input row: its bytes are
    // asked for once a run.
    int32_t held = -1;
    const uint8_t *src = nullptr;
    auto source = [&](int32_t r) {
        if (r != held) {
            src = row_of(r);
            held = r;
        }
        return src;
    };
    if (pixel_bytes == 1) {
        for (int c = 0; c < width; ++c) {
            if (rows[c] < 0) continue;
            if (const uint8_t *row = source(rows[c])) out[c] = row[columns[c]];
        }
        return;
    }
    for (int c = 0; c < width; ++c) {
        if (rows[c] < 0) continue;
        if (const uint8_t *row = source(rows[c])) {
            out[2 * c] = row[2 * columns[c]];
            out[2 * c + 1] = row[2 * columns[c] + 1];
        }
    }
}

}  // namespace

void pix_project(BinaryFile &input, BinaryFile &reference, BinaryFile &output, int64_t row_budget,
                 ReprojectTally *tally) {
    OrbHeader out;
    if (!hdr_read(reference, out)) return;
    hdr_set_title(out, "Process Reproject");
    OrbHeader in;
    if (!hdr_read(input, in)) return;
    // The pixels are the input's, so are their type and calibration.
    out.IMAGE_TYPE = in.IMAGE_TYPE;
    out.BITS_PER_PIXEL = in.BITS_PER_PIXEL;
    out.LOWER = in.LOWER;
    out.UPPER = in.UPPER;
    out.MISSING = in.MISSING;
    out.M = in.M;
    out.B = in.B;
    out.DECIMALS = in.DECIMALS;
    const int64_t pixel_bytes = in.BITS_PER_PIXEL / 8;
    if (in.BITS_PER_PIXEL != 8 && in.BITS_PER_PIXEL != 16) {
        set_dll_error("Images of " + std::to_string(in.BITS_PER_PIXEL) + " bits per pixel cannot be reprojected",
                      kRoutine);
        return;
    }
    if (!hdr_write(output, out)) return;
    if (out.WIDTH <= 0 || out.HEIGHT <= 0) return;  // no pixels

    const int in_height = in.HEIGHT, in_width = in.WIDTH;
    const int out_height = out.HEIGHT, out_width = out.WIDTH;
    const int64_t in_row_bytes = image_row_bytes(in);
    const auto out_row_bytes = static_cast<std::size_t>(out_width * pixel_bytes);
    // Blocks of output rows for the threads, each with its own buffers.
    const int block_rows = std::clamp(kBlockPixels / out_width, 1, out_height);
    const int slots = block_slots();
    const auto block_pixels = static_cast<std::size_t>(block_rows) * static_cast<std::size_t>(out_width);
    if (!can_allocate(static_cast<int64_t>(slots) * static_cast<int64_t>(block_pixels) * (8 + pixel_bytes) +
                      RowSources::memory_for(out_width) * slots)) {
        set_dll_error("Not enough memory for one image row.", kRoutine);
        return;
    }
    std::vector<int32_t> source_rows(block_pixels * static_cast<std::size_t>(slots));
    std::vector<int32_t> source_columns(source_rows.size());
    std::vector<uint8_t> pixels(block_pixels * static_cast<std::size_t>(slots) * static_cast<std::size_t>(pixel_bytes));
    std::vector<int> read_result(static_cast<std::size_t>(slots), 0);

    // The input rows: all of them when the budget holds them, read as
    // threads need them; else as many as it holds, in a cache the calling
    // thread fills.
    int64_t cache_rows =
        in_row_bytes > 0 ? std::max<int64_t>(1, std::min<int64_t>(in_height, row_budget / in_row_bytes)) : 1;
    while (cache_rows > 1 && !can_allocate(cache_rows * in_row_bytes)) cache_rows /= 2;
    const bool whole = cache_rows == in_height;
    std::unique_ptr<SharedRows> shared;
    std::unique_ptr<RowCache> cache;
    if (whole)
        shared = std::make_unique<SharedRows>(input, in_row_bytes, in_height);
    else
        cache = std::make_unique<RowCache>(input, in_row_bytes, cache_rows, in_height);

    const uint8_t missing[2] = {out.MISSING, 0};
    const MapProjection out_grid(map_grid(out)), in_grid(map_grid(in));
    std::vector<RowSources> sources;
    sources.reserve(static_cast<std::size_t>(slots));
    for (int i = 0; i < slots; ++i) sources.emplace_back(out_grid, in_grid, out_width, in_height, in_width);
    auto first_row = [&](int64_t b) { return static_cast<int>(b) * block_rows; };
    auto rows_of = [&](int64_t b) { return std::min(block_rows, out_height - first_row(b)); };
    auto at = [&](int slot, int i) {
        return static_cast<std::size_t>(slot) * block_pixels +
               static_cast<std::size_t>(i) * static_cast<std::size_t>(out_width);
    };
    auto fill_missing = [&](uint8_t *row) {
        if (pixel_bytes == 1) {
            std::memset(row, missing[0], out_row_bytes);
            return;
        }
        for (std::size_t c = 0; c < out_row_bytes; c += 2) {
            row[c] = missing[0];
            row[c + 1] = missing[1];
        }
    };

    const BlockWork work = [&](int64_t b, int slot) {
        RowSources &found = sources[static_cast<std::size_t>(slot)];
        for (int i = 0; i < rows_of(b); ++i) {
            const std::size_t k = at(slot, i);
            int32_t *rows = source_rows.data() + k, *columns = source_columns.data() + k;
            found.find(first_row(b) + i, rows, columns);
            if (!whole) continue;
            uint8_t *row = pixels.data() + k * static_cast<std::size_t>(pixel_bytes);
            fill_missing(row);
            int error = 0;
            gather(
                rows, columns, out_width, pixel_bytes, [&](int32_t r) { return shared->row(r, error); }, row);
            if (error != 0) {
                read_result[static_cast<std::size_t>(slot)] = error;
                return;
            }
        }
    };
    std::vector<int32_t> wanted;
    std::size_t written = 0, handed = 0;  // output bytes, and those handed to the disk
    const BlockFinish finish = [&](int64_t b, int slot) {
        if (!reported_read(std::exchange(read_result[static_cast<std::size_t>(slot)], 0))) return false;
        for (int i = 0; i < rows_of(b); ++i) {
            if (run_away_progress(first_row(b) + i + 1, out_height)) return false;
            const std::size_t k = at(slot, i);
            uint8_t *row = pixels.data() + k * static_cast<std::size_t>(pixel_bytes);
            if (!whole) {
                // The input rows this output row needs, as many at a time
                // as the cache holds.
                const int32_t *rows = source_rows.data() + k, *columns = source_columns.data() + k;
                wanted.clear();
                for (int c = 0; c < out_width; ++c)
                    if (rows[c] >= 0) wanted.push_back(rows[c]);
                std::sort(wanted.begin(), wanted.end());
                wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
                fill_missing(row);
                for (std::size_t from = 0; from < wanted.size(); from += static_cast<std::size_t>(cache_rows)) {
                    const std::size_t to = std::min(wanted.size(), from + static_cast<std::size_t>(cache_rows));
                    const std::vector<int32_t> group(wanted.begin() + static_cast<std::ptrdiff_t>(from),
                                                     wanted.begin() + static_cast<std::ptrdiff_t>(to));
                    if (!cache->load(group)) return false;
                    gather(
                        rows,
                        columns,
                        out_width,
                        pixel_bytes,
                        [&](int32_t r) { return r < group.front() || r > group.back() ? nullptr : cache->row_of(r); },
                        row);
                }
            }
            if (!file_write_exactly(output, row, out_row_bytes)) {
                show_error_box(with_reason("File write error", errno));
                return false;
            }
            written += out_row_bytes;
            if (written - handed >= kWritebackStep) {
                handed = written;
                if (!begin_writeback(output)) {
                    show_error_box(with_reason("File write error", errno));
                    return false;
                }
            }
        }
        return true;
    };
    const int64_t blocks = (out_height + block_rows - 1) / block_rows;
    run_blocks(blocks, slots, work, finish);
    if (tally) {
        *tally = ReprojectTally{};
        tally->pixels = int64_t{out_width} * out_height;
        for (const RowSources &s : sources) {
            tally->lattice += s.lattice_pixels();
            tally->exact += s.exact_pixels();
        }
    }
}

}  // namespace engine
