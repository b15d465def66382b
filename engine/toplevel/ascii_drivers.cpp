// Driver of the ASCII grid import (the export is a row of conversions.h).
#include <string>

#include "common/files.h"
#include "file_safety/output_file.h"
#include "formats/ascii_grid.h"
#include "image/orb_header.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

void driver_import_ascii(char) {
    std::string text_name, image_name;
    int32_t width = 0, height = 0;
    // The parameters come in this order: text name, image name, width, height.
    if (!getfilename(text_name) || !getfilename(image_name) || !getinteger(width) || !getinteger(height)) return;
    // Both sides are checked before any file is opened, so a bad size leaves nothing created.
    if (!check_image_side(width, ImageSide::Width, "ascii.import_ascii") ||
        !check_image_side(height, ImageSide::Height, "ascii.import_ascii"))
        return;
    TextFile text;
    if (!OpenText(text, text_name, kRead)) return;
    OutputFile image;
    // The text file is named as the image's input.
    if (!image.create(image_name, {text_name})) return;
    import_ascii(text, image.binary(), width, height, 8);
    // The text is closed before the commit, so the input is released even when the commit fails.
    CloseText(text);
    image.commit();
}

}  // namespace engine
