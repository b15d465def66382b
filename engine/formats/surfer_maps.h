// Surfer blanking files from BNA maps, and BNA maps from Surfer plot text.
//
// A blanking file holds one block per map feature with a vertex inside the
// reference image: a count line (the number of vertices written,
// right-aligned in 5 characters, then "  0") and one line per vertex, X and
// Y each right-aligned in 10 characters with 5 decimals (a blank between
// them when Y fills its field). The vertices are in the units of the grid
// exported from the same image (surfer.h): longitude and latitude for a
// geographic image, otherwise column + 1 and HEIGHT - row.
//
// Plot text is lines of drawing commands: a line starting "MA" starts a
// polyline, and it and each following line whose second character is "A"
// give a vertex, two numbers in inches from the third character on.
//
// The workers set the pending error on failure (routines "surfer.<worker>")
// and stop at a cancel; the files are opened and committed by the drivers.
#pragma once

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

// Writes the blanking blocks of every feature of the BNA map `bna` over the
// image of `header`. A vertex read from a coordinate line is used when it
// lies inside the image (row 0 to HEIGHT, column 0 to WIDTH, edges
// included); a point given on its header line is used wherever it lies.
// A map that cannot be read is an error.
void bna_to_blank(TextFile &bna, TextFile &blank, const OrbHeader &header);

// Writes a BNA line feature for each polyline of more than 4 vertices of the
// plot text, its vertices placed so that the image's longest side spans
// `length` inches, in longitude and latitude with 3 decimals. Features are
// named by their polyline's number (counting every "MA" line); a polyline
// of more than 1000 vertices is written in sections of 1000, each after the
// first starting with the last vertex of the one before. A length that is
// not above 0 is an error.
void plot_to_bna(TextFile &plot, TextFile &bna, const OrbHeader &header, double length);

}  // namespace engine
