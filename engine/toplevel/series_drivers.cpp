// Drivers of the series statistics, the image difference and the raw
// export of an image's pixel data.
#include "common/files.h"
#include "drivers.h"
#include "image/orb_header.h"
#include "raster/series.h"
#include "readers.h"
#include "thresholds.h"

namespace engine {
namespace {

bool takes_factor(char letter) { return letter == 'S' || letter == 'Z' || letter == 'L'; }

}  // namespace

void driver_series(char letter) {
    std::string list_name, output_name;
    double factor = 0;
    if (!getstring(list_name) || !getstring(output_name)) return;
    if (takes_factor(letter) && !getreal(factor)) return;
    TextFile list;
    if (!OpenText(list, list_name, kRead)) return;
    BinaryFile output;
    if (OpenFile(output, output_name, kCreate)) {
        process_images(list, output, letter, thresholds().lower, thresholds().upper, "", factor);
        CloseFile(output);
    }
    CloseText(list);
}

void driver_difference(char) {
    std::string first_name, second_name, output_name;
    if (!getstring(first_name) || !getstring(second_name) || !getstring(output_name)) return;
    BinaryFile first, second, output;
    if (!OpenFile(first, first_name, kRead)) return;
    if (OpenFile(second, second_name, kRead)) {
        if (OpenFile(output, output_name, kCreate)) {
            process_differences(first, second, output, thresholds().lower, thresholds().upper);
            CloseFile(output);
        }
        CloseFile(second);
    }
    CloseFile(first);
}

void driver_export_binary(char) {
    std::string image_name, raw_name;
    if (!getstring(image_name) || !getstring(raw_name)) return;
    BinaryFile image, raw;
    if (!OpenFile(image, image_name, kRead)) return;
    if (OpenFile(raw, raw_name, kCreate)) {
        OrbHeader header;
        if (hdr_read(image, header)) export_raw_data(image, raw);
        CloseFile(raw);
    }
    CloseFile(image);
}

}  // namespace engine
