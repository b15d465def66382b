// Drivers of the Surfer blanking export and plot import (the grid export
// and import are rows of conversions.h).
#include <string>

#include "common/files.h"
#include "file_safety/output_file.h"
#include "formats/surfer.h"
#include "formats/surfer_maps.h"
#include "image/orb_header.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

// Reads the map, blanking file and image names in that order; only the image's header is used, to
// place the map.
void driver_export_blank(char) {
    std::string map_name, blank_name, image_name;
    if (!getfilename(map_name) || !getfilename(blank_name) || !getfilename(image_name)) return;
    TextFile map;
    if (!OpenText(map, map_name, kRead)) return;
    BinaryFile image;
    OrbHeader header;
    // A header that cannot be read stops the command before the blanking file is created.
    if (!OpenFile(image, image_name, kRead) || !hdr_read(image, header)) return;
    OutputFile blank;
    // The output is a text file and lists both inputs, so it may be neither of them.
    if (!blank.create_text(blank_name, {map_name, image_name})) return;
    bna_to_blank(map, blank.text(), header);
    // Both inputs are closed before the commit.
    CloseFile(image);
    CloseText(map);
    blank.commit();
}

void driver_import_plot(char) {
    std::string plot_name, map_name, image_name;
    double length = 0;
    // getreal rounds the length to the 6-byte real of the image header.
    if (!getfilename(plot_name) || !getfilename(map_name) || !getfilename(image_name) || !getreal(length)) return;
    TextFile plot;
    if (!OpenText(plot, plot_name, kRead)) return;
    BinaryFile image;
    OrbHeader header;
    // The image is opened only for its header; a failed read stops the command before the map is
    // created.
    if (!OpenFile(image, image_name, kRead) || !hdr_read(image, header)) return;
    OutputFile map;
    if (!map.create_text(map_name, {plot_name, image_name})) return;
    // The plot is written out as a map, using the image's header and the length.
    plot_to_bna(plot, map.text(), header, length);
    CloseFile(image);
    CloseText(plot);
    map.commit();
}

}  // namespace engine
