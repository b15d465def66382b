/*
 * Applies a w x w moving-window maximum, minimum, median or mean to an 8-bit image, leaving pixels
 * outside a valid range as they are. filter_image checks the header and the width, writes the
 * header and h = w/2 zero rows, then splits the inner rows into blocks for run_blocks. The work
 * step reads a block's rows, plus h rows above and below, into its slot's buffer and filters each
 * row through filter_row. The finish step reports a failed read, writes the block and reports
 * progress. filter_row zeroes the row and dispatches to a kernel per type, with a faster path for
 * width-3 medians.
 */
#include "raster/filter.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "filters.filter_image";
constexpr int kMaxWidth = 15;
// Output bytes of one block of rows handed to a thread.
constexpr int kBlockBytes = 1 << 16;

// Both bounds count as valid, so lo = hi accepts a single value and lo > hi accepts none.
inline bool valid(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }

// Sum / count rounded to the nearest integer, halves to even.
inline uint8_t rounded_mean(int sum, int count) {
    // count must be at least 1. Example: 7 / 2 gives q 3, rem 1 and twice 2 = count with q odd, so
    // 4; 5 / 2 stays 2; 8 / 3 gives twice 4 > 3, so 3.
    const int q = sum / count, rem = sum % count;
    const int twice = 2 * rem;
    if (twice > count || (twice == count && (q & 1))) return static_cast<uint8_t>(q + 1);
    return static_cast<uint8_t>(q);
}

// Column sums and counts of valid values are built once, then a running total over w columns
// slides one column per pixel, so each pixel costs two additions and two subtractions whatever w
// is.
void mean_row(const uint8_t *const *rows, std::size_t width, std::size_t w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const std::size_t h = w / 2;
    std::vector<int> sums(width), counts(width);
    for (std::size_t c = 0; c < width; ++c) {
        int s = 0, n = 0;
        for (std::size_t r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            const bool ok = valid(v, lo, hi);
            s += ok ? v : 0;
            n += ok;
        }
        sums[c] = s;
        counts[c] = n;
    }
    int s = 0, n = 0;
    // Primes columns 0 .. w-2; each step adds the column at x + h before its output and drops x -
    // h after it.
    for (std::size_t c = 0; c < w - 1; ++c) {
        s += sums[c];
        n += counts[c];
    }
    const uint8_t *centre = rows[h];
    for (std::size_t x = h; x < width - h; ++x) {
        s += sums[x + h];
        n += counts[x + h];
        const uint8_t v = centre[x];
        // The centre is inside the window, so when it is valid n is at least 1 and the division in
        // rounded_mean is defined.
        out[x] = valid(v, lo, hi) ? rounded_mean(s, n) : v;
        s -= sums[x - h];
        n -= counts[x - h];
    }
}

// Unlike the mean and the median, each pixel rescans its 2h + 1 column extremes, so the cost per
// pixel grows with w.
template <bool kMaximum>
void extreme_row(const uint8_t *const *rows, std::size_t width, std::size_t w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const std::size_t h = w / 2;
    // Per column the extreme of its valid values; -1 (maximum) or 256
    // (minimum) when it has none.
    constexpr int kNone = kMaximum ? -1 : 256;
    std::vector<int> column(width);
    for (std::size_t c = 0; c < width; ++c) {
        int e = kNone;
        for (std::size_t r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            if (valid(v, lo, hi)) e = kMaximum ? std::max<int>(e, v) : std::min<int>(e, v);
        }
        column[c] = e;
    }
    const uint8_t *centre = rows[h];
    for (std::size_t x = h; x < width - h; ++x) {
        const uint8_t v = centre[x];
        if (!valid(v, lo, hi)) {
            out[x] = v;
            continue;
        }
        int e = column[x - h];
        for (std::size_t c = x - h + 1; c <= x + h; ++c) e = kMaximum ? std::max(e, column[c]) : std::min(e, column[c]);
        // The valid centre's own column has a real extreme, so kNone never reaches the output and
        // e stays within 0..255.
        out[x] = static_cast<uint8_t>(e);
    }
}

