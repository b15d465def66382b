// Pictures from files painted into a window's picture, as bitmap windows
// show them and film windows show their frames.
//
// A bitmap window is the part of a picture file that is shown: the pixels
// x1..x2 by y1..y2, both ends included, so a window of 0, 0, 199, 99 is a
// whole picture of 200 by 100 pixels. A window with x2 or y2 of 0 stands
// for the whole picture; one given the wrong way round (150, 80, 50, 20)
// is the same as 50, 20, 150, 80.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

struct BitmapWindow {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    // The size of the window in pixels, both ends included.
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    bool operator==(const BitmapWindow &) const = default;
};

// The window completed for a picture of `picture` pixels: x2 or y2 of 0
// makes x2 := width - 1 and y2 := height - 1 (x1 and y1 stay); then a pair
// given the wrong way round is exchanged.
BitmapWindow CompleteBitmapWindow(BitmapWindow window, QSize picture);

// Reads a picture file in any format this build of Qt reads (BMP, PNG, GIF,
// JPEG and more), judged by its content, not its name. A null image and
// `error` set when the file does not exist or cannot be read as a picture.
QImage ReadPictureFile(const QString &file, QString *error);

// Paints the window's rectangle of `picture` into `target` with its top
// left corner at `at`, pixel for pixel in the same size. The parts of the
// rectangle outside the picture, and outside the target, are left out. A
// picture with transparent pixels is painted over what the target holds.
void PaintPicture(QImage &target, const QImage &picture, const BitmapWindow &window, QPoint at);

// Reads the picture file, completes the window for its size and paints it
// at `at` (ReadPictureFile, CompleteBitmapWindow, PaintPicture). The window
// painted; nothing when the file was not read (nothing is painted then and
// `error` says why).
std::optional<BitmapWindow> PaintPictureFile(QImage &target, const QString &file, const BitmapWindow &window, QPoint at,
                                             QString *error);
