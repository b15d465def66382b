// Where the two print commands put their pictures on the page: pure
// arithmetic over the printer's resolution and printable area, without a
// printer.
//
// Every position and size of a page is in printer pixels, relative to the
// top-left corner of the printable area. The printed width W is the
// `PrintWidth` setting in inches at the printer's horizontal resolution;
// the height follows the proportions of what is printed.
#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QtGlobal>

// The printer's side of the page: its horizontal resolution (pixels per
// inch) and the size of its printable area in pixels.
struct PrintPage {
    double dpiX = 0;
    QSizeF area;
};

// W: `printWidth` inches at the page's horizontal resolution, the nearest
// whole number of printer pixels. Not positive when `printWidth` is not.
int PrintedWidth(const PrintPage &page, qint16 printWidth);

// The rectangle that receives the active window's picture of size
// `picture` (screen pixels): W wide, as high as the picture's proportions
// give (rounded down), centred on the printable area. The left edge keeps
// its half pixel; the rectangle is not limited to the page. Empty when the
// picture or W is empty.
QRectF CurrentWindowTarget(const PrintPage &page, qint16 printWidth, QSize picture);

// The page of "all windows": the block of width W that stands for the main
// window's inner area, and one rectangle per child window.
struct AllWindowsLayout {
    QRect block;           // the main area on the page; its origin never negative
    QList<QRect> windows;  // each child window's outer rectangle on the page
};

// Maps the main window's inner area of size `mainArea` and the child
// windows' outer rectangles `children` (both in screen pixels, children
// relative to the area) onto the page: the block is W wide and as high as
// the area's proportions give (rounded down), centred, with each
// coordinate of its origin set to 0 when it would be negative; each child
// keeps its place and size within the block, scaled by the fractions W per
// area width and H per area height (a child partly outside the area lies
// partly outside the block). Empty windows when the area or W is empty.
AllWindowsLayout AllWindowsTargets(const PrintPage &page, qint16 printWidth, QSize mainArea,
                                   const QList<QRect> &children);
