// IDRISI vector text files and their documentation files.
//
// A feature is a header line holding the feature number and the point
// count, each right-aligned in 10 characters, followed by one line per
// point holding x and y, each right-aligned in 10 characters with 5
// decimals. The file ends with the header line of feature 0 with count 0.
// On reading, numbers are separated by blanks or line breaks, and the rest
// of a header's or a point's line is passed over.
//
// The documentation file (.dvc) gives the object type (polygon, line or
// point) and the bounds of the coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/value_reader.h"
#include "vector/vector_map.h"

namespace engine {

// The documentation file of a vector file: its name with the extension
// replaced by "dvc" (roads.vec has roads.dvc, ROADS.VEC has ROADS.dvc).
std::string vec_documentation_name(const std::string &vector_name);

// The line of one point: x and y right-aligned in 10 characters with 5
// decimals; a number of 10 characters or more gets a blank before it so
// that the two numbers never run together.
std::string vec_point_line(double x, double y);
void write_vec_feature(TextFile &file, int32_t number, const std::vector<MapPoint> &points);
// The end line, feature 0 with count 0.
void write_vec_end(TextFile &file);
// The 13 lines of the documentation file. An empty box writes the bounds
// 360, -360, 90 and -90 (no point).
void write_vec_documentation(TextFile &file, const char *object_type, const MapBox &bounds);

enum class VecRead { Feature, End, Error };

// Reads the next feature from the values of the file: End at the end line
// (count 0) or at the end of the file where a feature would begin; Error,
// with the reason in `error` (naming the line), for a number that cannot be
// read, a negative count or a file that ends inside a feature. Read
// failures raise IoError.
VecRead read_vec_feature(ValueReader &values, int32_t &number, std::vector<MapPoint> &points, std::string &error);

// Reads a whole vector file. Features are named by their number (name2
// empty); a feature whose last point equals its first is a polygon (a
// point when it has one point), any other a line. Never touches the
// engine's pending error.
VectorMap read_vec_map(const std::string &file_name, const ReadStep &step = {});

// The feature walk over the open text (vector_formats.h): the features as
// read_vec_map makes them; a feature that cannot be read sets the pending
// error with its reason under "masks.create_vec_masks".
bool walk_vec_map(OpenMap &map, const FeatureVisit &visit);

}  // namespace engine
