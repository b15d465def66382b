// Drivers of the series statistics, the image difference and the raw
// export of an image's pixel data.
#include <string>

#include "common/files.h"
#include "common/pending_error.h"
#include "drivers.h"
#include "file_safety/output_file.h"
#include "image/image_list.h"
#include "image/orb_header.h"
#include "raster/series.h"
#include "readers.h"
#include "thresholds.h"

namespace engine {
namespace {

bool takes_factor(char letter) { return letter == 'S' || letter == 'Z' || letter == 'L'; }

// The sum and the slope are multiplied by their factor: a factor of 0 (an
// empty or unreadable field played from a batch line gives it) would make
// every valid pixel the same class whatever the images hold, an image that
// says nothing, written over the output. Refused before anything is created.
bool check_factor(char letter, double factor) {
    if (factor != 0 || (letter != 'S' && letter != 'L')) return true;
    set_dll_error(std::string("Factor 0 would make every valid pixel of the ") +
                      (letter == 'S' ? "sum 0" : "slope 100") + ": give a factor other than 0",
                  "pix_proc.process_images");
    return false;
}

}  // namespace

void driver_series(char letter) {
    std::string list_name, output_name;
    double factor = 0;
    if (!getfilename(list_name) || !getfilename(output_name)) return;
    if (takes_factor(letter) && (!getreal(factor) || !check_factor(letter, factor))) return;
    file_list list;
    if (!read_list_file(list, list_name)) return;
    OutputFile output;
    if (!output.create(output_name, list_inputs(list_name, list))) return;
    process_images(list, output.binary(), letter, thresholds().lower, thresholds().upper, "", factor);
    output.commit();
}

void driver_difference(char) {
    std::string first_name, second_name, output_name;
    if (!getfilename(first_name) || !getfilename(second_name) || !getfilename(output_name)) return;
    BinaryFile first, second;
    if (!OpenFile(first, first_name, kRead) || !OpenFile(second, second_name, kRead)) return;
    OutputFile output;
    if (!output.create(output_name, {first_name, second_name})) return;
    process_differences(first, second, output.binary(), thresholds().lower, thresholds().upper);
    CloseFile(second);
    CloseFile(first);
    output.commit();
}

void driver_export_binary(char) {
    std::string image_name, raw_name;
    if (!getfilename(image_name) || !getfilename(raw_name)) return;
    BinaryFile image;
    if (!OpenFile(image, image_name, kRead)) return;
    OutputFile raw;
    if (!raw.create(raw_name, {image_name})) return;
    OrbHeader header;
    if (hdr_read(image, header)) export_raw_data(image, raw.binary());
    CloseFile(image);
    raw.commit();
}

}  // namespace engine
