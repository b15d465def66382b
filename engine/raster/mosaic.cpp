/*
 * Builds one 8-bit mosaic from a list of images in two passes over the list. The first pass reads
 * each header, takes the first image's header as the mosaic's, and grows its WIDTH and HEIGHT so
 * that each later image fits, placed where its top-left pixel falls in the mosaic's projection.
 * The second pass creates the filled output and pastes every image into it. Both passes restart
 * the list with list_first.
 */
#include "mosaic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/image_list.h"
#include "image/orb_header.h"
#include "image/projections.h"
#include "raster/new_image.h"
#include "raster/paste.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.process_mosaic";

// The file is closed whether or not its header could be read.
bool read_header_of(const std::string &name, OrbHeader &header) {
    BinaryFile file;
    if (!OpenFile(file, name, kRead)) return false;
    bool ok = hdr_read(file, header);
    CloseFile(file);
    return ok;
}

// Grows `extent` (a WIDTH or HEIGHT) to reach start + size; the fields are
// 16-bit.
void grow(int16_t &extent, double start, int size) {
    // Only grows to the right or downward: an image that starts left of or above the mosaic cannot
    // extend it. Example: WIDTH 500 with an image at column 420 that is 200 wide becomes 620.
    double end = start + size;
    if (end <= extent) return;
    // The RangeError propagates out of process_mosaic.
    if (end > std::numeric_limits<int16_t>::max()) throw RangeError("Range check error: the mosaic is too large");
    extent = static_cast<int16_t>(end);
}

}  // namespace

void process_mosaic(file_list &list, BinaryFile &output) {
    if (list.count() == 0) {
        set_dll_error("Error getting list of filenames.", kRoutine);
        return;
    }

    // First pass: the mosaic's header.
    OrbHeader mosaic;
    for (int32_t i = 0; i < list.count(); ++i) {
        const std::string &name = i == 0 ? list.list_first() : list.list_next();
        OrbHeader image;
        if (!read_header_of(name, image)) return;
        if (i == 0) {
            mosaic = image;
            // Only the first image's bit depth is checked here.
            if (mosaic.BITS_PER_PIXEL != 8) {
                set_dll_error(
                    "Images of " + std::to_string(mosaic.BITS_PER_PIXEL) + " bits per pixel cannot be mosaicked",
                    kRoutine);
                return;
            }
            continue;
        }
        double lat = 0, lon = 0, row = 0, column = 0;
        // An image without a place in the mosaic's grid does not grow it;
        // its paste reports it.
        if (!MapProjection(map_grid(image)).rowcol_to_latlon(0, 0, lat, lon) ||
            !MapProjection(map_grid(mosaic)).latlon_to_rowcol(lat, lon, row, column))
            continue;
        // nearbyint rounds in the current rounding mode, which is halves to even by default.
        grow(mosaic.WIDTH, std::nearbyint(column), image.WIDTH);
        grow(mosaic.HEIGHT, std::nearbyint(row), image.HEIGHT);
    }

    pix_fill(output, mosaic);
    if (dll_status() == 0) return;

    // Second pass: every image pasted in list order.
    for (int32_t i = 0; i < list.count(); ++i) {
        const std::string &name = i == 0 ? list.list_first() : list.list_next();
        BinaryFile image;
        if (!OpenFile(image, name, kRead)) return;
        // Rewinds the output before each paste; a failed paste does not stop the loop.
        output.seek(0);
        if (run_away_progress(0, 100)) return;
        pix_auto_paste(image, output);
        CloseFile(image);
    }
}

}  // namespace engine
