// ArcInfo ungenerate text (.gen): the exchange text of lines, polygons and
// points. Each feature is a header line with its id, its coordinate lines
// ("x,y", or x and y separated by blanks) and a line "END"; a further "END"
// closes the file:
//
//     12                 a line or polygon 12
//     36.80,-1.30
//     36.90,-1.20
//     END
//     END
//
// A polygon's header may carry a label point after the id ("7,36.85,-1.25");
// the label is not part of the ring. A point file holds one "id,x,y" line
// per point, ended by "END". Blank lines are passed over, letter case of
// "END" does not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vector/vector_map.h"

namespace engine {

// The numbers of one line, separated by commas and/or blanks; false when
// some item is not a number (or the line holds none).
bool ungenerate_numbers(std::string_view line, std::vector<double> &numbers);

// Reads a whole ungenerate file. Features are named by their id (name2
// empty). A feature whose last point equals its first and that has at least
// four points is a polygon, any other with two points or more a line; a
// header line with id, x and y followed by no coordinate line is a point.
// An unreadable line, or a feature with a single coordinate line, is an
// error naming the line. Never touches the engine's pending error.
VectorMap read_ungenerate_map(const std::string &file_name, const ReadStep &step = {});

// The feature walk over the open text (vector_formats.h): the features as
// read_ungenerate_map makes them. The features before an unreadable line
// are visited, then the line's error is set under "masks.create_gen_masks".
bool walk_ungenerate_map(OpenMap &map, const FeatureVisit &visit);

}  // namespace engine
