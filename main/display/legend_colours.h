// Colouring the classes of a classified class table by a colour scheme:
// classes 1..N (N = NrOfCategories) in order, then the closing entry N + 1
// in the scheme's fixed colour. The arithmetic of each scheme (single and
// double precision where each uses them, rounding to the nearest with
// halves to even, or down) decides the bytes, so it is kept as it is.
#pragma once

#include "display/colour_schemes.h"

#include "formats/colour_table.h"

// Colours classes 1..N and entry N + 1 of `table` by `scheme`. A scheme
// that needs a step between the classes and has too few classes for one
// (Red to Green with one class; Red to Blue and Red and Blue with one or
// two) takes its first colour, and its last for the second class. Entries
// that the table lacks are not written.
void PopulateColorTable(engine::ClassTable &table, int N, ColourScheme scheme);
