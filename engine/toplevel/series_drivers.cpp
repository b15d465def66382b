// Drivers of the series statistics, the image difference and the raw
// export of an image's pixel data.
#include "common/files.h"
#include "common/output_file.h"
#include "drivers.h"
#include "image/image_list.h"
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
    file_list list;
    if (!read_list_file(list, list_name)) return;
    OutputFile output;
    if (!output.create(output_name, list_inputs(list_name, list))) return;
    process_images(list, output.binary(), letter, thresholds().lower, thresholds().upper, "", factor);
    output.commit();
}

void driver_difference(char) {
    std::string first_name, second_name, output_name;
    if (!getstring(first_name) || !getstring(second_name) || !getstring(output_name)) return;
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
    if (!getstring(image_name) || !getstring(raw_name)) return;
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
