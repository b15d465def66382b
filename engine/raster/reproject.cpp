#include "reproject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/output_file.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/orb_header.h"
#include "image/projections.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.pix_project";
constexpr int64_t kNoPixel = -1;

// Rows of the input kept in memory: a fixed number of slots, each holding
// one row; a row is read from the file once while it stays in a slot.
class RowCache {
public:
    RowCache(BinaryFile &file, int64_t row_bytes, int64_t slots, int32_t height)
        : file_(file), row_bytes_(row_bytes), slots_(slots), data_(static_cast<std::size_t>(row_bytes * slots)),
          slot_row_(static_cast<std::size_t>(slots), -1), where_(static_cast<std::size_t>(height), -1) {}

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

// The input pixel nearest to a real row and column, or kNoPixel.
int64_t nearest(double row, double column, int height, int width) {
    double r = std::nearbyint(row), c = std::nearbyint(column);  // halves to even
    if (!(r >= 0 && r < height && c >= 0 && c < width)) return kNoPixel;
    return static_cast<int64_t>(r) * width + static_cast<int64_t>(c);
}

}  // namespace

void pix_project(BinaryFile &input, BinaryFile &reference, BinaryFile &output, int64_t row_budget) {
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
    if (out.WIDTH <= 0) return;  // rows without pixels

    const int in_height = in.HEIGHT, in_width = in.WIDTH;
    const int out_height = out.HEIGHT, out_width = out.WIDTH;
    const int64_t in_row_bytes = image_row_bytes(in);
    const int64_t out_row_bytes = static_cast<int64_t>(out_width) * pixel_bytes;
    if (!can_allocate(out_row_bytes + static_cast<int64_t>(out_width) * 12)) {
        set_dll_error("Not enough memory for one image row.", kRoutine);
        return;
    }
    std::vector<uint8_t> row_buffer(static_cast<std::size_t>(out_row_bytes));
    std::vector<int64_t> source(static_cast<std::size_t>(out_width));

    int64_t slots = in_row_bytes > 0 ? std::max<int64_t>(1, std::min<int64_t>(in_height, row_budget / in_row_bytes)) : 1;
    while (slots > 1 && !can_allocate(slots * in_row_bytes)) slots /= 2;
    RowCache cache(input, in_row_bytes, slots, in_height);

    uint8_t missing[2] = {out.MISSING, 0};
    MapProjection out_grid(map_grid(out)), in_grid(map_grid(in));
    std::vector<int32_t> rows;
    for (int r = 0; r < out_height; ++r) {
        if (run_away_progress(r + 1, out_height)) return;
        // Where each output pixel comes from.
        rows.clear();
        for (int c = 0; c < out_width; ++c) {
            double lat = 0, lon = 0, ir = 0, ic = 0;
            int64_t at = kNoPixel;
            if (out_grid.rowcol_to_latlon(r, c, lat, lon) && in_grid.latlon_to_rowcol(lat, lon, ir, ic))
                at = nearest(ir, ic, in_height, in_width);
            source[static_cast<std::size_t>(c)] = at;
            if (at != kNoPixel) rows.push_back(static_cast<int32_t>(at / in_width));
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int c = 0; c < out_width; ++c)
            if (source[static_cast<std::size_t>(c)] == kNoPixel)
                std::memcpy(&row_buffer[static_cast<std::size_t>(c * pixel_bytes)], missing,
                            static_cast<std::size_t>(pixel_bytes));
        // The input rows this output row needs, as many at a time as memory
        // holds.
        for (std::size_t first = 0; first < rows.size(); first += static_cast<std::size_t>(slots)) {
            std::size_t last = std::min(rows.size(), first + static_cast<std::size_t>(slots));
            std::vector<int32_t> group(rows.begin() + static_cast<std::ptrdiff_t>(first),
                                       rows.begin() + static_cast<std::ptrdiff_t>(last));
            if (!cache.load(group)) return;
            for (int c = 0; c < out_width; ++c) {
                int64_t at = source[static_cast<std::size_t>(c)];
                if (at == kNoPixel) continue;
                int32_t ir = static_cast<int32_t>(at / in_width);
                if (ir < group.front() || ir > group.back()) continue;
                const uint8_t *src = cache.row_of(ir);
                if (!src) continue;
                std::memcpy(&row_buffer[static_cast<std::size_t>(c * pixel_bytes)],
                            src + (at % in_width) * pixel_bytes, static_cast<std::size_t>(pixel_bytes));
            }
        }
        if (!file_write_exactly(output, row_buffer.data(), row_buffer.size())) {
            show_error_box("File write error");
            return;
        }
    }
}

void driver_reproject(char) {
    std::string input_name, reference_name, output_name;
    if (!getstring(input_name) || !getstring(reference_name) || !getstring(output_name)) return;
    BinaryFile input, reference;
    if (!OpenFile(input, input_name, kRead) || !OpenFile(reference, reference_name, kRead)) return;
    OutputFile output;
    if (!output.create(output_name, {input_name, reference_name})) return;
    pix_project(input, reference, output.binary());
    CloseFile(reference);
    CloseFile(input);
    output.commit();
}

}  // namespace engine
