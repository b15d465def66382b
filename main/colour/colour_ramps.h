// The colour ramps of the colour-table editor's Colors menu: each colours
// the selected grid rows from the first to the last, row offsets k = 0..n,
// by arithmetic of its own (running values in single precision where the
// ramp keeps them, each cell the value rounded down). The scheme names, the
// mixed palette and the clamping are the display's colour-scheme unit.
#pragma once

#include "colour/colour_grid.h"
#include "display/colour_schemes.h"

#include <vector>

namespace colour {

// The colours of the rows k = 0..n (n + 1 colours). n must be at least 1.
// Red to Blue and Red and Blue with n = 1 halve the row count to 0 and throw
// EditorError("Division by zero") before any colour is made.
std::vector<SchemeColour> RampColours(ColourScheme scheme, int n);

// What a ramp did to the grid.
enum class RampResult { Coloured, TooFewRows };

// Colours the selected rows of the grid by the ramp: with fewer than two
// rows selected nothing changes (TooFewRows, the caller shows text 8225);
// otherwise Red, Green and Blue of each row get the colour as whole numbers
// and the swatch is painted. Throws EditorError before any row changes
// when the ramp cannot be made.
RampResult ColourSelectedRows(ColourGrid &grid, ColourScheme scheme);

// Clear: every class row, whatever the selection, black.
void ClearColours(ColourGrid &grid);

}  // namespace colour
