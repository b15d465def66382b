#include "raster/filter.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "filters.filter_image";
constexpr int kMaxWidth = 15;

inline bool valid(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }

// Sum / count rounded to the nearest integer, halves to even.
inline uint8_t rounded_mean(int sum, int count) {
    const int q = sum / count, rem = sum % count;
    const int twice = 2 * rem;
    if (twice > count || (twice == count && (q & 1))) return static_cast<uint8_t>(q + 1);
    return static_cast<uint8_t>(q);
}

void mean_row(const uint8_t *const *rows, int width, int w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const int h = w / 2;
    std::vector<int> sums(width), counts(width);
    for (int c = 0; c < width; ++c) {
        int s = 0, n = 0;
        for (int r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            const bool ok = valid(v, lo, hi);
            s += ok ? v : 0;
            n += ok;
        }
        sums[c] = s;
        counts[c] = n;
    }
    int s = 0, n = 0;
    for (int c = 0; c < w - 1; ++c) {
        s += sums[c];
        n += counts[c];
    }
    const uint8_t *centre = rows[h];
    for (int x = h; x < width - h; ++x) {
        s += sums[x + h];
        n += counts[x + h];
        const uint8_t v = centre[x];
        out[x] = valid(v, lo, hi) ? rounded_mean(s, n) : v;
        s -= sums[x - h];
        n -= counts[x - h];
    }
}

template <bool kMaximum>
void extreme_row(const uint8_t *const *rows, int width, int w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const int h = w / 2;
    // Per column the extreme of its valid values; -1 (maximum) or 256
    // (minimum) when it has none.
    constexpr int kNone = kMaximum ? -1 : 256;
    std::vector<int> column(width);
    for (int c = 0; c < width; ++c) {
        int e = kNone;
        for (int r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            if (valid(v, lo, hi)) e = kMaximum ? std::max<int>(e, v) : std::min<int>(e, v);
        }
        column[c] = e;
    }
    const uint8_t *centre = rows[h];
    for (int x = h; x < width - h; ++x) {
        const uint8_t v = centre[x];
        if (!valid(v, lo, hi)) {
            out[x] = v;
            continue;
        }
        int e = column[x - h];
        for (int c = x - h + 1; c <= x + h; ++c) e = kMaximum ? std::max(e, column[c]) : std::min(e, column[c]);
        out[x] = static_cast<uint8_t>(e);
    }
}

// A histogram of the window's valid values slides along the row; the median
// (rank ceil(n / 2)) moves from its last place by the few values that change.
void median_row(const uint8_t *const *rows, int width, int w, uint8_t lo, uint8_t hi, uint8_t *out) {
    const int h = w / 2;
    int hist[256] = {};
    int n = 0, m = 0, below = 0;  // below: how many values are less than m
    auto add = [&](int c, int delta) {
        for (int r = 0; r < w; ++r) {
            const uint8_t v = rows[r][c];
            if (!valid(v, lo, hi)) continue;
            hist[v] += delta;
            n += delta;
            if (v < m) below += delta;
        }
    };
    for (int c = 0; c < w - 1; ++c) add(c, 1);
    const uint8_t *centre = rows[h];
    for (int x = h; x < width - h; ++x) {
        add(x + h, 1);
        const uint8_t v = centre[x];
        if (!valid(v, lo, hi)) {
            out[x] = v;
        } else {
            const int rank = (n + 1) / 2;
            while (below >= rank) below -= hist[--m];
            while (below + hist[m] < rank) below += hist[m++];
            out[x] = static_cast<uint8_t>(m);
        }
        add(x - h, -1);
    }
}

inline void sort3(uint8_t &a, uint8_t &b, uint8_t &c) {
    const uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = std::min(lo, c);
    const uint8_t top = std::max(hi, c);
    b = std::max(lo, std::min(hi, c));
    c = top;
}

inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Width 3: with all nine values valid the median is the middle of (largest
// column minimum, middle column median, smallest column maximum), each
// column sorted once; other windows sort their valid values.
void median3_row(const uint8_t *const *rows, int width, uint8_t lo, uint8_t hi, uint8_t *out) {
    std::vector<uint8_t> low(width), mid(width), high(width), count(width);
    for (int c = 0; c < width; ++c) {
        uint8_t a = rows[0][c], b = rows[1][c], d = rows[2][c];
        count[c] = static_cast<uint8_t>(valid(a, lo, hi) + valid(b, lo, hi) + valid(d, lo, hi));
        sort3(a, b, d);
        low[c] = a;
        mid[c] = b;
        high[c] = d;
    }
    for (int x = 1; x < width - 1; ++x) {
        const uint8_t v = rows[1][x];
        if (!valid(v, lo, hi)) {
            out[x] = v;
        } else if (count[x - 1] + count[x] + count[x + 1] == 9) {
            out[x] = median3(std::max({low[x - 1], low[x], low[x + 1]}), median3(mid[x - 1], mid[x], mid[x + 1]),
                             std::min({high[x - 1], high[x], high[x + 1]}));
        } else {
            uint8_t values[9];
            int n = 0;
            for (int r = 0; r < 3; ++r)
                for (int c = x - 1; c <= x + 1; ++c)
                    if (valid(rows[r][c], lo, hi)) values[n++] = rows[r][c];
            for (int i = 1; i < n; ++i)  // insertion sort of at most nine values
                for (int j = i; j > 0 && values[j - 1] > values[j]; --j) std::swap(values[j - 1], values[j]);
            out[x] = values[(n + 1) / 2 - 1];
        }
    }
}

}  // namespace

void filter_row(const uint8_t *const *rows, int width, int w, uint8_t type, uint8_t lo, uint8_t hi,
                uint8_t *out) {
    std::fill_n(out, width, 0);
    if (w > width) return;
    switch (type) {
        case kFilterMaximum: extreme_row<true>(rows, width, w, lo, hi, out); break;
        case kFilterMinimum: extreme_row<false>(rows, width, w, lo, hi, out); break;
        case kFilterMedian:
            if (w == 3)
                median3_row(rows, width, lo, hi, out);
            else
                median_row(rows, width, w, lo, hi, out);
            break;
        default: mean_row(rows, width, w, lo, hi, out); break;
    }
}

void filter_image(BinaryFile &input, BinaryFile &output, uint8_t w, uint8_t type, uint8_t lower,
                  uint8_t upper) {
    OrbHeader header;
    if (!hdr_read(input, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be filtered.", kRoutine);
        return;
    }
    if (w == 0 || w % 2 == 0 || w > kMaxWidth || w > header.WIDTH || w > header.HEIGHT) {
        set_dll_error("Filter width " + std::to_string(w) +
                          " is not valid: it must be odd, at most 15 and not larger than the image.",
                      kRoutine);
        return;
    }
    if (!hdr_write(output, header)) return;
    uint8_t lo = header.LOWER, hi = header.UPPER;
    if (lower != 0 || upper != 0) {
        lo = lower;
        hi = upper;
    }
    const int width = header.WIDTH, height = header.HEIGHT, h = w / 2;
    std::vector<std::vector<uint8_t>> ring;
    std::vector<uint8_t> out;
    try {
        ring.assign(w, std::vector<uint8_t>(static_cast<std::size_t>(width)));
        out.assign(static_cast<std::size_t>(width), 0);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for the filter buffers.", kRoutine);
        return;
    }
    for (int i = 0; i < h; ++i)
        if (!file_write_exactly(output, out.data(), out.size())) return;
    std::vector<const uint8_t *> window(w);
    for (int r = 0; r < height; ++r) {
        if (run_away_progress(r + 1, height)) return;
        // Row r lands in slot r mod w; the window lists the last w rows in order.
        if (!file_read_exactly(input, ring[r % w].data(), out.size())) return;
        if (r + 1 < w) continue;
        for (int k = 0; k < w; ++k) window[k] = ring[(r + 1 + k) % w].data();
        filter_row(window.data(), width, w, type, lo, hi, out.data());
        if (!file_write_exactly(output, out.data(), out.size())) return;
    }
    std::fill(out.begin(), out.end(), 0);
    for (int i = 0; i < h; ++i)
        if (!file_write_exactly(output, out.data(), out.size())) return;
}

}  // namespace engine
