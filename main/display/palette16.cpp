#include "display/palette16.h"

#include <array>

namespace {

struct Rgb {
    int red, green, blue;
};

constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

Rgb rgbOf(int index) { return index >= 0 && index < int(kPalette.size()) ? kPalette[size_t(index)] : Rgb{0, 0, 0}; }

}  // namespace

QColor PaletteColor(int index) {
    const Rgb c = rgbOf(index);
    return QColor(c.red, c.green, c.blue);
}

qint32 PaletteColorNumber(int index) {
    const Rgb c = rgbOf(index);
    return c.red + 256 * c.green + 65536 * c.blue;
}
