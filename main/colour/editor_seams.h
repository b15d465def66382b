// Where the colour-table editor meets a person or the display engine beyond
// the program's shared seams: the input box of File New and Rows Append and
// Define, and the image histogram of the Ranges menu. The program binds the
// real ones; tests put their own in place.
#pragma once

#include "colour/class_ranges.h"
#include "core/seam.h"

#include <QString>

#include <functional>
#include <optional>

namespace colour {

// An input box with a prompt, a title and a proposed answer; the answer, or
// nothing when cancelled.
using InputAsker =
    std::function<std::optional<QString>(const QString &prompt, const QString &title, const QString &proposed)>;
inline Seam<InputAsker> inputAsker;

// Fills the counts of the 256 pixel classes of an image (with a difference
// image when `difference` is not empty); false when the image could not be
// read, which the reader has reported with the display engine's message.
using HistogramReader = std::function<bool(const QString &image, const QString &difference, Histogram &counts)>;
inline Seam<HistogramReader> histogramReader{kCallersOwnPart};

// The program's reader: the display engine's histogram routine.
bool ReadImageHistogram(const QString &image, const QString &difference, Histogram &counts);

}  // namespace colour
