// Driver of the ERDAS 7.4 import (the export and the trailer import are
// rows of conversions.h).
#include <string>

#include "common/companion.h"
#include "common/files.h"
#include "file_safety/output_file.h"
#include "formats/erdas.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

void driver_import_erdas(char) {
    std::string erdas_name, image_name;
    int32_t red = 0, green = 0, blue = 0;
    if (!getfilename(erdas_name) || !getfilename(image_name) || !getinteger(red) || !getinteger(green) ||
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

}  // namespace engine
