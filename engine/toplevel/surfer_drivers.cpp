// Drivers of the Surfer grid export and import, the blanking export and
// the plot import.
#include <string>

#include "common/files.h"
#include "common/output_file.h"
#include "formats/surfer.h"
#include "formats/surfer_maps.h"
#include "image/orb_header.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

void driver_export_surfer(char) {
    std::string image_name, grid_name;
    if (!getstring(image_name) || !getstring(grid_name)) return;
    BinaryFile image;
    if (!OpenFile(image, image_name, kRead)) return;
    OutputFile grid;
    if (!grid.create(grid_name, {image_name})) return;
    orb_to_grid(image, grid.binary());
    CloseFile(image);
    grid.commit();
}

void driver_import_surfer(char) {
    std::string grid_name, image_name;
    if (!getstring(grid_name) || !getstring(image_name)) return;
    BinaryFile grid;
    if (!OpenFile(grid, grid_name, kRead)) return;
    OutputFile image;
    if (!image.create(image_name, {grid_name})) return;
    grid_to_orb(grid, image.binary());
    CloseFile(grid);
    image.commit();
}

void driver_export_blank(char) {
    std::string map_name, blank_name, image_name;
    if (!getstring(map_name) || !getstring(blank_name) || !getstring(image_name)) return;
    TextFile map;
    if (!OpenText(map, map_name, kReadWhole)) return;
    BinaryFile image;
    OrbHeader header;
    if (!OpenFile(image, image_name, kRead) || !hdr_read(image, header)) return;
    OutputFile blank;
    if (!blank.create_text(blank_name, {map_name, image_name})) return;
    bna_to_blank(map, blank.text(), header);
    CloseFile(image);
    CloseText(map);
    blank.commit();
}

void driver_import_plot(char) {
    std::string plot_name, map_name, image_name;
    double length = 0;
    if (!getstring(plot_name) || !getstring(map_name) || !getstring(image_name) || !getreal(length)) return;
    TextFile plot;
    if (!OpenText(plot, plot_name, kReadWhole)) return;
    BinaryFile image;
    OrbHeader header;
    if (!OpenFile(image, image_name, kRead) || !hdr_read(image, header)) return;
    OutputFile map;
    if (!map.create_text(map_name, {plot_name, image_name})) return;
    plot_to_bna(plot, map.text(), header, length);
    CloseFile(image);
    CloseText(plot);
    map.commit();
}

}  // namespace engine