// A histogram of the window's valid values slides along the row; the median
// (rank ceil(n / 2)) moves from its last place by the few values that change.
void median_row(const uint8_t *const *rows, std::size_t width, std::size_t w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const std::size_t h = w / 2;
    int hist[256] = {};
    int n = 0, m = 0, below = 0;  // below: how many values are less than m
    // Adds (delta 1) or removes (delta -1) the valid values of column c, keeping below equal to
    // the count of values under the current m.
    auto add = [&](std::size_t c, int delta) {
        for (std::size_t r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            if (!valid(v, lo, hi)) continue;
            hist[v] += delta;
            n += delta;
            if (v < m) below += delta;
        }
    };
    // Primes columns 0 .. w-2; each step adds column x + h first and drops x - h only after the
    // output, as in mean_row.
    for (std::size_t c = 0; c < w - 1; ++c) add(c, 1);
    const uint8_t *centre = rows[h];
    for (std::size_t x = h; x < width - h; ++x) {
        add(x + h, 1);
        const uint8_t v = centre[x];
        if (!valid(v, lo, hi)) {
            out[x] = v;
        } else {
            // The two loops then move m down while rank or more values lie below it, and up while
            // the values at or below m are fewer than rank, ending at the rank-th smallest.
            // Example: values 2, 5, 5, 9 give n 4, rank 2 and m 5. A valid centre keeps n at least
            // 1.
            const int rank = (n + 1) / 2;
            while (below >= rank) below -= hist[--m];
            while (below + hist[m] < rank) below += hist[m++];
            out[x] = static_cast<uint8_t>(m);
        }
        // Drops the leftmost column after use, so the next centre's window is complete once it
        // adds its new right column.
        add(x - h, -1);
    }
}

// Sorts the three ascending: a gets the smallest, b the middle, c the largest.
inline void sort3(uint8_t &a, uint8_t &b, uint8_t &c) {
    const uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = std::min(lo, c);
    const uint8_t top = std::max(hi, c);
    b = std::max(lo, std::min(hi, c));
    c = top;
}

// The middle of three values; for example 7, 2, 5 gives max(2, min(7, 5)) = 5.
inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// A compare-exchange: a ends as the smaller value, b as the larger.
inline void order(uint8_t &a, uint8_t &b) {
    const uint8_t low = std::min(a, b);
    b = std::max(a, b);
    a = low;
}

// Width 3 where some of the window's values are not valid: the invalid
// values become 255 and a sorting network orders the nine, so the valid
// ones come first in order and the wanted one is picked by its rank. No
// branch depends on the data, so the loop runs over many pixels at once.
void median3_row_with_invalid(const uint8_t *const *rows, std::size_t width, uint8_t lo, uint8_t hi, uint8_t *out) {
    const uint8_t *__restrict r0 = rows[0];
    const uint8_t *__restrict r1 = rows[1];
    const uint8_t *__restrict r2 = rows[2];
    for (std::size_t x = 1; x < width - 1; ++x) {
        uint8_t v[9] = {r0[x - 1], r0[x], r0[x + 1], r1[x - 1], r1[x], r1[x + 1], r2[x - 1], r2[x], r2[x + 1]};
        uint8_t n = 0;
        for (uint8_t &e : v) {
            // ok is 1 or 0, so ok - 1 is 0 or 255: OR-ing leaves a valid value as it is and turns
            // an invalid one into 255.
            const uint8_t ok = static_cast<uint8_t>((e >= lo) & (e <= hi));
            n = static_cast<uint8_t>(n + ok);
            e = static_cast<uint8_t>(e | static_cast<uint8_t>(ok - 1));  // invalid: 255
        }
        order(v[0], v[3]), order(v[1], v[7]), order(v[2], v[5]), order(v[4], v[8]);
        order(v[0], v[7]), order(v[2], v[4]), order(v[3], v[8]), order(v[5], v[6]);
        order(v[0], v[2]), order(v[1], v[3]), order(v[4], v[5]), order(v[7], v[8]);
        order(v[1], v[4]), order(v[3], v[6]), order(v[5], v[7]);
        order(v[0], v[1]), order(v[2], v[4]), order(v[3], v[5]), order(v[6], v[8]);
        order(v[2], v[3]), order(v[4], v[5]), order(v[6], v[7]);
        order(v[1], v[2]), order(v[3], v[4]), order(v[5], v[6]);
        // The lower middle of n values: rank (n + 1) / 2, at most 5.
        const uint8_t rank = static_cast<uint8_t>((n + 1) / 2);
        // m ends as v[rank - 1], since each k below rank replaces it. Example: 4 valid values give
        // rank 2 and v[1], the lower middle.
        uint8_t m = v[0];
        for (uint8_t k = 1; k < 5; ++k) m = rank > k ? v[k] : m;
        const uint8_t centre = r1[x];
        // An invalid centre is copied as it stands, so n is at least 1 whenever m is used.
        out[x] = (centre >= lo && centre <= hi) ? m : centre;
    }
}

