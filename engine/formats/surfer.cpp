#include "formats/surfer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/projections.h"

namespace engine {
namespace {

// Bytes of image rows converted at once: one large read and one large
// write per band of rows instead of system calls every few kilobytes.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

// Rows of `width` pixels in one band of an image of `height` rows.
int32_t band_rows(std::size_t width, int32_t height) {
    const std::size_t most = static_cast<std::size_t>(std::max(height, 1));
    return static_cast<int32_t>(std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(width, 1), 1, most));
}

// The class and value buffers of `rows` rows of `width` pixels.
bool allocate_rows(std::vector<uint8_t> &bytes, std::vector<float> &values, std::size_t width, int32_t rows,
                   const char *routine) {
    const std::size_t n = width * static_cast<std::size_t>(rows);
    return allocate_buffer(bytes, n, "image row", routine) && allocate_buffer(values, n, "grid row", routine);
}

uint8_t value_to_class(float value) {
    if (!(value >= 0.0f && value <= 255.0f)) return 0;  // NaN too
    return static_cast<uint8_t>(std::nearbyint(value));
}

}  // namespace

bool grid_in_degrees(const OrbHeader &header) {
    return header.PROJECTION == 3 && MapProjection(map_grid(header)).usable();
}

SurferGrid orb_hdr_to_grid_hdr(const OrbHeader &header) {
    SurferGrid grid;
    grid.nx = header.WIDTH;
    grid.ny = header.HEIGHT;
    double lat = 0, lon = 0;
    if (grid_in_degrees(header)) {
        rowcol_to_latlon(map_grid(header), 0, 0, lat, lon);
        grid.xlo = lon;
        grid.yhi = lat;
        rowcol_to_latlon(map_grid(header), header.HEIGHT - 1, header.WIDTH - 1, lat, lon);
        grid.xhi = lon;
        grid.ylo = lat;
    } else {
        grid.xlo = 1;
        grid.xhi = header.WIDTH;
        grid.ylo = 1;
        grid.yhi = header.HEIGHT;
    }
    grid.zlo = pixel_value(header.LOWER, 0, false, header);
    grid.zhi = pixel_value(header.UPPER, 0, false, header);
    return grid;
}

void grid_hdr_to_orb(const SurferGrid &grid, OrbHeader &header) {
    hdr_set_title(header, "Process Import Surfer Grid");
    header.WIDTH = static_cast<int16_t>(grid.nx);
    header.HEIGHT = static_cast<int16_t>(grid.ny);
    header.IMAGE_TYPE = 0;
    header.PROJECTION = 0;
    header.X_CENTER = header.WIDTH / 2.0;
    header.Y_CENTER = header.HEIGHT / 2.0;
    header.DX = (grid.xhi - grid.xlo) / (grid.nx - 1);
    header.DY = (grid.yhi - grid.ylo) / (grid.ny - 1);
    header.LONG_CENTER = header.X_CENTER * header.DX + grid.xlo;
    // Image row HEIGHT - 1 is the first grid row, at ylo.
    header.LAT_CENTER = (header.HEIGHT - 1 - header.Y_CENTER) * header.DY + grid.ylo;
}

void orb_to_grid(BinaryFile &image, BinaryFile &grid) {
    constexpr const char *kRoutine = "surfer.orb_to_grid";
    OrbHeader header;
    if (!hdr_read(image, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be exported to Surfer grids", kRoutine);
        return;
    }
    const SurferGrid grid_header = orb_hdr_to_grid_hdr(header);
    if (!write_surfer_header(grid, grid_header)) return;
    const auto width = static_cast<std::size_t>(header.WIDTH);
    const int32_t band = band_rows(width, header.HEIGHT);
    std::vector<uint8_t> classes;
    std::vector<float> values;
    if (!allocate_rows(classes, values, width, band, kRoutine)) return;
    // The value of each class once.
    float value_of[256];
    for (int c = 0; c < 256; ++c) {
        const double v = pixel_value(static_cast<uint16_t>(c), 0, false, header);
        value_of[c] = (c < header.LOWER || c > header.UPPER) ? kSurferBlank : static_cast<float>(v);
    }
    // The grid runs from the image's last row up: each band of image rows
    // is read by position at once and written as grid rows in one write.
    // Progress is reported row by row.
    int32_t done = 0;
    for (int32_t last = header.HEIGHT - 1; last >= 0; last -= band) {
        const int32_t first = std::max(0, last - band + 1);
        const auto rows = static_cast<std::size_t>(last - first + 1);
        if (run_away_progress(++done, header.HEIGHT)) return;
        if (!reported_read(
                read_at(image, classes.data(), rows * width, kOrbHeaderSize + int64_t{first} * header.WIDTH)))
            return;
        for (std::size_t i = 0; i < rows; ++i) {  // grid row i of the band is image row last - i
            if (i > 0 && run_away_progress(++done, header.HEIGHT)) return;
            const uint8_t *from = classes.data() + (rows - 1 - i) * width;
            float *to = values.data() + i * width;
            for (std::size_t c = 0; c < width; ++c) to[c] = value_of[from[c]];
        }
        if (!write_surfer_row(grid, std::span<const float>(values.data(), rows * width))) return;
    }
}

void grid_to_orb(BinaryFile &grid, BinaryFile &image) {
    constexpr const char *kRoutine = "surfer.grid_to_orb";
    SurferGrid grid_header;
    if (!read_surfer_header(grid, grid_header)) return;
    OrbHeader header;
    hdr_init(header);
    grid_hdr_to_orb(grid_header, header);
    if (!hdr_write(image, header)) return;
    const auto width = static_cast<std::size_t>(grid_header.nx);
    const int32_t band = band_rows(width, grid_header.ny);
    std::vector<uint8_t> classes;
    std::vector<float> values;
    if (!allocate_rows(classes, values, width, band, kRoutine)) return;
    // The grid's first row is the image's last: each band of grid rows is
    // read at once and written as the band of image rows it fills, in one
    // write. Progress is reported row by row.
    for (int32_t first = 0; first < grid_header.ny; first += band) {
        const int32_t rows = std::min(band, grid_header.ny - first);
        const auto count = static_cast<std::size_t>(rows);
        if (run_away_progress(first + 1, grid_header.ny)) return;
        if (!read_surfer_row(grid, std::span<float>(values.data(), count * width))) return;
        for (std::size_t i = 0; i < count; ++i) {  // grid row first + i is image row ny - 1 - first - i
            if (i > 0 && run_away_progress(first + static_cast<int32_t>(i) + 1, grid_header.ny)) return;
            const float *from = values.data() + i * width;
            uint8_t *to = classes.data() + (count - 1 - i) * width;
            for (std::size_t c = 0; c < width; ++c) to[c] = value_to_class(from[c]);
        }
        try {
            image.seek(kOrbHeaderSize + static_cast<int64_t>(grid_header.ny - first - rows) * grid_header.nx);
        } catch (const IoError &) {
            error_from_exception(kRoutine);
            return;
        }
        if (!file_write_exactly(image, classes.data(), count * width)) return;
    }
}

}  // namespace engine
