#include "display/palette16.h"

#include "commands/style_pickers.h"

QColor PaletteColor(int index) {
    // The colour picker's table is the one table of the 16 colours.
    return index >= 0 && index < 16 ? veldra::commands::paletteColour(index) : QColor(0, 0, 0);
}

qint32 ColorNumber(const QColor &c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

qint32 PaletteColorNumber(int index) { return ColorNumber(PaletteColor(index)); }