// Width 3: with all nine values valid the median is the middle of (largest
// column minimum, middle column median, smallest column maximum), each
// column sorted once; a row with invalid values goes through the sorting
// network.
void median3_row(const uint8_t *const *rows, std::size_t width, uint8_t lo, uint8_t hi, uint8_t *out) {
    // Checks every column of the three rows, the border ones included; a single invalid value
    // anywhere sends the whole row through the sorting network.
    bool all_valid = true;
    for (int r = 0; r < 3; ++r) {
        uint8_t ok = 1;
        for (std::size_t c = 0; c < width; ++c) ok &= static_cast<uint8_t>((rows[r][c] >= lo) & (rows[r][c] <= hi));
        all_valid = all_valid && ok;
    }
    if (!all_valid) {
        median3_row_with_invalid(rows, width, lo, hi, out);
        return;
    }
    std::vector<uint8_t> low(width), mid(width), high(width);
    for (std::size_t c = 0; c < width; ++c) {
        uint8_t a = rows[0][c], b = rows[1][c], d = rows[2][c];
        sort3(a, b, d);
        low[c] = a;
        mid[c] = b;
        high[c] = d;
    }
    // Example: columns sorted as (1,4,9), (2,5,8), (3,6,7) give max low 3, median mid 5 and min
    // high 7, so 5, the median of the nine.
    for (std::size_t x = 1; x < width - 1; ++x)
        out[x] = median3(std::max({low[x - 1], low[x], low[x + 1]}),
                         median3(mid[x - 1], mid[x], mid[x + 1]),
                         std::min({high[x - 1], high[x], high[x + 1]}));
}

}  // namespace

void filter_row(const uint8_t *const *rows, std::size_t width, std::size_t w, uint8_t type, uint8_t lo, uint8_t hi,
                uint8_t *out) {
    // Zeroing first gives the w/2 border columns their 0, and makes a width of 0 or wider than the
    // row yield a row of zeros.
    std::fill_n(out, width, 0);
    if (w == 0 || w > width) return;
    switch (type) {
        case kFilterMaximum:
            extreme_row<true>(rows, width, w, lo, hi, out);
            break;
        case kFilterMinimum:
            extreme_row<false>(rows, width, w, lo, hi, out);
            break;
        // Only width 3 takes the fixed-size path; other widths use the sliding histogram.
        case kFilterMedian:
            if (w == 3)
                median3_row(rows, width, lo, hi, out);
            else
                median_row(rows, width, w, lo, hi, out);
            break;
        default:
            mean_row(rows, width, w, lo, hi, out);
            break;
    }
}

