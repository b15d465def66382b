#include "formats/surfer.h"

#include <cmath>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/projections.h"

namespace engine {
namespace {

bool allocate_rows(std::vector<uint8_t> &bytes, std::vector<float> &values, std::size_t width,
                   const char *routine) {
    return allocate_buffer(bytes, width, "image row", routine) && allocate_buffer(values, width, "grid row", routine);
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
    std::vector<uint8_t> classes;
    std::vector<float> values;
    if (!allocate_rows(classes, values, width, kRoutine)) return;
    // The value of each class once.
    float value_of[256];
    for (int c = 0; c < 256; ++c) {
        const double v = pixel_value(static_cast<uint16_t>(c), 0, false, header);
        value_of[c] = (c < header.LOWER || c > header.UPPER) ? kSurferBlank : static_cast<float>(v);
    }
    for (int32_t r = header.HEIGHT - 1, done = 1; r >= 0; --r, ++done) {
        if (run_away_progress(done, header.HEIGHT)) return;
        if (!seek_pixel(image, header.WIDTH, r, 0)) {
            set_dll_error("Unable to move to row " + std::to_string(r) + " of " + image.name(), kRoutine);
            return;
        }
        if (!file_read_exactly(image, classes.data(), width)) return;
        for (std::size_t c = 0; c < width; ++c) values[c] = value_of[classes[c]];
        if (!write_surfer_row(grid, values)) return;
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
    std::vector<uint8_t> classes;
    std::vector<float> values;
    if (!allocate_rows(classes, values, width, kRoutine)) return;
    for (int32_t g = 0; g < grid_header.ny; ++g) {
        if (run_away_progress(g + 1, grid_header.ny)) return;
        if (!read_surfer_row(grid, values)) return;
        for (std::size_t c = 0; c < width; ++c) classes[c] = value_to_class(values[c]);
        try {
            image.seek(kOrbHeaderSize + static_cast<int64_t>(grid_header.ny - 1 - g) * grid_header.nx);
        } catch (const IoError &) {
            error_from_exception(kRoutine);
            return;
        }
        if (!file_write_exactly(image, classes.data(), width)) return;
    }
}

}  // namespace engine
