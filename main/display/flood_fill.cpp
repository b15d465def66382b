/*
 * Finds the 4-connected area around a start pixel that no border-coloured pixel crosses, as a byte
 * mask, and paints a brush into that mask. FloodArea does a span fill with a seed stack.
 * BorderFloodFill paints the brush over a full-size transparent buffer and copies only its opaque
 * pixels inside the mask.
 */
#include "display/flood_fill.h"

#include <QPainter>

namespace {

// Alpha is masked off, so a pixel matches the border by red, green and blue alone.
QRgb rgbOf(QRgb pixel) { return pixel & 0x00FFFFFFu; }

}  // namespace

std::vector<unsigned char> FloodArea(const QImage &source, QPoint start, QColor border) {
    if (!source.rect().contains(start)) return {};
    // Other formats are converted to 32-bit RGB so that each scanline can be read as QRgb values.
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied ||
                                 source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const QRgb stop = rgbOf(border.rgb());
    auto row = [&](int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    if (rgbOf(row(start.y())[start.x()]) == stop) return {};

    std::vector<unsigned char> area(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    auto inArea = [&](int x, int y) { return area[static_cast<size_t>(y) * width + x] != 0; };
    // Open means not yet filled and not border, which also keeps seeds from re-entering spans that
    // are already filled.
    auto open = [&](const QRgb *pixels, int x, int y) { return !inArea(x, y) && rgbOf(pixels[x]) != stop; };

    std::vector<QPoint> seeds{start};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        const int y = seed.y();
        const QRgb *pixels = row(y);
        // A seed may have been filled by another span after it was pushed; it is skipped then.
        if (!open(pixels, seed.x(), y)) continue;
        int left = seed.x();
        while (left > 0 && open(pixels, left - 1, y)) --left;
        int right = seed.x();
        while (right + 1 < width && open(pixels, right + 1, y)) ++right;
        std::fill(area.begin() + static_cast<ptrdiff_t>(y) * width + left,
                  area.begin() + static_cast<ptrdiff_t>(y) * width + right + 1,
                  1);
        // One seed per run of open pixels in the rows above and below.
        for (const int next : {y - 1, y + 1}) {
            if (next < 0 || next >= height) continue;
            const QRgb *nextPixels = row(next);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool isOpen = open(nextPixels, x, next);
                // Example: over a span x 2..6 whose row above is open at 2, 3, 5 and 6 and border
                // at 4, seeds are pushed at x 2 and x 5 only.
                if (isOpen && !inRun) seeds.emplace_back(x, next);
                inRun = isOpen;
            }
        }
    }
    return area;
}

bool BorderFloodFill(QImage &image, QPoint start, QColor border, const QBrush &brush) {
    const std::vector<unsigned char> area = FloodArea(image, start, border);
    if (area.empty()) return false;
    // With no brush the area still exists, so the fill counts as done although nothing is painted.
    if (brush.style() == Qt::NoBrush) return true;

    // The brush painted over the whole picture on a transparent ground;
    // its painted pixels are copied where the area lies.
    QImage paint(image.size(), QImage::Format_ARGB32_Premultiplied);
    paint.fill(Qt::transparent);
    {
        QPainter painter(&paint);
        painter.fillRect(paint.rect(), brush);
    }
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *source = reinterpret_cast<const QRgb *>(paint.constScanLine(y));
        const unsigned char *mask = area.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            if (mask[x] != 0 && qAlpha(source[x]) == 255) target[x] = source[x];
    }
    // The image goes back to its own format after the pixels are written.
    if (format != image.format()) image.convertTo(format);
    return true;
}
