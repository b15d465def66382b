#include "series_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/text.h"

namespace engine {
namespace {

// Pixels handled together: the accumulators of a tile stay in the first
// level cache while every image's stretch of the tile streams past.
constexpr std::size_t kTile = 4096;
constexpr uint8_t kFlagClass = 255;

// One tile of the series: pixels [base, base + n) of every image.
struct Tile {
    const uint8_t *const *images;
    int count;
    std::size_t base;
    std::size_t n;
    uint8_t lo;
    uint8_t hi;
};

inline uint8_t valid(uint8_t v, uint8_t lo, uint8_t hi) { return static_cast<uint8_t>((v >= lo) & (v <= hi)); }

// 0xFF where valid, 0 elsewhere: branch-free selection in byte loops.
inline uint8_t valid_mask(uint8_t v, uint8_t lo, uint8_t hi) { return static_cast<uint8_t>(0 - valid(v, lo, hi)); }

inline uint8_t max8(uint8_t a, uint8_t b) { return a > b ? a : b; }
inline uint8_t min8(uint8_t a, uint8_t b) { return a < b ? a : b; }

// Marks the pixels of the tile where some image holds the flag class.
void flags_of(const Tile t, uint8_t *flag) {
    std::memset(flag, 0, t.n);
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *x = t.images[k] + t.base;
        for (std::size_t i = 0; i < t.n; ++i) flag[i] |= static_cast<uint8_t>(x[i] == kFlagClass);
    }
}

// Count, sum, largest and smallest valid value of every pixel of the tile.
struct Basic {
    uint8_t n[kTile];
    uint16_t sum[kTile];
    uint8_t max[kTile];
    uint8_t min[kTile];
};

// The wanted accumulators are template arguments so that every loop is a
// straight run of byte operations the compiler can vectorise.
template <bool kSum, bool kMax, bool kMin>
void basic_of(const Tile t, Basic &b) {
    std::memset(b.n, 0, t.n);
    if (kSum) std::memset(b.sum, 0, t.n * sizeof b.sum[0]);
    if (kMax) std::memset(b.max, 0, t.n);
    if (kMin) std::memset(b.min, 255, t.n);
    uint8_t *__restrict n = b.n;
    uint16_t *__restrict sum = b.sum;
    uint8_t *__restrict mx = b.max;
    uint8_t *__restrict mn = b.min;
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *__restrict x = t.images[k] + t.base;
        const uint8_t lo = t.lo, hi = t.hi;
        for (std::size_t i = 0; i < t.n; ++i) {
            const uint8_t v = x[i], m = valid_mask(v, lo, hi);
            n[i] = static_cast<uint8_t>(n[i] - static_cast<int8_t>(m));
            if constexpr (kSum) sum[i] = static_cast<uint16_t>(sum[i] + (v & m));
            if constexpr (kMax) mx[i] = max8(mx[i], static_cast<uint8_t>(v & m));
            if constexpr (kMin) mn[i] = min8(mn[i], static_cast<uint8_t>(v | static_cast<uint8_t>(~m)));
        }
    }
}

// Rounds to the nearest whole number, halves to the even one, within
// +-kRoundLimit (beyond it every result of the kernels is clamped anyway).
// Done by hand: the library's rounding saves and restores the floating
// point state on every call, which dominates a per-pixel loop.
constexpr long double kRoundLimit = 1e6L;
inline int64_t round_half_even(long double v) {
    if (v > kRoundLimit) return static_cast<int64_t>(kRoundLimit);
    if (v < -kRoundLimit) return -static_cast<int64_t>(kRoundLimit);
    auto whole = static_cast<int64_t>(v);  // toward zero
    long double rest = v - static_cast<long double>(whole);
    if (rest > 0.5L || (rest == 0.5L && (whole & 1))) ++whole;
    if (rest < -0.5L || (rest == -0.5L && (whole & 1))) --whole;
    return whole;
}

