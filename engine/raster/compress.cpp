/*
 * Makes a smaller 8-bit image by sampling, not averaging. process_compress first checks the
 * factor, the bit depth and the image size, then writes a header scaled by the factor. For each
 * output row r it seeks to input row half + r * factor, reads that whole row and keeps the columns
 * half, half + factor, and so on. With factor 3 (half 1), output row 2 comes from input row 7, and
 * its column 4 from input column 13. check_compression_factor is the factor-0 test on its own, so
 * it can be run before the output exists.
 */
#include "raster/compress.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "image/orb_header.h"

namespace engine {
namespace {
constexpr const char *kRoutine = "pix_proc.process_compress";
}

bool check_compression_factor(uint8_t factor) {
    // Factor 0 must stop here, because the sizes and offsets below divide by it.
    if (factor != 0) return true;
    set_dll_error("Compression factor 0 is not valid: it must be 1 to 255.", kRoutine);
    return false;
}

void process_compress(BinaryFile &input, BinaryFile &output, uint8_t factor) {
    if (!check_compression_factor(factor)) return;
    const int half = factor / 2;
    OrbHeader header;
    if (!hdr_read(input, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be compressed.", kRoutine);
        return;
    }
    // Every factor x factor block gives one pixel: a factor larger than a
    // side of the image leaves none.
    if (factor > header.WIDTH || factor > header.HEIGHT) {
        // The suggested factor is capped at 255 because the factor is a byte.
        const int largest = std::min(header.WIDTH, header.HEIGHT);
        set_dll_error("Compression factor " + std::to_string(factor) + ": image " + shown_name(input.name()) + " is " +
                          std::to_string(header.WIDTH) + " pixels wide and " + std::to_string(header.HEIGHT) +
                          " high, so the compressed image would be " + std::to_string(header.WIDTH / factor) +
                          " pixels wide and " + std::to_string(header.HEIGHT / factor) + " high; " +
                          (largest > 0 ? "give a factor of 1 to " + std::to_string(std::min(largest, 255))
                                       : std::string("an image without pixels cannot be compressed")),
                      kRoutine);
        return;
    }
    OrbHeader out = header;
    out.WIDTH = static_cast<int16_t>(header.WIDTH / factor);
    out.HEIGHT = static_cast<int16_t>(header.HEIGHT / factor);
    // Pixel indices shrink by the factor while pixel sizes grow by it.
    out.X_CENTER = header.X_CENTER / factor;
    out.Y_CENTER = header.Y_CENTER / factor;
    out.DX = header.DX * factor;
    out.DY = header.DY * factor;
    hdr_set_title(out, "Process Images Compress");
    if (!hdr_write(output, out)) return;

    std::vector<uint8_t> in_row, out_row;
    try {
        in_row.resize(static_cast<std::size_t>(header.WIDTH));
        out_row.resize(static_cast<std::size_t>(out.WIDTH));
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for the image rows.", kRoutine);
        return;
    }
    // Output rows are whole multiples of the factor, so half + r * factor always stays inside the
    // input: with height 10 and factor 3 the last row read is 1 + 2 * 3 = 7.
    for (int32_t r = 0; r < out.HEIGHT; ++r) {
        // A true return ends the work early, leaving the rows already written in the output.
        if (run_away_progress(r + 1, out.HEIGHT)) return;
        if (!seek_pixel(input, header.WIDTH, half + int64_t{r} * factor, 0)) {
            set_dll_error("File seek error.", kRoutine);
            return;
        }
        // The whole input row is read, even though only every factor-th pixel of it is kept.
        if (!file_read_exactly(input, in_row.data(), in_row.size())) return;
        for (std::size_t c = 0; c < out_row.size(); ++c)
            out_row[c] = in_row[static_cast<std::size_t>(half) + c * factor];
        if (!file_write_exactly(output, out_row.data(), out_row.size())) return;
    }
}

}  // namespace engine
