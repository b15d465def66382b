// Conversions between BNA maps and IDRISI vector files. Both report
// failures through the pending error and stop at a cancel; the files are
// opened and committed by their drivers.
#pragma once

#include "common/files.h"
#include "vector/vector_map.h"

namespace engine {

// Export: the features of the open map (a BNA map, vector_formats.h; read
// failures reported as this export's), numbered from 1, then the end line, then the
// documentation file with the object type and the bounds of every point.
// The object type is "point" for a map of points, "polygon" for a map of
// polygons and "line" as soon as one line is there (polygons are then
// written as lines); a map that mixes points with lines or polygons is
// refused, naming the first feature of another kind.
void bna_to_vec(OpenMap &map, TextFile &vec, TextFile &documentation);

// Import: every feature of the open IDRISI vector map (vector_formats.h;
// read failures reported as this import's) up to the end line (or the end
// of the file) becomes a BNA feature named by its number, with 3 decimals:
// a polygon when its last point equals its first (a point when it has one
// point), a line otherwise.
void vec_to_bna(OpenMap &vec, TextFile &bna);

}  // namespace engine
