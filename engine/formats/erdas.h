// Conversions between native images and ERDAS 7.4 images: the import of a
// LAN or GIS image, the export to a one-band LAN image and the colour
// trailer written out as colour-table text. The records themselves are read
// and written by erdas_header.h.
//
// The workers set the pending error on failure; a stop request ends them
// without one. Their outputs are meant to be OutputFiles: whatever a worker
// wrote is kept only when it ends without an error and without a stop.
#pragma once

#include <cstdint>
#include <string>

#include "common/files.h"

namespace engine {

// Imports the ERDAS image open as `input` (named `input_name`) into the new
// 8-bit native image `output`, titled "Process Import Erdas", projection 3.
// A GIS image gives its classes; a LAN image of one band, or with the three
// band numbers equal, the pixels of that band; otherwise the colour-cube
// class of the red, green and blue bands, each cut into six levels by its
// class range (erdas_colour_ranges). Refused: pack types other than 4 and 8
// bits, sides outside 1 to 32767, a LAN image of no bands and a band number
// outside its bands (routine "erdas.erdas_to_orb").
void erdas_to_orb(BinaryFile &input, BinaryFile &output, const std::string &input_name, int32_t red, int32_t green,
                  int32_t blue);

// Exports the 8-bit native image `input` as a one-band 8-bit LAN image in
// the published header layout (map type 99), placed by the image's outer
// edges. A 16-bit image is refused (routine "erdas.orb_to_erdas").
void orb_to_erdas(BinaryFile &input, BinaryFile &output);

// Writes the classes of the trailer that have pixels as colour-table text:
// "FROM TO RED GREEN BLUE LEGEND" (tab-separated), then per class its number
// twice, red, green and blue right-aligned in 3 characters, each followed by
// a tab, and the pixel count in parentheses.
void trailer_to_colors(BinaryFile &trailer, TextFile &table);

}  // namespace engine
