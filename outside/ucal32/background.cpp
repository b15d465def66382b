/*
 * Reads a native ORB image in place for the calibration steps. open checks the file, the header,
 * the size and the projection and records the bytes per pixel; every other method assumes open
 * returned 0, since it dereferences projection_ and reads pixels by file position. station_value
 * maps a position to its nearest pixel and averages the calibrated values of a neighbourhood drawn
 * from kNeighbourhood. extent passes sampled pixel positions through the projection to bound
 * longitudes and latitudes.
 */
#include "background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// Rows and columns sampled along each side when the extent is worked out.
constexpr int kExtentSamples = 512;

// Row and column steps from the centre pixel.
struct Offset {
    int row, column;
};

// The 13 pixels of the diamond of radius 2, nearest first: the first 1, 5,
// 9 and 13 of them make the four neighbourhoods.
constexpr Offset kNeighbourhood[] = {
    {0, 0},
    {-1, 0},
    {0, -1},
    {0, 1},
    {1, 0},
    {-1, -1},
    {-1, 1},
    {1, -1},
    {1, 1},
    {-2, 0},
    {0, -2},
    {0, 2},
    {2, 0},
};

}  // namespace

// These counts are the prefix lengths of kNeighbourhood that form whole rings, so station_value
// never reads past the table.
bool is_station_pixels(int32_t pixels) { return pixels == 1 || pixels == 5 || pixels == 9 || pixels == 13; }

int Background::open(const std::string &path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return UCAL32_NO_BACKGROUND;
    if (!engine::OpenFile(file_, path, engine::kRead)) {
        engine::clear_dll_error();
        return UCAL32_NO_BACKGROUND;
    }
    // The header is read only from a file at least a header long; either failure clears the
    // pending error.
    if (file_.size() < engine::kOrbHeaderSize || !engine::hdr_read(file_, header_)) {
        engine::clear_dll_error();
        return UCAL32_NOT_ORB;
    }
    if (header_.WIDTH <= 0 || header_.HEIGHT <= 0) return UCAL32_NOT_ORB;
    if (header_.BITS_PER_PIXEL != 8 && header_.BITS_PER_PIXEL != 16) return UCAL32_NOT_ORB;
    // The file must hold every pixel, so reads by position within WIDTH by HEIGHT stay inside it.
    if (file_.size() < engine::kOrbHeaderSize + engine::image_data_bytes(header_)) return UCAL32_NOT_ORB;
    projection_.emplace(engine::map_grid(header_));
    if (!projection_->usable()) return UCAL32_NOT_ORB;
    // 8 or 16 bits give 1 or 2 bytes per pixel.
    pixel_bytes_ = header_.BITS_PER_PIXEL / 8;
    return 0;
}

bool Background::value_of(uint32_t pixel_class, double &value) const {
    // A class outside LOWER..UPPER has no value; with LOWER 1 and UPPER 254, classes 0 and 255 are
    // skipped.
    if (pixel_class < header_.LOWER || pixel_class > header_.UPPER) return false;
    value = engine::pixel_value(static_cast<uint16_t>(pixel_class), 0, false, header_);
    return true;
}

void Background::read_row(int row, std::vector<uint8_t> &bytes, std::vector<uint32_t> &classes) const {
    int64_t length = engine::image_row_bytes(header_);
    bytes.resize(static_cast<std::size_t>(length));
    // A row starts after the header at row times the row's byte length; the product is taken in 64
    // bits because length is int64_t.
    if (engine::read_at(file_, bytes.data(), bytes.size(), engine::kOrbHeaderSize + row * length) != 0)
        throw engine::IoError("Unable to read the background image");
    classes.resize(static_cast<std::size_t>(width()));
    for (std::size_t c = 0; c < classes.size(); ++c)
        classes[c] = pixel_bytes_ == 1 ? bytes[c] : bytes[2 * c] | static_cast<uint32_t>(bytes[2 * c + 1]) << 8;
}

uint32_t Background::class_at(int row, int column) const {
    uint8_t bytes[2] = {0, 0};
    if (engine::read_at(file_,
                        bytes,
                        static_cast<std::size_t>(pixel_bytes_),
                        engine::kOrbHeaderSize + (static_cast<int64_t>(row) * width() + column) * pixel_bytes_) != 0)
        throw engine::IoError("Unable to read the background image");
    // The pixel offset is computed in 64 bits so that row times width cannot overflow int.
    return bytes[0] | (pixel_bytes_ == 2 ? static_cast<uint32_t>(bytes[1]) << 8 : 0u);
}

bool Background::station_value(double lon, double lat, int pixels, double &value) const {
    double row = 0, column = 0;
    if (!projection_->latlon_to_rowcol(lat, lon, row, column)) return false;
    // Positions far off the image are not rounded into range.
    if (std::fabs(row) > 1e9 || std::fabs(column) > 1e9) return false;
    int r0 = static_cast<int>(std::nearbyint(row));
    int c0 = static_cast<int>(std::nearbyint(column));
    double sum = 0;
    int valid = 0;
    // The first `pixels` entries of the table are used; 5 gives the centre and its four edge
    // neighbours. Pixels off the image or without a value are skipped.
    for (int i = 0; i < pixels; ++i) {
        int r = r0 + kNeighbourhood[i].row, c = c0 + kNeighbourhood[i].column;
        if (r < 0 || r >= height() || c < 0 || c >= width()) continue;
        double v = 0;
        if (!value_of(class_at(r, c), v)) continue;
        sum += v;
        ++valid;
    }
    // The mean is over valid pixels only: 6 valid values out of 9 are summed and divided by 6.
    if (valid == 0) return false;
    value = sum / valid;
    return true;
}

bool Background::extent(Extent &extent) const {
    auto samples = [](int size) {
        std::vector<int> at;
        // step is ceil(size / 512); a width of 2000 gives step 4, that is columns 0, 4 .. 1996,
        // then 1999.
        int step = std::max(1, (size + kExtentSamples - 1) / kExtentSamples);
        for (int i = 0; i < size; i += step) at.push_back(i);
        // The last index is added so the far edge is always sampled; open guarantees size is at
        // least 1, so at is never empty.
        if (at.back() != size - 1) at.push_back(size - 1);
        return at;
    };
    std::vector<int> rows = samples(height()), columns = samples(width());
    bool any = false;
    auto take = [&](int r, int c) {
        double lat = 0, lon = 0;
        if (!projection_->rowcol_to_latlon(r, c, lat, lon)) return;
        // The first position with a latitude and longitude seeds all four bounds.
        if (!any) {
            extent = {lon, lon, lat, lat};
            any = true;
            return;
        }
        extent.lon_min = std::min(extent.lon_min, lon);
        extent.lon_max = std::max(extent.lon_max, lon);
        extent.lat_min = std::min(extent.lat_min, lat);
        extent.lat_max = std::max(extent.lat_max, lat);
    };
    for (int r : rows)
        for (int c : columns) take(r, c);
    // Every pixel of the borders, where the extremes of most maps lie.
    for (int c = 0; c < width(); ++c) {
        take(0, c);
        take(height() - 1, c);
    }
    for (int r = 0; r < height(); ++r) {
        take(r, 0);
        take(r, width() - 1);
    }
    return any;
}

}  // namespace ucal32
