// Native images with a georeferenced grid, written by the tests of the
// reprojection, paste and mosaic workers.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "image/orb_header.h"
#include "orb_bytes.h"

// A header of the given type and size on a grid; the calibration is the
// type's own (hdr_type_defaults).
inline engine::OrbHeader grid_header(int type, int height, int width, int projection, double lat_center,
                                     double long_center, double x_center, double y_center, double dx, double dy) {
    engine::OrbHeader h;
    h.IMAGE_TYPE = static_cast<uint8_t>(type);
    engine::hdr_type_defaults(h);
    h.HEIGHT = static_cast<int16_t>(height);
    h.WIDTH = static_cast<int16_t>(width);
    h.PROJECTION = static_cast<uint8_t>(projection);
    h.LAT_CENTER = lat_center;
    h.LONG_CENTER = long_center;
    h.X_CENTER = x_center;
    h.Y_CENTER = y_center;
    h.DX = dx;
    h.DY = dy;
    return h;
}

// A geographic grid of 1-degree pixels whose row 0, column 0 lies at
// latitude -row0, longitude col0 (so in a grid with row0 = col0 = 0 it is
// pixel (row0, col0)).
inline engine::OrbHeader placed_header(int height, int width, double row0, double col0, int type = 0) {
    return grid_header(type, height, width, 3, 0, 0, -col0, -row0, 1, 1);
}

inline void write_grid_image(const std::string &path, const engine::OrbHeader &h, const std::vector<uint8_t> &pixels) {
    std::ofstream(path, std::ios::binary) << orb_file_bytes(h, pixels);
}

// Pixels 0, 1, 2, ... (modulo 251) row by row.
inline std::vector<uint8_t> counting_pixels(std::size_t n, int start = 0) {
    std::vector<uint8_t> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((start + i) % 251);
    return p;
}
