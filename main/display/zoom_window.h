// The arithmetic of zooming and panning an image window: X1, Y1, X2, Y2,
// image columns and rows of two corners. Results come as numbers and are
// turned into the 16-bit window of the load commands by
// ZoomWindowFromNumbers, which refuses a window past the 16-bit range
// instead of wrapping it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

using ZoomWindow16 = std::array<qint16, 4>;       // X1, Y1, X2, Y2
using ZoomWindowNumbers = std::array<double, 4>;  // the same before rounding

// Each value rounded (halves to even); empty when one leaves -32768..32767.
std::optional<ZoomWindow16> ZoomWindowFromNumbers(const ZoomWindowNumbers &window);

// A pan by three quarters of the window's size in `direction` ("UP",
// "DOWN", "LEFT", "RIGHT"); the window may leave the image. Empty for any
// other direction.
std::optional<ZoomWindowNumbers> PanWindow(const ZoomWindow16 &window, const QString &direction);

// The window of the same size centred on image column c, row r (half sizes
// truncated), moved right and down so that it does not start left of or
// above the image.
ZoomWindowNumbers RecentreWindow(const ZoomWindow16 &window, qint16 c, qint16 r);

// Twice the size: centred on (c, r) for images; about its own centre for
// bitmaps, wherever the click was. Moved in at the left and top edges as
// RecentreWindow.
ZoomWindowNumbers ZoomOutWindow(const ZoomWindow16 &window, qint16 c, qint16 r, bool bitmap);
