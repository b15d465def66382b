// Drivers of the ERDAS 7.4 import, export and trailer import.
#include <string>

#include "common/companion.h"
#include "common/files.h"
#include "common/output_file.h"
#include "formats/erdas.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

void driver_import_erdas(char) {
    std::string erdas_name, image_name;
    int32_t red = 0, green = 0, blue = 0;
    if (!getstring(erdas_name) || !getstring(image_name) || !getinteger(red) || !getinteger(green) ||
        !getinteger(blue))
        return;
    BinaryFile erdas;
    if (!OpenFile(erdas, erdas_name, kRead)) return;
    // The statistics file beside the image is read by the colour-cube import.
    const std::string statistics = find_companion(replace_last_characters(erdas_name, 3, "STA"));
    OutputFile image;
    if (!image.create(image_name, {erdas_name, statistics})) return;
    erdas_to_orb(erdas, image.binary(), erdas_name, red, green, blue);
    CloseFile(erdas);
    image.commit();
}

void driver_export_erdas(char) {
    std::string image_name, erdas_name;
    if (!getstring(image_name) || !getstring(erdas_name)) return;
    BinaryFile image;
    if (!OpenFile(image, image_name, kRead)) return;
    OutputFile erdas;
    if (!erdas.create(erdas_name, {image_name})) return;
    orb_to_erdas(image, erdas.binary());
    CloseFile(image);
    erdas.commit();
}

void driver_import_trailer(char) {
    std::string trailer_name, table_name;
    if (!getstring(trailer_name) || !getstring(table_name)) return;
    BinaryFile trailer;
    if (!OpenFile(trailer, trailer_name, kRead)) return;
    OutputFile table;
    if (!table.create_text(table_name, {trailer_name})) return;
    trailer_to_colors(trailer, table.text());
    CloseFile(trailer);
    table.commit();
}

}  // namespace engine
