/*
 * Fills the histogram from a bound histogram reader if there is one, otherwise from the display
 * engine's routine.
 */
#include "colour/editor_seams.h"

#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"

namespace colour {

bool ReadImageHistogram(const QString &image, const QString &difference, Histogram &counts) {
    // A bound reader replaces the engine call entirely, including the status-bar refresh and the
    // error display.
    if (histogramReader) return histogramReader(image, difference, counts);
    // The engine takes a single blank for "no difference image".
    const QString second = difference.isEmpty() ? QStringLiteral(" ") : difference;
    // The engine writes into a local array, so counts keeps its old contents on failure.
    Histogram read{};
    const bool ok =
        MVD5(GetImageHistogram)(
            LibraryBytes(image).constData(), LibraryBytes(second).constData(), read.data(), read.size()) == 1;
    // The status bar is refreshed whether or not the read worked.
    RefreshStatusBar();
    if (!ok) {
        DisplayError();
        return false;
    }
    counts = read;
    return true;
}

}  // namespace colour
