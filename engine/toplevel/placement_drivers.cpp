// Drivers of the commands that place the pixels of images by their
// geographic position: paste, mosaic and reprojection.
#include <string>

#include "common/files.h"
#include "file_safety/output_file.h"
#include "image/image_list.h"
#include "raster/mosaic.h"
#include "raster/paste.h"
#include "raster/reproject.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {

// Reads the source name, then the destination name; the source must open before the destination is
// touched.
void driver_paste(char) {
    std::string source_name, destination_name;
    if (!getfilename(source_name) || !getfilename(destination_name)) return;
    BinaryFile source;
    if (!OpenFile(source, source_name, kRead)) return;
    // The destination changes in place, whole or not at all.
    OutputFile destination;
    // Unlike create, update works on the existing destination; the source is listed so the
    // destination may not be the source.
    if (!destination.update(destination_name, {source_name})) return;
    pix_auto_paste(source, destination.binary());
    CloseFile(source);
    destination.commit();
}

// The list file is read before the output is created, so a list that cannot be read leaves no
// output.
void driver_mosaic(char) {
    std::string list_name, output_name;
    if (!getfilename(list_name) || !getfilename(output_name)) return;
    file_list list;
    if (!read_list_file(list, list_name)) return;
    OutputFile output;
    // list_inputs derives, from the list file's name and its entries, the inputs the output may
    // not be.
    if (!output.create(output_name, list_inputs(list_name, list))) return;
    process_mosaic(list, output.binary());
    output.commit();
}

// Reads the input, reference and output names in that order; both images must open before the
// output is created.
void driver_reproject(char) {
    std::string input_name, reference_name, output_name;
    if (!getfilename(input_name) || !getfilename(reference_name) || !getfilename(output_name)) return;
    BinaryFile input, reference;
    if (!OpenFile(input, input_name, kRead) || !OpenFile(reference, reference_name, kRead)) return;
    OutputFile output;
    if (!output.create(output_name, {input_name, reference_name})) return;
    pix_project(input, reference, output.binary());
    // The inputs are closed in the reverse of their opening order, and then the output is
    // committed.
    CloseFile(reference);
    CloseFile(input);
    output.commit();
}

}  // namespace engine
