/*
 * Copies a rectangle of an 8-bit image into a new image file. It reads and checks the input
 * header, then rejects a window that is not wholly inside the image before any output exists. It
 * writes a header sized to the window and then copies the window one row at a time, seeking to
 * column x1 of each input row.
 */
#include "raster/window.h"

#include <new>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/orb_header.h"

namespace engine {
namespace {
constexpr const char *kRoutine = "pix_proc.process_window";
}

void process_window(BinaryFile &input, BinaryFile &output, int32_t y1, int32_t x1, int32_t y2, int32_t x2) {
    OrbHeader header;
    if (!hdr_read(input, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be cut into a window.", kRoutine);
        return;
    }
    // Once this passes, the window's width x2 - x1 + 1 lies between 1 and WIDTH. Since out is a
    // copy of header, the narrowing casts below keep the exact value; the same holds for the
    // height.
    if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 >= header.WIDTH || y2 >= header.HEIGHT) {
        set_dll_error("Window " + std::to_string(x1) + ", " + std::to_string(y1) + ", " + std::to_string(x2) + ", " +
                          std::to_string(y2) + " is not inside the image of " + std::to_string(header.WIDTH) + " x " +
                          std::to_string(header.HEIGHT) + " pixels.",
                      kRoutine);
        return;
    }
    // The full input row length, which seek_pixel needs to find column x1 of row y1 + r. It is
    // read from header because out.WIDTH is about to become the window's width.
    const int64_t input_width = header.WIDTH;
    OrbHeader out = header;
    // The centre moves by the window's corner. For example, an X_CENTER of 100 with x1 = 30
    // becomes 70.
    out.X_CENTER = header.X_CENTER - x1;
    out.Y_CENTER = header.Y_CENTER - y1;
    out.WIDTH = static_cast<int16_t>(x2 - x1 + 1);
    out.HEIGHT = static_cast<int16_t>(y2 - y1 + 1);
    hdr_set_title(out, "Process Images Window");
    if (!hdr_write(output, out)) return;

    // One buffer of the window's width is reused for every row, so memory does not grow with the
    // height.
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(out.WIDTH));
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for one image row.", kRoutine);
        return;
    }
    for (int32_t r = 0; r < out.HEIGHT; ++r) {
        // Progress counts rows from 1 to HEIGHT.
        if (run_away_progress(r + 1, out.HEIGHT)) return;
        // The window is narrower than the input rows, so each row needs its own seek rather than
        // one continuous read.
        if (!seek_pixel(input, input_width, y1 + r, x1)) {
            set_dll_error("File seek error.", kRoutine);
            return;
        }
        if (!file_read_exactly(input, row.data(), row.size())) return;
        if (!file_write_exactly(output, row.data(), row.size())) return;
    }
}

}  // namespace engine
