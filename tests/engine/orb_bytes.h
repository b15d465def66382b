// The bytes of a native image file built by a test: the header as
// hdr_encode gives it, then the pixel bytes as they are given. Free of the
// test framework, so that tests of every program can write their images
// with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/orb_header.h"

inline std::string orb_file_bytes(const engine::OrbHeader &h, std::string_view pixels = {}) {
    const engine::OrbHeaderBytes header = engine::hdr_encode(h);
    std::string bytes(header.begin(), header.end());
    bytes.append(pixels);
    return bytes;
}

inline std::string orb_file_bytes(const engine::OrbHeader &h, const std::vector<uint8_t> &pixels) {
    return orb_file_bytes(h, std::string_view(reinterpret_cast<const char *>(pixels.data()), pixels.size()));
}
