// Conversions between native images and Surfer 6 binary grids (see
// surfer_grid.h for the format).
//
// A grid's nodes are the image's pixel centres: for a geographic image
// (projection 3) in longitude and latitude, for any other in pixel units
// (column + 1 across, HEIGHT - row upwards). The first grid row is the
// image's bottom row.
//
// The workers set the pending error on failure; a stop request ends them
// without one. Their outputs are meant to be OutputFiles: whatever a worker
// wrote is kept only when it ends without an error and without a stop.
#pragma once

#include "common/files.h"
#include "formats/surfer_grid.h"
#include "image/orb_header.h"

namespace engine {

// True when the grid of the image is in longitude and latitude (a
// geographic image whose pixels have positions); otherwise in pixel units.
bool grid_in_degrees(const OrbHeader &header);

// Grid header of a native image: its size, the nodes of its corner pixels
// and, as zlo and zhi, the calibrated values of LOWER and UPPER.
SurferGrid orb_hdr_to_grid_hdr(const OrbHeader &header);

// Native header of a grid: projection 0, WIDTH nx, HEIGHT ny, the reference
// point at column nx / 2 and row ny / 2, DX and DY the node spacing, placed
// so that the first grid row (the bottom image row) lies at ylo.
void grid_hdr_to_orb(const SurferGrid &grid, OrbHeader &header);

// Exports the 8-bit native image `image` as a grid: each pixel's calibrated
// value, Surfer's blank for a class outside LOWER..UPPER. An image of
// another depth or of fewer than 2 rows or columns is refused.
void orb_to_grid(BinaryFile &image, BinaryFile &grid);

// Imports the grid as an 8-bit native image titled "Process Import Surfer
// Grid": a value from 0 to 255 is rounded to its class (halves to even),
// any other (a blank too) becomes class 0.
void grid_to_orb(BinaryFile &grid, BinaryFile &image);

}  // namespace engine
