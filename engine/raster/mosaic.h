// "PROCESS IMAGES MOSAIC": one native image from a list of images laid out
// in the grid of the first.
#pragma once

#include "common/files.h"
#include "image/image_list.h"

namespace engine {

// With the image list read from a list file:
// 1. reads every image's header; the first one's header is the mosaic's,
//    grown to the right and downward so that every later image's top-left
//    pixel (placed as by the paste) plus its size fits in it;
// 2. writes that header to `output` (open, created) and fills every pixel
//    with its MISSING;
// 3. pastes the images in list order (later ones over earlier ones). A
//    paste that fails leaves its pending error and the next image is still
//    pasted (the command's output is then discarded: a mosaic with an
//    image missing is not written); an image that cannot be opened ends
//    the command.
// An empty list is "Error getting list of filenames."; a
// mosaic that would be wider or taller than 32767 pixels is a range error;
// only 8-bit images are mosaicked. Progress per image; a stop request ends
// the work without an error.
void process_mosaic(file_list &list, BinaryFile &output);

}  // namespace engine
