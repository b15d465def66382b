// Pixel colours the display tests look for in what a window drew, and a
// picture whose every pixel tells where it lies.
#pragma once

#include <QColor>
#include <QImage>

inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kBlue = 0xFF0000FF;     // also colour 9 of the drawing palette
inline constexpr QRgb kDarkRed = 0xFF800000;  // colour 4 of the drawing palette

// A picture of `width` x `height` whose pixel (x, y) has red x and green y
// (each modulo 256) and blue 7.
inline QImage positions(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 7));
    return picture;
}