void filter_image(BinaryFile &input, BinaryFile &output, uint8_t w, uint8_t type, uint8_t lower, uint8_t upper) {
    OrbHeader header;
    if (!hdr_read(input, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be filtered.", kRoutine);
        return;
    }
    // With w odd and at most the height, height >= 2h + 1, so centres below is at least 1.
    if (w == 0 || w % 2 == 0 || w > kMaxWidth || w > header.WIDTH || w > header.HEIGHT) {
        set_dll_error("Filter width " + std::to_string(w) +
                          " is not valid: it must be odd, at most 15 and not larger than the image.",
                      kRoutine);
        return;
    }
    if (!hdr_write(output, header)) return;
    uint8_t lo = header.LOWER, hi = header.UPPER;
    // When both thresholds are 0 the header's range is used; otherwise both replace it, even when
    // only one of them is nonzero.
    if (lower != 0 || upper != 0) {
        lo = lower;
        hi = upper;
    }
    const int width = header.WIDTH, height = header.HEIGHT, h = w / 2;
    // Blocks of output rows, each with the rows its windows reach.
    const int centres = height - 2 * h;
    // Example: width 1000 gives 65 rows per block; the clamp keeps at least one row and no more
    // than there are inner rows.
    const int block_rows = std::clamp(static_cast<int>(kBlockBytes / width), 1, centres);
    // Each slot owns its own input and output slices, so blocks in flight do not share buffers.
    const int slots = block_slots();
    const auto row_bytes = static_cast<std::size_t>(width);
    const std::size_t in_size = static_cast<std::size_t>(block_rows + 2 * h) * row_bytes;
    const std::size_t out_size = static_cast<std::size_t>(block_rows) * row_bytes;
    std::vector<uint8_t> in, out;
    try {
        in.resize(in_size * static_cast<std::size_t>(slots));
        // Zero-filled, so the same slice serves as the h zero rows written at the top.
        out.assign(out_size * static_cast<std::size_t>(slots), 0);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for the filter buffers.", kRoutine);
        return;
    }
    // The rows of zeros above and below.
    for (int i = 0; i < h; ++i)
        if (!file_write_exactly(output, out.data(), row_bytes)) return;
    // The work step parks a failed read here per slot, and the finish step reports it.
    std::vector<int> read_result(static_cast<std::size_t>(slots), 0);
    // Block b's first centre row is h + b * block_rows; the last block gets whatever rows remain
    // before the bottom h rows.
    auto first_centre = [&](int64_t b) { return h + static_cast<int>(b) * block_rows; };
    auto rows_of = [&](int64_t b) { return std::min(block_rows, height - h - first_centre(b)); };
    const BlockWork work = [&](int64_t b, int slot) {
        const int first = first_centre(b), n = rows_of(b);
        uint8_t *rows = in.data() + in_size * static_cast<std::size_t>(slot);
        uint8_t *result = out.data() + out_size * static_cast<std::size_t>(slot);
        // Reads n + 2h rows, starting h rows above the first centre and past the header, so every
        // window has its full w rows.
        const int r = read_at(
            input, rows, static_cast<std::size_t>(n + 2 * h) * row_bytes, kOrbHeaderSize + int64_t{first - h} * width);
        if (r != 0) {
            read_result[static_cast<std::size_t>(slot)] = r;
            return;
        }
        std::vector<const uint8_t *> window(w);
        // Output row i uses buffer rows i .. i + w - 1, whose middle is image row first + i.
        for (int i = 0; i < n; ++i) {
            for (std::size_t k = 0; k < w; ++k) window[k] = rows + (static_cast<std::size_t>(i) + k) * row_bytes;
            filter_row(window.data(), row_bytes, w, type, lo, hi, result + static_cast<std::size_t>(i) * row_bytes);
        }
    };
    const BlockFinish finish = [&](int64_t b, int slot) {
        // Resets the slot's result to 0, so a later block in the same slot starts clean.
        if (!reported_read(std::exchange(read_result[static_cast<std::size_t>(slot)], 0))) return false;
        const int n = rows_of(b);
        if (!file_write_exactly(output,
                                out.data() + out_size * static_cast<std::size_t>(slot),
                                static_cast<std::size_t>(n) * row_bytes))
            return false;
        // At the last block first + n is height - h, so the progress reaches height.
        return !run_away_progress(first_centre(b) + n + h, height);
    };
    // Example: height 100 and w 3 give 98 centres; with 65-row blocks that is 2 blocks, of 65 and
    // 33 rows.
    if (!run_blocks((centres + block_rows - 1) / block_rows, slots, work, finish)) return;
    // Slot 0's first row holds filtered data by now, so it is zeroed again for the bottom rows.
    std::fill_n(out.begin(), row_bytes, 0);
    for (int i = 0; i < h; ++i)
        if (!file_write_exactly(output, out.data(), row_bytes)) return;
}

}  // namespace engine
