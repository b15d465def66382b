// The small native images that the main program's tests write: the header
// of a user-defined 8-bit geographic image, and the bytes of an image file,
// header then pixels, so that a test states its image in a line or two.
#pragma once

#include "image/orb_header.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The header of a user-defined 8-bit geographic image `width` by `height`
// pixels of `cell` degrees: latitude `top` - row * cell, longitude `left` +
// column * cell. Classes 0 to 250, each its own value.
inline engine::OrbHeader geographicImageHeader(int width, int height, double cell = 1, double top = 10,
                                               double left = 20) {
    engine::OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.PROJECTION = 3;
    h.WIDTH = width;
    h.HEIGHT = height;
    h.LAT_CENTER = top;
    h.LONG_CENTER = left;
    h.DX = cell;
    h.DY = cell;
    h.LOWER = 0;
    h.UPPER = 250;
    h.M = 1;
    h.B = 0;
    return h;
}

// The bytes of an image file: `header` as hdr_encode gives it, then `pixels`.
inline QByteArray orbImageBytes(const engine::OrbHeader &header, QByteArrayView pixels = {}) {
    const auto encoded = engine::hdr_encode(header);
    QByteArray bytes(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    bytes.append(pixels);
    return bytes;
}

inline QByteArray orbImageBytes(const engine::OrbHeader &header, const std::vector<uint8_t> &pixels) {
    return orbImageBytes(header, QByteArrayView(pixels.data(), qsizetype(pixels.size())));
}