// The mean sum / count rounded to the nearest whole number, halves to the
// even one, for a count from 1 to 255 and any sum below 2^16. The quotient
// is taken in single precision: it lies within one unit in its last place
// of sum / count (whatever the rounding mode), less than the 1 / count that
// separates a quotient that is not whole from the next whole number, so
// its whole part is the integer quotient; the remainder then decides the
// rounding exactly. Unlike a table of reciprocals by count, the loop over
// a tile vectorises: a division costs a cycle or two per eight pixels.
inline int32_t mean_of(int32_t sum, int32_t count) {
    const auto q = static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(count));
    const int32_t twice_rest = 2 * (sum - q * count);
    // Up past the half, and at the half when q is odd (half & q keeps q's
    // lowest bit; written so, the loop over a tile vectorises).
    const int32_t above = twice_rest > count, half = twice_rest == count;
    return q + (above | (half & q));
}

// Position of the first image holding the largest (or smallest) valid
// value. Written with byte masks instead of conditions so that the loop
// over the tile vectorises.
template <bool kLargest>
void date_of(const Tile t, uint8_t *best, uint8_t *pos) {
    std::memset(pos, 0, t.n);
    std::memset(best, 0, t.n);
    uint8_t *__restrict p = pos;
    uint8_t *__restrict b = best;
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *__restrict x = t.images[k] + t.base;
        const uint8_t lo = t.lo, hi = t.hi, here = static_cast<uint8_t>(k + 1);
        for (std::size_t i = 0; i < t.n; ++i) {
            const uint8_t v = x[i];
            const uint8_t first = static_cast<uint8_t>(0 - static_cast<uint8_t>(p[i] == 0));
            const uint8_t better = static_cast<uint8_t>(0 - static_cast<uint8_t>(kLargest ? v > b[i] : v < b[i]));
            const uint8_t take = static_cast<uint8_t>(valid_mask(v, lo, hi) & (first | better));
            b[i] = static_cast<uint8_t>((v & take) | (b[i] & ~take));
            p[i] = static_cast<uint8_t>((here & take) | (p[i] & ~take));
        }
    }
}

// Median by selection over the 256 classes: the classes of the invalid
// values are replaced by 255, then the k-th smallest valid class is found
// bit by bit, counting at each step how many valid values lie at or below
// the candidate. The candidates never reach 255 (the lowest bit of a
// candidate is tested as 0), so the replaced values are never counted, and
// a median of 255 ends with every bit set.
void median_of(const Tile t, uint8_t *scratch, uint8_t *n, uint8_t *out) {
    std::memset(n, 0, t.n);
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *x = t.images[k] + t.base;
        uint8_t *y = scratch + static_cast<std::size_t>(k) * kTile;
        const uint8_t lo = t.lo, hi = t.hi;
        for (std::size_t i = 0; i < t.n; ++i) {
            uint8_t v = x[i], ok = valid(v, lo, hi);
            n[i] = static_cast<uint8_t>(n[i] + ok);
            y[i] = ok ? v : uint8_t{255};
        }
    }
    uint8_t rank[kTile], prefix[kTile], below[kTile], candidate[kTile];
    for (std::size_t i = 0; i < t.n; ++i) {
        rank[i] = static_cast<uint8_t>((n[i] + 1) / 2);  // n / 2 rounded up, 1-based
        prefix[i] = 0;
    }
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t low_ones = static_cast<uint8_t>((1u << bit) - 1), this_bit = static_cast<uint8_t>(1u << bit);
        for (std::size_t i = 0; i < t.n; ++i) {
            candidate[i] = static_cast<uint8_t>(prefix[i] | low_ones);
            below[i] = 0;
        }
        for (int k = 0; k < t.count; ++k) {
            const uint8_t *y = scratch + static_cast<std::size_t>(k) * kTile;
            for (std::size_t i = 0; i < t.n; ++i) below[i] = static_cast<uint8_t>(below[i] + (y[i] <= candidate[i]));
        }
        for (std::size_t i = 0; i < t.n; ++i)
            prefix[i] = static_cast<uint8_t>(prefix[i] | (below[i] < rank[i] ? this_bit : 0));
    }
    std::memcpy(out, prefix, t.n);
}

