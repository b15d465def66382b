#include "paste.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

constexpr const char *kRoutine = "pix_proc.pix_auto_paste";
constexpr int64_t kMaxGroupRows = 2000;
constexpr int64_t kHeapReserve = 128;  // bytes kept back when sizing the group
constexpr int64_t kRowOverhead = 12;   // bytes of bookkeeping per buffered row

// Writes the buffered rows at destination rows first_row, first_row + 1,
// ... from column `column` on. False with the pending error when
// positioning or writing fails (a paste cut short is no success).
bool write_group(BinaryFile &destination, const std::vector<uint8_t> &group, int64_t rows, int64_t row_bytes,
                 int64_t dest_row_bytes, int64_t first_row, int64_t column_offset) {
    for (int64_t k = 0; k < rows; ++k) {
        if (!seek_pixel(destination, dest_row_bytes, first_row + k, column_offset)) {
            set_dll_error("File seek error.", kRoutine);
            return false;
        }
        if (!file_write_exactly(destination, group.data() + k * row_bytes, static_cast<std::size_t>(row_bytes)))
            return false;
    }
    return true;
}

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
    int64_t group_rows = (heap - kHeapReserve) / (row_bytes + kRowOverhead);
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
    double r0 = std::nearbyint(row), c0 = std::nearbyint(column);  // halves to even
    if (r0 < 0 || c0 < 0 || c0 + a.WIDTH > b.WIDTH || r0 + a.HEIGHT > b.HEIGHT) {
        set_dll_error("Input image extends beyond output image", kRoutine);
        return;
    }
    if (row_bytes == 0) return;  // no pixels to copy
    const int64_t first_row = static_cast<int64_t>(r0);
    const int64_t column_offset = static_cast<int64_t>(c0) * pixel_bytes;
    const int64_t dest_row_bytes = image_row_bytes(b);

    std::vector<uint8_t> group(static_cast<std::size_t>(group_rows * row_bytes));
    int64_t buffered = 0, written = 0;
    for (int r = 1; r <= a.HEIGHT; ++r) {
        if (run_away_progress(r, a.HEIGHT)) return;
        if (!file_read_exactly(source, group.data() + buffered * row_bytes, static_cast<std::size_t>(row_bytes)))
            return;
        ++buffered;
        if (buffered == group_rows || r == a.HEIGHT) {
            if (!write_group(destination, group, buffered, row_bytes, dest_row_bytes, first_row + written,
                             column_offset))
                return;
            written += buffered;
            buffered = 0;
        }
    }
}

void driver_paste(char) {
    std::string source_name, destination_name;
    if (!getstring(source_name) || !getstring(destination_name)) return;
    BinaryFile source;
    if (!OpenFile(source, source_name, kRead)) return;
    // The destination changes in place, whole or not at all.
    OutputFile destination;
    if (!destination.update(destination_name, {source_name})) return;
    pix_auto_paste(source, destination.binary());
    CloseFile(source);
    destination.commit();
}

}  // namespace engine
