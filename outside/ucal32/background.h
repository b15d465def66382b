// The background image of the three steps: a native ORB image of 8 or 16
// bits per pixel with a map projection, read in place (never loaded
// whole). Its calibrated values stand beside the rainfall of the stations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "image/orb_header.h"
#include "image/projections.h"

namespace ucal32 {

// Longitude and latitude bounds of the pixel centres.
struct Extent {
    double lon_min = 0, lon_max = 0;
    double lat_min = 0, lat_max = 0;
};

class Background {
public:
    // 0; UCAL32_NO_BACKGROUND when the file does not exist or cannot be
    // read; UCAL32_NOT_ORB when it is not a whole ORB image of 8 or 16
    // bits with a size and a map projection.
    int open(const std::string &path);

    const std::string &path() const { return file_.name(); }
    const engine::OrbHeader &header() const { return header_; }
    const engine::MapProjection &projection() const { return *projection_; }
    int width() const { return header_.WIDTH; }
    int height() const { return header_.HEIGHT; }

    // The calibrated value of a class; false for a class outside
    // LOWER..UPPER (no value).
    bool value_of(uint32_t pixel_class, double &value) const;

    // The classes of one row, WIDTH of them (`bytes` holds the row as
    // read). Raises IoError when the read fails. The reads are by
    // position, so threads may read at once.
    void read_row(int row, std::vector<uint8_t> &bytes, std::vector<uint32_t> &classes) const;

    // The mean value of the valid pixels among the `pixels` (1, 5, 9 or 13)
    // around the pixel nearest to the position; false when none is valid
    // or the position is not on the image's map.
    bool station_value(double lon, double lat, int pixels, double &value) const;

    // The bounds of the longitudes and latitudes of the pixel centres
    // (rows and columns sampled, the borders always). False when no pixel
    // has a position.
    bool extent(Extent &extent) const;

private:
    uint32_t class_at(int row, int column) const;

    engine::BinaryFile file_;
    engine::OrbHeader header_;
    std::optional<engine::MapProjection> projection_;
    int pixel_bytes_ = 1;
};

// The pixels counted around a station: the pixel itself; with its four
// neighbours; the 3 x 3 block; the diamond of radius 2.
bool is_station_pixels(int32_t pixels);

}  // namespace ucal32