void decloud_of(const Tile t, int deviation, uint8_t *out) {
    auto at = [&t](int k, std::size_t i) { return static_cast<int>(t.images[k][t.base + i]); };
    for (std::size_t i = 0; i < t.n; ++i) {
        if (t.count == 3) {
            int p1 = at(0, i), p2 = at(1, i), p3 = at(2, i);
            out[i] = (p1 > p2 + deviation && p3 > p2 + deviation) ? static_cast<uint8_t>((p1 + p3) / 2)
                                                                  : static_cast<uint8_t>(p2);
            continue;
        }
        auto ok = [&t](int v) { return v >= t.lo && v <= t.hi; };
        int p1 = at(0, i), p2 = at(1, i), p3 = at(2, i), p4 = at(3, i), p5 = at(4, i);
        int before = ok(p2) ? p2 : ok(p1) ? p1 : 0;
        int after = ok(p4) ? p4 : ok(p5) ? p5 : 0;
        out[i] = (p3 + deviation < before && p3 + deviation < after) ? static_cast<uint8_t>((before + after) / 2)
                                                                     : static_cast<uint8_t>(p3);
    }
}

// Sample standard deviation from n, the sum and the sum of squares.
void stddev_of(const Tile t, uint8_t missing, uint8_t *out) {
    uint8_t n[kTile];
    uint16_t sum[kTile];
    uint32_t squares[kTile];
    std::memset(n, 0, t.n);
    std::memset(sum, 0, t.n * sizeof sum[0]);
    std::memset(squares, 0, t.n * sizeof squares[0]);
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *x = t.images[k] + t.base;
        const uint8_t lo = t.lo, hi = t.hi;
        for (std::size_t i = 0; i < t.n; ++i) {
            uint32_t v = x[i];
            uint8_t ok = valid(x[i], lo, hi);
            uint32_t w = ok ? v : 0;
            n[i] = static_cast<uint8_t>(n[i] + ok);
            sum[i] = static_cast<uint16_t>(sum[i] + w);
            squares[i] += w * w;
        }
    }
    for (std::size_t i = 0; i < t.n; ++i) {
        if (n[i] <= 1) {
            out[i] = missing;
            continue;
        }
        int64_t c = n[i], s = sum[i];
        double variance = static_cast<double>(c * squares[i] - s * s) / static_cast<double>(c * (c - 1));
        out[i] = static_cast<uint8_t>(round_half_even(std::sqrt(variance)));
    }
}

// The sums of the least-squares slope of every pixel of the tile: the
// count of its valid values, the sums of their positions 1, 2, ... (x) and
// values (y), of x * x and of x * y.
struct SlopeSums {
    uint8_t n[kTile];
    uint16_t sx[kTile], sy[kTile];
    uint32_t sxx[kTile], sxy[kTile];
};

// Least-squares slope of the valid values against the positions of their
// images, as round(factor * slope) + 100 within the valid range. The sums
// are exact integers; the slope is n*Sxy - Sx*Sy over n*Sxx - Sx*Sx, which
// equals the textbook form with its divisions by n.
void slope_of(const Tile t, const SlopeSums &s, long double factor, uint8_t missing, uint8_t *out) {
    for (std::size_t i = 0; i < t.n; ++i) {
        if (s.n[i] <= 1) {
            out[i] = missing;
            continue;
        }
        int64_t c = s.n[i];
        int64_t num = c * s.sxy[i] - int64_t{s.sx[i]} * s.sy[i];
        int64_t den = c * s.sxx[i] - int64_t{s.sx[i]} * s.sx[i];
        int64_t value = round_half_even(factor * static_cast<long double>(num) / static_cast<long double>(den)) + 100;
        out[i] = static_cast<uint8_t>(std::clamp<int64_t>(value, t.lo, t.hi));
    }
}

// The byte loops below are compiled twice, for the 256-bit vectors of the
// machines that have them and for every x86-64; the copy is chosen once
// when the program starts. They are whole-number loops, so both copies
// give the same bytes. (They never throw: an exception does not pass a
// function compiled this way.)
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__clang__)
#define SERIES_VECTOR_WIDTHS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define SERIES_VECTOR_WIDTHS
#endif

// The accumulators the selector needs.
SERIES_VECTOR_WIDTHS
void basic_for(char selector, const Tile t, Basic &b) noexcept {
    switch (selector) {
        case 'X':
            basic_of<false, true, false>(t, b);
            break;
        case 'M':
            basic_of<false, false, true>(t, b);
            break;
        case 'R':
            basic_of<false, true, true>(t, b);
            break;
        case 'A':
        case 'S':
            basic_of<true, false, false>(t, b);
            break;
        default:
            basic_of<false, false, false>(t, b);
            break;
    }
}

