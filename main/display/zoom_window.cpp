/*
 * Computes pan, recentre and zoom-out windows as doubles, moves windows that start left of or
 * above the image back in, and rounds the result to 16 bits, refusing values out of range.
 */
#include "display/zoom_window.h"

#include "core/numbers.h"

namespace {

// Moves a window that starts left of or above the image back in; it keeps
// its size.
ZoomWindowNumbers movedIn(ZoomWindowNumbers w) {
    if (w[0] < 0) {
        // The size is kept: -50, 10, 150, 60 becomes 0, 10, 200, 60.
        w[2] -= w[0];
        w[0] = 0;
    }
    if (w[1] < 0) {
        w[3] -= w[1];
        w[1] = 0;
    }
    return w;
}

}  // namespace

std::optional<ZoomWindow16> ZoomWindowFromNumbers(const ZoomWindowNumbers &window) {
    ZoomWindow16 result{};
    for (std::size_t i = 0; i < window.size(); ++i)
        if (roundToInteger16(window[i], result[i]) != NumberError::None) return std::nullopt;
    return result;
}

std::optional<ZoomWindowNumbers> PanWindow(const ZoomWindow16 &window, const QString &direction) {
    double x1 = window[0], y1 = window[1], x2 = window[2], y2 = window[3];
    const double w = x2 - x1, h = y2 - y1;
    if (direction == QLatin1String("UP")) {
        // Only the moved edge is rounded: y1 10 with h 10 gives 2.5, which rounds to 2, and y2
        // becomes 12.
        y1 = roundHalfEven(y1 - 0.75 * h);
        y2 = y1 + h;
    } else if (direction == QLatin1String("DOWN")) {
        y2 = roundHalfEven(y2 + 0.75 * h);
        y1 = y2 - h;
    } else if (direction == QLatin1String("LEFT")) {
        x1 = roundHalfEven(x1 - 0.75 * w);
        x2 = x1 + w;
    } else if (direction == QLatin1String("RIGHT")) {
        x2 = roundHalfEven(x2 + 0.75 * w);
        x1 = x2 - w;
    } else {
        return std::nullopt;
    }
    return ZoomWindowNumbers{x1, y1, x2, y2};
}

ZoomWindowNumbers RecentreWindow(const ZoomWindow16 &window, qint16 c, qint16 r) {
    const int w = window[2] - window[0], h = window[3] - window[1];
    // Odd sizes lose one: a width of 101 gives a half of 50 and a new width of 100.
    const int hw = w / 2, hh = h / 2;
    return movedIn({double(c - hw), double(r - hh), double(c + hw), double(r + hh)});
}

ZoomWindowNumbers ZoomOutWindow(const ZoomWindow16 &window, qint16 c, qint16 r, bool bitmap) {
    const int w = window[2] - window[0], h = window[3] - window[1];
    const int hw = w / 2, hh = h / 2;
    // A bitmap grows by half its size on each side of its own corners, ignoring c and r.
    if (bitmap)
        return movedIn(
            {double(window[0] - hw), double(window[1] - hh), double(window[2] + hw), double(window[3] + hh)});
    return movedIn({double(c - w), double(r - h), double(c + w), double(r + h)});
}
