// The GIF writer: a child window's picture saved under a name ending in
// ".GIF". The file holds one 8-bit image with a 256-entry global colour
// table; its pixel data is LZW-coded with codes of a fixed 9 bits, a clear
// code starting every pixel row and following every 253 table entries, so
// that no decoder's table grows past code 510.
//
// An 8-bit indexed picture keeps its colour table and pixel values; any
// other picture is reduced to the fixed palette of 125 colours (entry i:
// blue L[i / 25], green L[(i / 5) % 5], red L[i % 5] with the levels 0, 64,
// 128, 192, 255; entries 125 to 255 black), each pixel to the nearest
// colour.
#pragma once

#include "core/whole_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The fixed palette of the reduction, as 256 colours (red, green, blue).
const std::array<QRgb, 256> &GifFixedPalette();

// The entry of the fixed palette nearest to a colour.
int GifNearestFixedIndex(QRgb colour);

// A picture as the writer stores it: H rows of W pixel values, top row
// first, and 256 palette colours.
struct GifPixels {
    int width = 0;
    int height = 0;
    QByteArray rows;  // width * height bytes
    std::array<QRgb, 256> palette{};
};

// The pixel values and palette the file will hold for a picture.
GifPixels GifPixelsOf(const QImage &pic);

class clsGIF {
public:
    // Raised during the encoding with row * 100 / H rounded, after every
    // tenth row.
    std::function<void(int Percents)> Progress;

    // The whole file's bytes for a picture; nothing and `error` set when
    // the picture is empty or wider or higher than a GIF can store (65,535).
    std::optional<QByteArray> Encode(const QImage &pic, QString *error = nullptr);

    // Writes the picture to sFileName; true when the file was written. A
    // call while a save is running returns false at once. The file is
    // written beside its name and put in place only when whole, so a failed
    // save leaves an existing file as it was; a failure is reported with
    // the routine "clsGIF.SaveGIF" and leaves the writer busy (the window
    // makes a new writer for every save). `inputs` are what the save must
    // not replace (core/whole_file.h).
    bool SaveGIF(const QImage &pic, const QString &sFileName, const SaveInputs &inputs = {});

private:
    bool GIFWriterBusy = false;
};
