/*
 * Converts the PrintWidth setting into printer pixels and lays the two print commands' pictures
 * out on the page. Both layouts take W from PrintedWidth and centre their block on the printable
 * area, so the two commands round W the same way.
 */
#include "shell/print_geometry.h"

#include <algorithm>
#include <cmath>

// At 300 pixels per inch and a printWidth of 6, W is 1800; a negative printWidth gives a negative
// W.
int PrintedWidth(const PrintPage &page, qint16 printWidth) { return qRound(page.dpiX * double(printWidth)); }

QRectF CurrentWindowTarget(const PrintPage &page, qint16 printWidth, QSize picture) {
    const int width = PrintedWidth(page, printWidth);
    if (width <= 0 || picture.width() <= 0 || picture.height() <= 0) return {};
    // For W 1800 and a picture of 800 by 600, the height is 1800/800*600 = 1350.
    const double height = std::floor(double(width) / picture.width() * picture.height());
    // The left edge is left unrounded and is not clamped at 0. For an area 2400 wide it is 1200 -
    // 900 = 300.
    const double left = page.area.width() / 2 - width / 2.0;
    const double top = std::round(page.area.height() / 2 - height / 2);
    return {left, top, double(width), height};
}

AllWindowsLayout AllWindowsTargets(const PrintPage &page, qint16 printWidth, QSize mainArea,
                                   const QList<QRect> &children) {
    AllWindowsLayout layout;
    const int width = PrintedWidth(page, printWidth);
    if (width <= 0 || mainArea.width() <= 0 || mainArea.height() <= 0) return layout;
    const int height = int(std::floor(double(width) / mainArea.width() * mainArea.height()));
    // Printer pixels per screen pixel, kept as fractions: a whole-number
    // factor would be 0 as soon as the printed block is wider than the area.
    const double scaleX = double(width) / mainArea.width();
    const double scaleY = double(height) / mainArea.height();
    // Clamped at 0 here, unlike CurrentWindowTarget, so a block wider than the area starts at the
    // area's left edge.
    const double x0 = std::max(0.0, page.area.width() / 2 - width / 2.0);
    const double y0 = std::max(0.0, std::round(page.area.height() / 2 - height / 2.0));
    layout.block = QRect(qRound(x0), qRound(y0), width, height);
    for (const QRect &child : children)
        layout.windows.append(QRect(qRound(x0 + child.left() * scaleX),
                                    qRound(y0 + child.top() * scaleY),
                                    qRound(child.width() * scaleX),
                                    qRound(child.height() * scaleY)));
    return layout;
}
