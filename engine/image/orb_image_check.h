// Telling an image of this system from any other file.
//
// The native image carries no mark of its own: the first 512 bytes of any
// file read as a header, so a text file, a map, a colour table, a workbook
// or an image exported to another format would be taken for an image, and
// a header written into it would overwrite its first 512 bytes. What tells
// an image is its header agreeing with the file: the header announces at
// least one column and one row, and the file holds at least the pixels it
// announces (it may hold more; nothing past the pixels is touched).
//
// This is the one check, made before a map is burnt into an image and
// before a header is written over an existing file (the header change and
// header edit commands, the header exports), so that each refuses the
// same files with the same words.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

// Bytes the pixels of the header's image take at the least: HEIGHT rows of
// image_row_bytes for 8 and 16 bits, and for 1, 2 and 4 bits (which have
// no row layout in the engine) the bits of every pixel packed without a
// gap, rounded up to a whole byte.
int64_t least_pixel_bytes(const OrbHeader &header);

// Reads the header at the start of the open file into `header` and checks
// that the file is an image of this system. False, with the pending error,
// for:
// - a file shorter than a header, or one of another raster format: the
//   header reader's message ("img_hdr.hdr_read");
// - a header of no column or no row: "Image a.img has 0 columns and 30
//   rows; " and `why` (what needs a pixel), under `routine`;
// - a file that holds fewer bytes than the header and its pixels: "Image
//   a.img holds fewer pixels than its header announces.", under `routine`.
// The file's position afterwards is unspecified.
bool read_image_header(BinaryFile &file, OrbHeader &header, std::string_view why, const char *routine);

// What a header needs of the image it is written into, the `why` of the
// header's writers.
constexpr std::string_view kHeaderNeedsPixels = "a header is written only into an image with at least one of each";

// Before a whole header is laid over a file open at its start (the copy
// that OutputFile::update made): true when the file is an image of this
// system, or empty (it has nothing to lose and takes the header as a
// missing file does); otherwise false with read_image_header's pending
// error under `routine`. The file is left at its start.
bool check_header_target(BinaryFile &file, const char *routine);

}  // namespace engine
