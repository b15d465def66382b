// The 16-colour palette: every colour parameter given as an index 0 to 15
// means one of these colours.
#pragma once

#include <QColor>
#include <QtGlobal>

// The palette colour of `index`; black outside 0 to 15.
QColor PaletteColor(int index);

// A colour as one number: red + 256 * green + 65536 * blue.
qint32 ColorNumber(const QColor &colour);
// The palette colour of `index` as one number.
qint32 PaletteColorNumber(int index);
