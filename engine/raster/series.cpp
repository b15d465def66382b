/*
 * Checks the input images (8-bit, equal size, files long enough), plans chunked reads within a
 * memory budget, writes the output header, then streams the pixels block by block through the
 * kernels into the output. process_images opens each listed image once and takes the valid range,
 * missing class and flag rule from the first header. It prepares one SeriesKernel per slot of the
 * plan and hands stream_pixels a callback that runs the selector on each block.
 * process_differences follows the same path for two already open files with difference_kernel. A
 * failed check sets the pending error and returns before the header is written.
 */
#include "series.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "image/image_list.h"
#include "image/image_types.h"
#include "image/orb_header.h"
#include "raster/pixel_stream.h"
#include "raster/series_kernels.h"

namespace engine {
namespace {

constexpr const char *kSeriesRoutine = "pix_proc.process_images";
constexpr const char *kSeriesReadRoutine = "pix_proc.process_images.read_in_data";
constexpr const char *kDifferenceRoutine = "pix_proc.process_differences";
constexpr const char *kDifferenceReadRoutine = "pix_proc.process_differences.read_in_data";
constexpr const char *kBuffersRoutine = "pix_proc.get_buffers";
constexpr const char *kDifferenceTitle = "Process Images Difference";
constexpr int64_t kMinChunk = 8;
constexpr int64_t kHeapReserve = 128;
// Largest chunk of one image: large reads, yet progress (and a stop
// request) is seen every few megabytes however large the budget.
constexpr int64_t kMaxChunk = int64_t{1} << 20;

// A function-local static: it starts at kSeriesChunkBudget on first use and keeps the last value
// given to set_series_chunk_budget for every later command.
int64_t &chunk_budget() {
    static int64_t budget = kSeriesChunkBudget;
    return budget;
}

}  // namespace

SeriesRules series_rules(const OrbHeader &first, uint8_t lower_threshold, uint8_t upper_threshold) {
    SeriesRules r{0, 255, first.MISSING, is_flag_type(first.IMAGE_TYPE)};
    // The thresholds win only when not both 0 and upper > lower. Thresholds 50 and 40, or 0 and 0,
    // fall through to the header; a header of LOWER 10 and UPPER 200 then gives 10 to 200.
    if (!(lower_threshold == 0 && upper_threshold == 0) && upper_threshold > lower_threshold) {
        r.valid_lower = lower_threshold;
        r.valid_upper = upper_threshold;
    } else if (!(first.LOWER == 0 && first.UPPER == 0) && first.LOWER < first.UPPER) {
        r.valid_lower = first.LOWER;
        r.valid_upper = first.UPPER;
    }
    return r;
}

namespace {

int64_t pixel_count(const OrbHeader &h) { return int64_t{h.HEIGHT} * h.WIDTH; }

// The blocks of one command over `count` images, within the budget; false
// with the pending error when not even the smallest chunk fits.
bool plan_blocks(int count, int64_t pixels, PixelBlocks &plan) {
    const int64_t length = series_chunk_length(count, pixels);
    // The plan fails only when a chunk would be shorter than 8 pixels, or shorter than the whole
    // image when it has fewer. An empty image never fails here.
    if (pixels > 0 && length < std::min(pixels, kMinChunk)) {
        set_dll_error("not enough memory to allocate input buffers", kBuffersRoutine);
        return false;
    }
    plan = plan_pixel_blocks(length, count);
    return true;
}

// The statistics and the difference read one byte per pixel: an image of
// another depth would be read as garbage and its depth written into the
// output's header over 8-bit pixels.
bool is_eight_bit(const OrbHeader &h, const std::string &name, const char *routine) {
    if (h.BITS_PER_PIXEL == 8) return true;
    set_dll_error("Image " + shown_name(name) + " is not an 8-bit image.", routine);
    return false;
}

// True when the file holds every pixel its header announces.
bool holds_all_pixels(BinaryFile &file, const OrbHeader &h, const char *read_routine) {
    // One byte per pixel after the header; the 8-bit check comes first, so this length is exact.
    if (file.size() >= kOrbHeaderSize + pixel_count(h)) return true;
    set_dll_error("Unable to read from input file", read_routine);
    return false;
}

}  // namespace

void set_series_chunk_budget(int64_t bytes) { chunk_budget() = bytes > 0 ? bytes : kSeriesChunkBudget; }

int64_t series_chunk_length(int image_count, int64_t pixels) {
    // The memory is shared by the count input buffers plus one output buffer. With a 64 MiB
    // budget, 3 images and ample heap: 64 MiB / 4 = 16 MiB, capped to 1 MiB by kMaxChunk. With
    // less free heap than the reserve, the length becomes 0, which plan_blocks refuses.
    int64_t memory = std::min<int64_t>(chunk_budget(), int64_t{free_heap_size()} - kHeapReserve);
    int64_t length = std::max<int64_t>(memory, 0) / (int64_t{image_count} + 1);
    return std::min({length, kMaxChunk, pixels});
}

void process_images(file_list &list, BinaryFile &output, char selector, uint8_t lower_threshold,
                    uint8_t upper_threshold, std::string_view title, double factor) {
    const int count = list.count();
    // Opening the empty first name lets OpenFile set its own error; nothing is written to the
    // output.
    if (count == 0) {  // the first image of an empty list has no name
        BinaryFile none;
        OpenFile(none, list.list_first(), kRead);
        return;
    }
    // Checked before any file is opened, and thrown rather than set as the pending error. The
    // factor is truncated, so 255.9 passes and -1.2 fails; NaN fails both comparisons.
    if (selector == 'Z') {
        if (count != 3 && count != 5) {
            set_dll_error(
                "Decloud needs a series of exactly 3 or 5 images; the list names " + std::to_string(count) + ".",
                kSeriesRoutine);
            return;
        }
        double deviation = std::trunc(factor);
        if (!(deviation >= 0 && deviation <= 255))
            throw RangeError("Range check error: the decloud factor " + real_to_text(0, 2, true, factor) +
                             " is outside 0 to 255");
    }

    // Every image is opened once and read from start to end.
    std::vector<std::unique_ptr<BinaryFile>> images;
    OrbHeader first;
    for (int k = 0; k < count; ++k) {
        const std::string &name = k == 0 ? list.list_first() : list.list_next();
        // Held through unique_ptr so each BinaryFile keeps its address while the vector grows; the
        // pointers in `inputs` are taken from these.
        images.push_back(std::make_unique<BinaryFile>());
        BinaryFile &file = *images.back();
        OrbHeader header;
        if (!OpenFile(file, name, kReadByPosition) || !hdr_read(file, header)) return;
        if (!is_eight_bit(header, name, kSeriesRoutine)) return;
        if (k == 0) {
            first = header;
        } else if (header.HEIGHT != first.HEIGHT || header.WIDTH != first.WIDTH) {
            set_dll_error("Images are not the same size.", kSeriesRoutine);
            return;
        }
        // Checked against the first header, which holds the same pixel count once the sizes match.
        if (!holds_all_pixels(file, first, kSeriesReadRoutine)) return;
    }

    const SeriesRules rules = series_rules(first, lower_threshold, upper_threshold);
    const int64_t pixels = pixel_count(first);
    PixelBlocks plan;
    if (!plan_blocks(count, pixels, plan)) return;
    // Every slot of the pool has its own working memory.
    std::vector<SeriesKernel> kernels(static_cast<std::size_t>(plan.slots));
    for (SeriesKernel &kernel : kernels)
        if (!kernel.prepare(selector == 'I' ? count : 0)) {
            set_dll_error("not enough memory to allocate buffer pointers", "pix_proc.process_medians");
            return;
        }

    OrbHeader out_header = first;
    hdr_set_title(out_header, title);
    // W and H write the position of an image (1 to count) or the missing class, not a class of the
    // input's type.
    if (selector == 'W' || selector == 'H') out_header.IMAGE_TYPE = 0;
    if (!hdr_write(output, out_header)) return;

    SeriesKernelInput in;
    in.image_count = count;
    in.valid_lower = rules.valid_lower;
    in.valid_upper = rules.valid_upper;
    in.missing_class = rules.missing_class;
    in.flag_types = rules.flag_types;
    in.factor = factor;
    std::vector<BinaryFile *> inputs;
    for (auto &image : images) inputs.push_back(image.get());
    stream_pixels(inputs,
                  pixels,
                  plan,
                  [&](const uint8_t *const *data, std::size_t n, uint8_t *out, int slot) {
                      // A copy per block, so the shared `in` is never written while other slots
                      // run.
                      SeriesKernelInput block = in;
                      block.images = data;
                      block.pixels = n;
                      kernels[static_cast<std::size_t>(slot)].run(selector, block, out);
                  },
                  output,
                  {"Unable to read from input file", kSeriesReadRoutine});
}

void process_differences(BinaryFile &first, BinaryFile &second, BinaryFile &output, uint8_t lower_threshold,
                         uint8_t upper_threshold) {
    OrbHeader a, b;
    if (!hdr_read(first, a) || !hdr_read(second, b)) return;
    if (!is_eight_bit(a, first.name(), kDifferenceRoutine) || !is_eight_bit(b, second.name(), kDifferenceRoutine))
        return;
    if (a.HEIGHT != b.HEIGHT || a.WIDTH != b.WIDTH) {
        set_dll_error("Images are not the same size.", kDifferenceRoutine);
        return;
    }
    // The second file is measured with the first header, which is valid because the sizes were
    // just found equal.
    if (!holds_all_pixels(first, a, kDifferenceReadRoutine) || !holds_all_pixels(second, a, kDifferenceReadRoutine))
        return;
    const SeriesRules rules = series_rules(a, lower_threshold, upper_threshold);
    const int64_t pixels = pixel_count(a);
    PixelBlocks plan;
    if (!plan_blocks(2, pixels, plan)) return;

    OrbHeader out_header = a;
    hdr_set_title(out_header, kDifferenceTitle);
    out_header.IMAGE_TYPE = difference_image_type(a.IMAGE_TYPE);
    if (!hdr_write(output, out_header)) return;
    stream_pixels(
        {&first, &second},
        pixels,
        plan,
        [&](const uint8_t *const *data, std::size_t n, uint8_t *out, int) {
            // Each pixel becomes (x - y + 256) / 2, which maps -255..255 into 0..255; for example
            // x 10 and y 30 give 118. Flag classes win over the range test.
            difference_kernel(
                data[0], data[1], n, rules.valid_lower, rules.valid_upper, rules.missing_class, rules.flag_types, out);
        },
        output,
        {"Unable to read from input file", kDifferenceReadRoutine});
}

}  // namespace engine
