// Drivers of the Surfer grid export and import.
#include <string>

#include "common/files.h"
#include "common/output_file.h"
#include "formats/surfer.h"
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

}  // namespace engine