SERIES_VECTOR_WIDTHS
void means_of(const Basic &b, std::size_t n, uint8_t missing, uint8_t *out) noexcept {
    const uint8_t *__restrict count = b.n;
    const uint16_t *__restrict sum = b.sum;
    uint8_t *__restrict o = out;
    for (std::size_t i = 0; i < n; ++i) {
        // Every pixel divides (by 1 where no value counts), then picks by
        // a mask: a condition here would be compiled as a branch around
        // the division and keep the loop from vectorising.
        const int32_t c = count[i], none = 0 - static_cast<int32_t>(c == 0);
        o[i] = static_cast<uint8_t>((mean_of(sum[i], c - none) & ~none) | (missing & none));
    }
}

SERIES_VECTOR_WIDTHS
void medians_of(const Tile t, uint8_t *scratch, uint8_t *n, uint8_t *out) noexcept { median_of(t, scratch, n, out); }

SERIES_VECTOR_WIDTHS
void dates_of(bool largest, const Tile t, uint8_t *best, uint8_t *pos) noexcept {
    if (largest)
        date_of<true>(t, best, pos);
    else
        date_of<false>(t, best, pos);
}

// The sums of the slope, in straight runs of whole-number operations (an
// invalid value adds 0 through its mask), the same modulo their widths as
// adding only the valid ones.
SERIES_VECTOR_WIDTHS
void slope_sums_of(const Tile t, SlopeSums &s) noexcept {
    std::memset(s.n, 0, t.n);
    std::memset(s.sx, 0, t.n * sizeof s.sx[0]);
    std::memset(s.sy, 0, t.n * sizeof s.sy[0]);
    std::memset(s.sxx, 0, t.n * sizeof s.sxx[0]);
    std::memset(s.sxy, 0, t.n * sizeof s.sxy[0]);
    uint8_t *__restrict n = s.n;
    uint16_t *__restrict sx = s.sx;
    uint16_t *__restrict sy = s.sy;
    uint32_t *__restrict sxx = s.sxx;
    uint32_t *__restrict sxy = s.sxy;
    for (int k = 0; k < t.count; ++k) {
        const uint8_t *__restrict x = t.images[k] + t.base;
        const uint8_t lo = t.lo, hi = t.hi;
        const auto position = static_cast<uint32_t>(k + 1);
        const uint32_t square = position * position;
        for (std::size_t i = 0; i < t.n; ++i) {
            const uint8_t m = valid_mask(x[i], lo, hi);
            const auto keep = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(m)));
            const uint32_t y = x[i] & m;
            n[i] = static_cast<uint8_t>(n[i] - static_cast<int8_t>(m));
            sx[i] = static_cast<uint16_t>(sx[i] + (position & keep));
            sy[i] = static_cast<uint16_t>(sy[i] + y);
            sxx[i] += square & keep;
            sxy[i] += position * y;
        }
    }
}

