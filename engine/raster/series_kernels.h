// The per-pixel statistics of an image series and of an image difference.
// Pixel i of the output depends only on pixel i of the inputs, so a chunk of
// any length gives the same result as any other split of the image.
//
// Selectors: X max, M min, A avg, I median, R range, S sum, C count,
// V stddev, L slope, W maxdate, H mindate, Z decloud (3 or 5 images).
// A class v is valid when valid_lower <= v <= valid_upper. With flag_types,
// a 255 in any image flags the pixel: 255 out (missing_class for W and H).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/heap.h"

namespace engine {

struct SeriesKernelInput {
    const uint8_t *const *images = nullptr;  // image_count chunks, in list order
    int image_count = 0;
    std::size_t pixels = 0;
    int valid_lower = 0;
    int valid_upper = 255;
    uint8_t missing_class = 0;
    bool flag_types = false;
    double factor = 0;  // S and L: multiplication factor; Z: deviation
};

// True for the twelve selector letters.
bool is_series_selector(char selector);

// Working memory of the kernels for one command, sized to one tile of
// pixels per image (independent of the chunk length).
class SeriesKernel {
public:
    // Allocates the scratch memory; false when it cannot be allocated.
    bool prepare(int image_count);
    // Computes `in.pixels` output classes. A SUM result below 0 raises
    // RangeError; a DECLOUD over other than 3 or 5 images, or a deviation
    // outside 0 to 255, too (callers check before they start).
    void run(char selector, const SeriesKernelInput &in, uint8_t *out);

private:
    PageBuffer scratch_;
    std::size_t scratch_bytes_ = 0;
    int image_count_ = 0;
};

// The mean sum / count of a pixel (count 1 to 255), rounded to the
// nearest whole number, halves to the even one; found from a single
// precision quotient and the remainder, the same for every sum and count
// as the integer division.
uint32_t rounded_mean(uint16_t sum, uint8_t count);

// The difference of two images: flagged 255; both valid trunc((a - b +
// 256) / 2), 128 meaning no change; else missing_class.
void difference_kernel(const uint8_t *a, const uint8_t *b, std::size_t pixels, int valid_lower, int valid_upper,
                       uint8_t missing_class, bool flag_types, uint8_t *out);

}  // namespace engine