void run_tile(char selector, const Tile t, const SeriesKernelInput &in, uint8_t *scratch, uint8_t *out) {
    uint8_t flag[kTile];
    if (in.flag_types)
        flags_of(t, flag);
    else
        std::memset(flag, 0, t.n);
    const uint8_t missing = in.missing_class;
    // The accumulators live on the computing thread's stack: they are
    // filled for each tile, and as thread-local data they would be cleared
    // for every thread the process starts, the first included.
    Basic b;
    switch (selector) {
        case 'X':
        case 'M':
        case 'R':
            basic_for(selector, t, b);
            for (std::size_t i = 0; i < t.n; ++i) {
                uint8_t value = selector == 'X'   ? b.max[i]
                                : selector == 'M' ? b.min[i]
                                                  : static_cast<uint8_t>(b.max[i] - b.min[i]);
                out[i] = b.n[i] ? value : missing;
            }
            break;
        case 'A':
            basic_for(selector, t, b);
            means_of(b, t.n, missing, out);
            break;
        case 'S': {
            basic_for(selector, t, b);
            const long double factor = in.factor;
            for (std::size_t i = 0; i < t.n; ++i) {
                if (!b.n[i]) {
                    out[i] = missing;
                    continue;
                }
                int64_t s = round_half_even(factor * b.sum[i]);
                if (s < 0 && !flag[i])
                    throw RangeError("Range check error: the factor " + real_to_text(0, 4, true, in.factor) +
                                     " makes a sum negative, and a class is 0 to 255");
                out[i] = s > t.hi ? t.hi : static_cast<uint8_t>(std::max<int64_t>(s, 0));
            }
            break;
        }
        case 'C':
            basic_for(selector, t, b);
            for (std::size_t i = 0; i < t.n; ++i) out[i] = std::min(b.n[i], t.hi);
            break;
        case 'I':
            medians_of(t, scratch, b.n, out);
            for (std::size_t i = 0; i < t.n; ++i) out[i] = b.n[i] ? out[i] : missing;
            break;
        case 'V':
            stddev_of(t, missing, out);
            break;
        case 'L': {
            SlopeSums sums;
            slope_sums_of(t, sums);
            slope_of(t, sums, in.factor, missing, out);
            break;
        }
        case 'W':
        case 'H': {
            uint8_t best[kTile];
            dates_of(selector == 'W', t, best, out);
            for (std::size_t i = 0; i < t.n; ++i) out[i] = (out[i] && !flag[i]) ? out[i] : missing;
            return;
        }
        case 'Z':
            decloud_of(t, static_cast<int>(std::trunc(in.factor)), out);
            break;
        default:
            return;
    }
    for (std::size_t i = 0; i < t.n; ++i) out[i] = flag[i] ? kFlagClass : out[i];
}

}  // namespace

uint32_t rounded_mean(uint16_t sum, uint8_t count) { return static_cast<uint32_t>(mean_of(sum, count)); }

bool is_series_selector(char selector) {
    static constexpr char kSelectors[] = "XMAIRSCVLWHZ";
    return selector != 0 && std::strchr(kSelectors, selector) != nullptr;
}

bool SeriesKernel::prepare(int image_count) {
    image_count_ = image_count;
    // Taken from the system and not filled here: its pages are first
    // touched by the thread that computes with it, and the median writes
    // every byte it reads.
    const std::size_t bytes = static_cast<std::size_t>(std::max(image_count, 1)) * kTile;
    scratch_ = PageBuffer(bytes);
    scratch_bytes_ = scratch_.data() ? bytes : 0;
    return scratch_.data() != nullptr;
}

void SeriesKernel::run(char selector, const SeriesKernelInput &in, uint8_t *out) {
    if (selector == 'Z') {
        if (in.image_count != 3 && in.image_count != 5) throw RangeError("Range check error");
        double d = std::trunc(in.factor);
        if (!(d >= 0 && d <= 255)) throw RangeError("Range check error");
    }
    if (selector == 'I' && scratch_bytes_ < static_cast<std::size_t>(in.image_count) * kTile) {
        if (!prepare(in.image_count)) throw std::bad_alloc();
    }
    Tile t{in.images,
           in.image_count,
           0,
           0,
           static_cast<uint8_t>(std::clamp(in.valid_lower, 0, 255)),
           static_cast<uint8_t>(std::clamp(in.valid_upper, 0, 255))};
    if (in.valid_lower > in.valid_upper) {  // no class is valid
        t.lo = 255;
        t.hi = 0;
    }
    for (std::size_t base = 0; base < in.pixels; base += kTile) {
        t.base = base;
        t.n = std::min(kTile, in.pixels - base);
        run_tile(selector, t, in, scratch_.data(), out + base);
    }
}

void difference_kernel(const uint8_t *a, const uint8_t *b, std::size_t pixels, int valid_lower, int valid_upper,
                       uint8_t missing_class, bool flag_types, uint8_t *out) {
    for (std::size_t i = 0; i < pixels; ++i) {
        int x = a[i], y = b[i];
        bool ok = x >= valid_lower && x <= valid_upper && y >= valid_lower && y <= valid_upper;
        if (flag_types && (x == kFlagClass || y == kFlagClass))
            out[i] = kFlagClass;
        else
            out[i] = ok ? static_cast<uint8_t>((x - y + 256) / 2) : missing_class;
    }
}

}  // namespace engine
